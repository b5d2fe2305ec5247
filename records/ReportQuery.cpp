/*
 * Builds the SQL of a report over a search form. It selects the list fields with SELECT DISTINCT,
 * each formatted for display, and joins every table that those fields and the filled search
 * controls name. It then filters by the controls' conditions, the record id and the button's
 * filter, and orders the rows. Alongside the statement it collects each control's shown value as a
 * report variable and the edits whose comparison text was no whole number.
 */
#include "records/ReportQuery.h"

#include "records/Dialect.h"
#include "records/Names.h"
#include "records/SearchConditions.h"
#include "records/TableDefinitions.h"

#include "db/SqlDialect.h"
#include "runtime/TableSchema.h"

namespace records
{

namespace
{

// The select item that shows a column formatted for the report.
QString reportItem(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                   const ReportQuerySettings &s, const QString &table, const QString &field)
{
    // The alias is the whole "table.field" quoted as one name, so the report's columns keep their
    // qualified names whatever formatting surrounds them.
    const QString column = dialect.quoteIdentifier(table) + u'.' + dialect.quoteIdentifier(field);
    const QString alias = dialect.quoteIdentifier(table + u'.' + field);
    const QString type = FieldTypeOf(schema, table, field);
    // Engines with native date-times get DATE_FORMAT with MySQL patterns; the others get strftime
    // with SQLite patterns, both from the same user formats.
    const bool mysql = dialect.hasNativeDateTimes();
    const auto pattern = [&](const QString &format, const QString &kind) {
        return mysql ? MySqlDateFormat(format, kind) : SqliteDateFormat(format, kind);
    };
    QString formatted;
    if (type == u"DATE")
        formatted = pattern(s.dateFormat, QStringLiteral("DATE"));
    else if (type == u"TIME")
        formatted = pattern(s.timeFormat, QStringLiteral("TIME"));
    else if (type == u"DATETIME")
        formatted = pattern(s.dateFormat, QStringLiteral("DATE")) + u' ' +
                    pattern(s.timeFormat, QStringLiteral("TIME"));
    if (!formatted.isEmpty()) {
        if (mysql)
            return QStringLiteral("DATE_FORMAT(") + column + QStringLiteral(",'") + formatted +
                   QStringLiteral("') AS ") + alias;
        return QStringLiteral("strftime('") + formatted + QStringLiteral("',") + column +
               QStringLiteral(") AS ") + alias;
    }
    // Values other than 1 and 0, NULL among them, match no branch and show as NULL.
    if (type == u"BOOLEAN")
        return QStringLiteral("(CASE WHEN ") + column + QStringLiteral(" = 1 THEN ") +
               dialect.textLiteral(s.yesText) + QStringLiteral(" WHEN ") + column +
               QStringLiteral(" = 0 THEN ") + dialect.textLiteral(s.noText) +
               QStringLiteral(" END) AS ") + alias;
    return column + QStringLiteral(" AS ") + alias;
}

} // namespace

ReportQuery BuildReportQuery(const platform::TableSchema &schema,
                             const platform::SqlDialect &dialect, const ReportQuerySettings &s)
{
    ReportQuery out;
    const auto q = [&](const QString &name) { return dialect.quoteIdentifier(name); };
    QStringList items;
    // A field without a table part belongs to the general table.
    for (const QString &raw : s.listFields.split(u',', Qt::SkipEmptyParts)) {
        const QualifiedName name = SplitQualified(raw.trimmed());
        items << reportItem(schema, dialect, s, name.table.isEmpty() ? s.generalTable : name.table,
                            name.field);
    }
    const QString select = ExpandCalcFields(schema, dialect, items.join(u','), true);
    QString sql =
        QStringLiteral("SELECT DISTINCT ") + select + QStringLiteral(" FROM ") + q(s.generalTable);

    // The filled controls' columns and the list fields together decide which tables are joined.
    QStringList entries = SearchJoinEntries(s.controls);
    entries << s.listFields;
    sql += BuildJoins(schema, dialect, s.generalTable,
                      JoinTablesOf(schema, s.generalTable, entries.join(u',')));

    bool hasCondition = false;
    for (const SearchInput &in : s.controls) {
        const SearchCondition c =
            BuildSearchCondition(schema, dialect, in, s.generalTable, QueryRules::Report);
        // A rejected edit gets no entry in values and adds no condition.
        if (c.notANumber) {
            out.notANumber << in;
            continue;
        }
        // A control that yields no condition still gets its variable, with an empty value.
        if (c.sql.isEmpty()) {
            out.values.append({in.name, QString()});
            continue;
        }
        AppendCondition(sql, hasCondition, c.sql);
        out.values.append({in.name, in.shownValue});
    }
    // Only a report on the parent table itself is narrowed to the one record.
    if (s.generalTableId != -1 && s.generalTable == s.parentTable)
        AppendCondition(sql, hasCondition,
                        q(s.parentTable) + QStringLiteral(".id = ") +
                            QString::number(s.generalTableId));
    // The parentheses keep an OR inside the filter from binding across the ANDs before it.
    if (!s.filter.isEmpty())
        AppendCondition(sql, hasCondition, u'(' + s.filter + u')');
    // A custom ORDER BY takes precedence over the sort field.
    if (!s.customOrderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + s.customOrderBy;
    else if (!s.sortField.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + dialect.quoteQualified(s.sortField) +
               (s.sortAsc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    out.sql = sql;
    return out;
}

} // namespace records
