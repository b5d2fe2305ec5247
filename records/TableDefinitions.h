#pragma once

#include <QString>

namespace platform
{
class Runtime;
}

namespace records
{

// Builds the run-time view of tables.ini into runtime.FieldTypes ("table=field=type" per
// field, in file order) and runtime.CalcFields ("table.field=expression" per calculated
// field). Both lists are replaced.
void LoadTableDefinitions(platform::Runtime &runtime, const QString &tablesIniPath);

// These four read ProjectFolder + "tables.ini" anew at every call, so that they see the file
// as it is now rather than as it was at start-up.

// The key "isdictionary" of the table's section (default false).
bool IsDictionaryTable(const platform::Runtime &runtime, const QString &table);
// The display pattern of a currency field: "0", "0.00", "#,##0.00" and so on, from the
// number of decimals ("@3" + field, default 2) and the thousands flag ("@4" + field).
QString NumberFormatOf(const platform::Runtime &runtime, const QString &table,
                       const QString &field);
// True when the field is declared NOT NULL ("-", "~" or "+" before its name).
bool IsRequiredField(const platform::Runtime &runtime, const QString &table, const QString &field);
// The value of "@" + n + field; a value written as "( text )" in double quotes loses the
// quotes and parentheses so that its outer blanks survive the file format.
QString FieldAttribute(const platform::Runtime &runtime, const QString &table, const QString &field,
                       int n);

// The lookups below use the lists built by LoadTableDefinitions; table and field names
// compare ignoring case.

bool FieldExists(const platform::Runtime &runtime, const QString &table, const QString &field);
// Every column of the table (calculated fields included, the key id not), each as
// quoted table "." quoted field, separated by commas; picture and file fields are followed by
// their "_filename" companion.
QString TableColumnList(const platform::Runtime &runtime, const QString &table);
// The declared type, "COUNTER" for the field record_count, empty when the field is unknown.
QString FieldTypeOf(const platform::Runtime &runtime, const QString &table, const QString &field);
// The start value of the table's record counter (0 when there is none).
int CounterStartOf(const platform::Runtime &runtime, const QString &table);

// Replaces each item of a comma-separated select list that names a calculated field (quoted
// table and field, optionally followed by " AS " and the quoted "table.field") by the field's
// expression, aliased with "table.field" when `aliasWithTable` is set, or with the field
// alone otherwise.
QString ExpandCalcFields(const platform::Runtime &runtime, const QString &selectList,
                         bool aliasWithTable);
// The calculated field's expression in parentheses, empty when table.field (compared exactly)
// is not a calculated field.
QString CalcExpressionOf(const platform::Runtime &runtime, const QString &table,
                         const QString &field);
// True when "table.field" names a calculated field exactly.
bool IsCalcField(const platform::Runtime &runtime, const QString &qualifiedName);

} // namespace records
