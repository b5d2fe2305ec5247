#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class SqlDialect;
class TableSchema;
} // namespace platform

namespace project {

// One CREATE TABLE statement per table of tables.ini, in file order, in the dialect's
// column types and quoting. The table `skipTable` (compared ignoring case) is left out.
QStringList BuildSchemaStatements(const platform::TableSchema &schema,
                                  const platform::SqlDialect &dialect,
                                  const QString &skipTable = QString());

} // namespace project
