/*
 * Splits "table.field" names and works out which tables a field list needs joined; JoinTablesOf
 * gives the order in which the report query passes those tables to its join step.
 */
#include "records/Names.h"

#include "records/TableDefinitions.h"

#include <algorithm>

namespace records
{

QualifiedName SplitQualified(const QString &qualifiedName)
{
    const qsizetype dot = qualifiedName.indexOf(u'.');
    if (dot < 0)
        return {QString(), qualifiedName};
    return {qualifiedName.left(dot), qualifiedName.mid(dot + 1)};
}

QString FieldPartOf(const QString &qualifiedName)
{
    return SplitQualified(qualifiedName).field;
}

QString TableOfForeignKey(const QString &qualifiedField)
{
    const qsizetype dot = qualifiedField.indexOf(u'.');
    if (dot < 0)
        return qualifiedField;
    // Drops the three characters after the dot (the "id_" of a reference field), then the number:
    // "orders.id_customers2" gives "customers2", then "customers".
    QString table = qualifiedField.mid(dot + 1).mid(3);
    // A table referenced more than once from one table gets numbered reference columns
    // (id_customers2, id_customers10): up to two trailing digits are that number.
    for (int i = 0; i < 2 && !table.isEmpty() && table.back() >= u'0' && table.back() <= u'9'; ++i)
        table.chop(1);
    return table;
}

QStringList JoinTablesOf(const platform::TableSchema &schema, const QString &mainTable,
                         const QString &fieldList)
{
    QStringList tables;
    const QString main = mainTable.toLower();
    for (const QString &item : fieldList.split(u',')) {
        const qsizetype dot = item.indexOf(u'.');
        const QString table = dot < 0 ? QString() : item.left(dot);
        const QString lower = table.toLower();
        if (lower == main)
            continue;
        // Tables are matched ignoring case; the first spelling met is the one kept.
        const bool seen = std::any_of(tables.cbegin(), tables.cend(),
                                      [&](const QString &t) { return t.toLower() == lower; });
        if (!seen)
            tables << table;
    }
    std::sort(tables.begin(), tables.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
    });
    // Swaps go by position, so ["a", "dict", "b"] becomes ["a", "b", "dict"] at i = 1, and at i =
    // 2 the dictionary table swaps with itself.
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (IsDictionaryTable(schema, tables[i]))
            tables.swapItemsAt(i, tables.size() - 1);
    return tables;
}

} // namespace records
