#pragma once

#include <QString>
#include <QStringList>

namespace platform
{
class Runtime;
class SqlDialect;
class TableSchema;
} // namespace platform

namespace records
{

// Reads tables.ini once into the runtime's table schema, which every lookup below uses.
void LoadTableDefinitions(platform::Runtime &runtime, const QString &tablesIniPath);

// The run-time lists in their text form: "table=field=type" per field in file order, and
// "table.field=expression" per calculated field.
QStringList FieldTypeLines(const platform::TableSchema &schema);
QStringList CalcFieldLines(const platform::TableSchema &schema);

// Table and field names compare ignoring case unless said otherwise.

// The key "isdictionary" of the table's section (default false).
bool IsDictionaryTable(const platform::TableSchema &schema, const QString &table);
// The display pattern of a currency field: "0", "0.00", "#,##0.00" and so on, from the
// number of decimals ("@3" + field, default 2) and the thousands flag ("@4" + field).
QString NumberFormatOf(const platform::TableSchema &schema, const QString &table,
                       const QString &field);
// True when the field is declared NOT NULL ("-", "~" or "+" before its name).
bool IsRequiredField(const platform::TableSchema &schema, const QString &table,
                     const QString &field);
// The value of "@" + n + field; a value written as "( text )" in double quotes loses the
// quotes and parentheses so that its outer blanks survive the file format.
QString FieldAttribute(const platform::TableSchema &schema, const QString &table,
                       const QString &field, int n);

bool FieldExists(const platform::TableSchema &schema, const QString &table, const QString &field);
// Every column of the table (calculated fields included, the key id not), each as
// quoted table "." quoted field, separated by commas; picture and file fields are followed by
// their "_filename" companion.
QString TableColumnList(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                        const QString &table);
// The declared type, "COUNTER" for the field record_count, empty when the field is unknown.
QString FieldTypeOf(const platform::TableSchema &schema, const QString &table,
                    const QString &field);
// The start value of the table's record counter (0 when there is none).
int CounterStartOf(const platform::TableSchema &schema, const QString &table);

// Replaces each item of a comma-separated select list that names a calculated field (quoted
// table and field, optionally followed by " AS " and the quoted "table.field") by the field's
// expression, aliased with "table.field" when `aliasWithTable` is set, or with the field
// alone otherwise.
QString ExpandCalcFields(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                         const QString &selectList, bool aliasWithTable);
// The calculated field's expression in parentheses, empty when table.field (compared exactly)
// is not a calculated field.
QString CalcExpressionOf(const platform::TableSchema &schema, const QString &table,
                         const QString &field);
// True when "table.field" names a calculated field exactly.
bool IsCalcField(const platform::TableSchema &schema, const QString &qualifiedName);

} // namespace records
