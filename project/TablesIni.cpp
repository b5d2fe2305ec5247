#include "project/TablesIni.h"

#include "store/IniFile.h"

namespace project {

namespace {

bool startsWithOneOf(const QString &key, QStringView set)
{
    return !key.isEmpty() && set.contains(key[0]);
}

// The column a key describes, as the lookups see it: a "%" key is a calculated field, the
// reference kinds are integers, and the kind prefix is not part of the name.
platform::FieldDefinition fieldOf(const QString &key, const QString &value)
{
    platform::FieldDefinition f;
    f.key = key;
    f.value = value;
    QString name = key;
    QString type = value;
    if (name.startsWith(u'%')) {
        name.remove(0, 1);
        type = QStringLiteral("CALC");
    }
    if (startsWithOneOf(name, u">^+~"))
        type = QStringLiteral("INTEGER");
    if (startsWithOneOf(name, u"_->^~+*%"))
        name.remove(0, 1);
    f.name = name;
    f.type = type;
    return f;
}

} // namespace

platform::TableSchema ReadTableSchema(const platform::IniFile &ini)
{
    platform::TableSchema schema;
    for (const QString &section : ini.sections()) {
        platform::TableDefinition table;
        table.name = section;
        for (const auto &entry : ini.entries(section)) {
            table.entries.append({entry.key, entry.value});
            // The dictionary flag is skipped only as written in lower case; any other
            // spelling is taken for a column, as it always was.
            if (entry.key == u"isdictionary" || entry.key.startsWith(u'@'))
                continue;
            table.fields.append(fieldOf(entry.key, entry.value));
        }
        schema.tables.append(table);
    }
    return schema;
}

platform::TableSchema ReadTableSchema(const QString &tablesIniPath)
{
    return ReadTableSchema(platform::IniFile(tablesIniPath));
}

platform::TableSchema ReadTableSchemaFromText(const QString &tablesIni)
{
    return ReadTableSchema(platform::IniFile::fromText(tablesIni));
}

} // namespace project
