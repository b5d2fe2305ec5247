// Feeds arbitrary bytes as tables.ini into the typed schema and from there into the
// CREATE TABLE statements of both engines: a damaged file must give a schema and
// statements (or none), never a crash.
#include "db/SqlDialect.h"
#include "project/Schema.h"
#include "project/TablesIni.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const platform::TableSchema schema = project::ReadTableSchemaFromText(text);
    for (const platform::Dialect kind : {platform::Dialect::Sqlite, platform::Dialect::MySql}) {
        const platform::SqlDialect &dialect = platform::SqlDialect::of(kind);
        const QStringList statements = project::BuildSchemaStatements(schema, dialect);
        for (const QString &statement : statements)
            check(statement.startsWith(QStringLiteral("CREATE TABLE")));
        const QStringList fewer =
            project::BuildSchemaStatements(schema, dialect, QStringLiteral("contacts"));
        check(fewer.size() <= statements.size());
    }
    return 0;
}
