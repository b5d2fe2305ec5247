/*
 * Builds the SELECT behind a record grid from its settings. BuildGridQuery turns the
 * comma-separated list fields into select items and column descriptions, then collects the tables
 * that those fields and the search controls need and lets BuildJoins add the joins. It then adds
 * the search or parent conditions, the filter, the order and the limit. Search inputs whose number
 * did not read are returned in the result instead of being used.
 */
#include "records/GridQuery.h"

#include "records/Names.h"
#include "records/SearchConditions.h"
#include "records/TableDefinitions.h"

#include "db/SqlDialect.h"
#include "runtime/TableSchema.h"

namespace records
{

QString GridMainTable(const QString &generalTable)
{
    return generalTable.contains(u'.') ? TableOfForeignKey(generalTable) : generalTable;
}

GridQuery BuildGridQuery(const platform::TableSchema &schema, const platform::SqlDialect &dialect,
                         const GridQuerySettings &s)
{
    GridQuery out;
    // Without a table or list fields, the result has no SQL and no columns.
    if (s.generalTable.isEmpty() || s.listFields.isEmpty())
        return out;
    const auto q = [&](const QString &name) { return dialect.quoteIdentifier(name); };
    const QString main = GridMainTable(s.generalTable);
    out.mainTable = main;

    QStringList select;
    QStringList listItems;
    for (const QString &raw : s.listFields.split(u',')) {
        const QString item = raw.trimmed();
        GridQueryColumn column;
        if (item == u"#") {
            column.type = QStringLiteral("#");
            // '#' selects the "$autoinc" column and adds no table to the joins.
            select << QStringLiteral("\"$autoinc\"");
        } else {
            const QualifiedName name = SplitQualified(item);
            column.table = name.table.isEmpty() ? main : name.table;
            column.field = name.field;
            listItems << column.table + u'.' + column.field;
            const platform::FieldDefinition *calc =
                schema.calculatedField(column.table + u'.' + column.field);
            if (calc) {
                column.type = QStringLiteral("CALC");
                QString expression = calc->expressionText();
                // An empty or blank expression is replaced by a one-blank literal, so the select
                // item still has an expression.
                if (expression.isEmpty() || expression == u" ")
                    expression = QStringLiteral("' '");
                // calcWithSelect records whether the expression holds "select " in any letter
                // case.
                column.calcWithSelect =
                    expression.contains(QLatin1String("select "), Qt::CaseInsensitive);
                select << expression + QStringLiteral(" AS '") + column.table + u'.' +
                              column.field + u'\'';
            } else {
                column.type = FieldTypeOf(schema, column.table, column.field);
                select << q(column.table) + u'.' + q(column.field);
            }
        }
        out.columns << column;
    }

    // A parent id of -1 means the grid is searching. Any other id lists the children of one parent
    // record, and the search controls are then ignored.
    const bool searching = s.parentTableId == -1;
    QStringList entries = searching ? SearchJoinEntries(s.controls) : QStringList();
    entries << listItems;
    const QStringList joinTables = JoinTablesOf(schema, main, entries.join(u','));
    QStringList extra;
    const QString joins = BuildJoins(schema, dialect, main, joinTables, &extra);

    // The main table's id is always selected after the listed items, followed by the extra items
    // BuildJoins reported.
    QString sql = QStringLiteral("SELECT DISTINCT ") + select.join(u',') + u',' + q(main) +
                  QStringLiteral(".id");
    if (!extra.isEmpty())
        sql += u',' + extra.join(u',');
    sql += QStringLiteral(" FROM ") + q(main) + joins;

    bool hasCondition = false;
    if (searching) {
        for (const SearchInput &in : s.controls) {
            const SearchCondition c =
                BuildSearchCondition(schema, dialect, in, main, QueryRules::Grid);
            if (c.notANumber)
                out.notANumber << in;
            else if (!c.sql.isEmpty())
                AppendCondition(sql, hasCondition, c.sql);
        }
    } else if (FieldExists(schema, s.generalTable, QStringLiteral("id_") + s.parentTable)) {
        // For parentTable "orders" and parentTableId 7, this adds (<general>.<id_orders>=7) with
        // dialect quoting. When no such field exists, no parent condition is added.
        AppendCondition(sql, hasCondition,
                        u'(' + q(s.generalTable) + u'.' + q(QStringLiteral("id_") + s.parentTable) +
                            u'=' + QString::number(s.parentTableId) + u')');
    }
    if (!s.filter.isEmpty())
        AppendCondition(sql, hasCondition, u'(' + s.filter + u')');

    // A custom order is used exactly as written and replaces the sort field.
    if (!s.customOrderBy.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + s.customOrderBy;
    } else if (!s.sortField.isEmpty()) {
        const QualifiedName name = SplitQualified(s.sortField);
        QString column =
            name.table.isEmpty() ? q(name.field) : q(name.table) + u'.' + q(name.field);
        const QString type =
            FieldTypeOf(schema, name.table.isEmpty() ? main : name.table, name.field);
        // Real and currency columns are sorted through the dialect's realSortKey.
        if (type == u"REAL" || type == u"CURRENCY")
            column = dialect.realSortKey(column);
        sql += QStringLiteral(" ORDER BY ") + column +
               (s.sortAsc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    // A limit of 0 means no LIMIT clause is added.
    if (s.limit != 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(s.limit);
    out.sql = sql;
    return out;
}

} // namespace records
