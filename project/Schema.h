#pragma once

#include <QString>
#include <QStringList>

namespace project {

// One CREATE TABLE statement per section of tables.ini, in file order, in the MySQL or the
// SQLite dialect; `quoteChar` wraps table and column names. The table `skipTable` (compared
// ignoring case) is left out. A missing file gives no statements.
QStringList BuildSchemaStatements(const QString &tablesIniPath, bool isMySQL, QChar quoteChar,
                                  const QString &skipTable = QString());

// The same from the text of a tables.ini file.
QStringList BuildSchemaStatementsFromText(const QString &tablesIni, bool isMySQL,
                                          QChar quoteChar, const QString &skipTable = QString());

} // namespace project
