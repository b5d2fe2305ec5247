#pragma once

#include "records/SearchInput.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform
{
class SqlDialect;
class TableSchema;
} // namespace platform

namespace records
{

// The two statements built from search controls agree on most conditions; where they differ,
// the grid's rules are the richer ones (calculated columns, typed numbers, Date() and Time()
// comparisons) and the report's the plainer ones.
enum class QueryRules { Grid, Report };

// The condition one search control adds.
struct SearchCondition {
    // Empty when the control adds none.
    QString sql;
    // Set when an edit with a comparison filter holds no number: the user is told, the edit
    // is emptied and the search runs without it.
    bool notANumber = false;
};

SearchCondition BuildSearchCondition(const platform::TableSchema &schema,
                                     const platform::SqlDialect &dialect, const SearchInput &input,
                                     const QString &mainTable, QueryRules rules);

// The "table.field" entries that the controls holding a value add to the tables to join.
QStringList SearchJoinEntries(const QList<SearchInput> &inputs);

// The LEFT OUTER JOINs from `mainTable` to each of `joinTables` (Part of both queries): each
// joins to the first table of the link list that refers to it or that it refers to; a table
// that nothing links stays unjoined. `extraItems`, when given, receives the link column of
// each join as a select item.
QString BuildJoins(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                   const QString &mainTable, const QStringList &joinTables,
                   QStringList *extraItems = nullptr);

// " WHERE " before the first condition, " AND " before the others.
void AppendCondition(QString &sql, bool &hasCondition, const QString &condition);

// The text reads as a number in the user's format, or with "." as decimal separator.
std::optional<double> ReadNumber(const QString &text);

} // namespace records
