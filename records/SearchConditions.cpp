/*
 * Turns filled search controls into SQL conditions and joins for the grid and report queries.
 * BuildSearchCondition picks the column (a calculated expression under grid rules, else the quoted
 * table and field) and builds the condition by control kind. SearchJoinEntries lists the
 * "table.field" items that tell which tables the controls need, and BuildJoins links those tables
 * through their id_ reference columns. AppendCondition then chains the conditions into one WHERE
 * clause in the order the caller adds them.
 */
#include "records/SearchConditions.h"

#include "records/Names.h"
#include "records/TableDefinitions.h"

#include "db/SqlDialect.h"
#include "runtime/LocaleText.h"
#include "runtime/TableSchema.h"

#include <pascal/formatsettings.h>

#include <cmath>

namespace records
{

namespace
{

using platform::SqlDialect;

// Day zero of stored date-times, on which a time of day alone falls.
const QDate DayZero(1899, 12, 30);

QString storedText(const QDateTime &value)
{
    // The stored form of a moment; the milliseconds are always written as ".000".
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(".000");
}

QString number(double value)
{
    // Numbers go into statements in the invariant format, whatever the user's locale.
    return platform::GeneralNumberText(value, pascal::FormatSettings::invariant());
}

bool isComparison(const QString &filter)
{
    return filter == u">" || filter == u">=" || filter == u"<" || filter == u"<=";
}

// A LIKE pattern from the user's text: the literal's own escaping, and on engines that read
// a backslash in a pattern as an escape, the backslash once more, so that a typed backslash
// finds a stored one.
QString likeText(const SqlDialect &dialect, const QString &text)
{
    return dialect.escapeLikeString(text);
}

// Filter "%s%" finds the text anywhere and "s%" at the start; any other filter, "=" among them,
// matches the whole value as a LIKE pattern.
QString likeCondition(const SqlDialect &dialect, const QString &column, const QString &filter,
                      const QString &text)
{
    const QString v = likeText(dialect, text);
    if (filter == u"%s%")
        return column + QStringLiteral(" LIKE '%") + v + QStringLiteral("%'");
    if (filter == u"s%")
        return column + QStringLiteral(" LIKE '") + v + QStringLiteral("%'");
    return column + QStringLiteral(" LIKE '") + v + u'\'';
}

// A counter's text is a number; anything else is compared as text rather than written into
// the statement.
QString counterValue(const SqlDialect &dialect, const QString &text)
{
    bool ok = false;
    // Example: " 42 " becomes 42, while "4a" becomes a text literal.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : dialect.textLiteral(text);
}

QString editCondition(const platform::TableSchema &schema, const SqlDialect &dialect,
                      const SearchInput &in, const QString &column, bool calc, QueryRules rules,
                      bool &notANumber)
{
    const QString &filter = in.filter;
    const bool comparison = isComparison(filter);
    // Report rules ignore the column type: a comparison needs a whole number (">" with " 12 "
    // gives column>12), and anything else is a LIKE.
    if (rules == QueryRules::Report) {
        if (!comparison)
            return likeCondition(dialect, column, filter, in.text);
        bool whole = false;
        const qlonglong n = in.text.trimmed().toLongLong(&whole);
        if (!whole) {
            notANumber = true;
            return QString();
        }
        return column + filter + QString::number(n);
    }
    const QString type = FieldTypeOf(schema, in.table, in.field);
    // A number already read by the control takes precedence over parsing its text.
    const std::optional<double> read = in.number ? in.number : ReadNumber(in.text);
    if (comparison && !read) {
        notANumber = true;
        return QString();
    }
    QString value;
    bool numeric = false;
    // Example: 3.7 on an INTEGER column is truncated to 3, so ">" gives column>3; a REAL or
    // CURRENCY column keeps the fraction.
    if (type == u"REAL" || type == u"CURRENCY" || (calc && in.numeric)) {
        value = number(read.value_or(0.0));
        numeric = true;
    } else if (type == u"INTEGER") {
        value = number(std::trunc(read.value_or(0.0)));
        numeric = true;
    }
    // Numbers are written bare for "=" and comparisons, and a comparison on a column that is not
    // numeric uses the text as a literal. Everything else becomes a LIKE, on the number text for
    // numeric columns.
    if (numeric && (filter == u"=" || comparison))
        return column + filter + value;
    if (comparison)
        return column + filter + dialect.textLiteral(in.text);
    return likeCondition(dialect, column, filter, numeric ? value : in.text);
}

// One term stands alone; several are joined with OR inside parentheses so they stay one condition
// among the ANDs. Both callers skip an empty id list.
QString idTerms(const QList<qint64> &ids, const std::function<QString(qint64)> &term)
{
    QStringList terms;
    for (qint64 id : ids)
        terms << term(id);
    if (terms.size() == 1)
        return terms.first();
    return u'(' + terms.join(QStringLiteral(" OR ")) + u')';
}

QString pickerCondition(const SqlDialect &dialect, const SearchInput &in, const QString &column,
                        const QString &type, bool calc, QueryRules rules)
{
    const bool grid = rules == QueryRules::Grid;
    const QString &f = in.filter;
    const QDateTime midnight(in.value.date(), QTime(0, 0));
    const QString lit = dialect.dateLiteral(storedText(midnight));
    // Plain dates, and calculated columns under grid rules, compare with midnight of the chosen
    // day; grid rules wrap both sides in Date() so only the date parts are compared.
    if (!in.timeKind && !in.monthYear && (type == u"DATE" || (grid && calc))) {
        if (grid)
            return QStringLiteral("Date(") + column + QStringLiteral(") ") + f +
                   QStringLiteral(" Date(") + lit + u')';
        return column + u' ' + f + u' ' + lit;
    }
    // Time pickers under grid rules put the chosen time on day zero and wrap both sides in Time().
    if (grid && in.timeKind && (type == u"TIME" || calc)) {
        const QString time = dialect.dateLiteral(storedText(QDateTime(DayZero, in.value.time())));
        return QStringLiteral("Time(") + column + QStringLiteral(") ") + f +
               QStringLiteral(" Time(") + time + u')';
    }
    if (!in.timeKind && in.monthYear && type == u"DATE") {
        // The month's bounds: a value of 2024-02-15 gives 2024-02-01 00:00:00.000 and 2024-02-29
        // 23:59:59.999.
        const QDate first(in.value.date().year(), in.value.date().month(), 1);
        const QDate last = first.addMonths(1).addDays(-1);
        const QString s =
            u'"' + first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000\"");
        const QString e =
            u'"' + last.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999\"");
        // Compared as moments, not as texts: SQLite keeps a date as the text "2024-03-01" as
        // well, which sorts before "2024-03-01 00:00:00.000" and would drop the month's first day.
        const auto compare = [&](const QString &op, const QString &bound) {
            return dialect.dateTimeComparison(column, op, bound).trimmed();
        };
        // "=" keeps the whole month; ">" and "<=" compare with its end, "<" and ">=" with its
        // start, so ">" means after the month and "<" before it.
        if (f == u"=")
            return u'(' + compare(QStringLiteral(">="), s) + QStringLiteral(") AND (") +
                   compare(QStringLiteral("<="), e) + u')';
        if (f == u">")
            return compare(f, e);
        if (f == u"<")
            return compare(f, s);
        if (f == u">=")
            return compare(f, s);
        if (f == u"<=")
            return compare(f, e);
        return QString();
    }
    if (!in.timeKind && type == u"DATETIME") {
        // Keeps the literal's first twelve characters and its last one and puts the day's last
        // moment between them; when the literal is one quote character around the stored text,
        // those twelve are the quote, the date and a space.
        const QString e = lit.left(12) + QStringLiteral("23:59:59.999") + lit.back();
        // "=" takes moments after midnight and before the day's last moment; ">" and "<=" use that
        // last moment, while ">=" and "<" use midnight.
        if (f == u"=")
            return u'(' + column + QStringLiteral(" > ") + lit + QStringLiteral(" AND ") + column +
                   QStringLiteral(" < ") + e + u')';
        if (f == u">")
            return column + QStringLiteral(" > ") + e;
        if (f == u">=")
            return column + QStringLiteral(" >= ") + lit;
        if (f == u"<")
            return column + QStringLiteral(" < ") + lit;
        if (f == u"<=")
            return column + QStringLiteral(" <= ") + e;
        return QString();
    }
    // A time picker paired with a calendar date compares the full moment of that date and time.
    if (in.timeKind && in.calendarDate && type == u"DATETIME") {
        const QString value =
            dialect.dateLiteral(storedText(QDateTime(*in.calendarDate, in.value.time())));
        return dialect.dateTimeComparison(column, f, value);
    }
    return QString();
}

} // namespace

std::optional<double> ReadNumber(const QString &text)
{
    // Blank text reads as no number.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The user's number format is tried first, then the invariant one, so text in the invariant
    // format is still read when the user's format rejects it.
    if (auto n = platform::ParseUserNumber(text.trimmed(), pascal::formatSettings()))
        return n;
    return platform::ParseUserNumber(text.trimmed(), pascal::FormatSettings::invariant());
}

SearchCondition BuildSearchCondition(const platform::TableSchema &schema, const SqlDialect &dialect,
                                     const SearchInput &in, const QString &mainTable,
                                     QueryRules rules)
{
    SearchCondition out;
    // A control without a value yields an empty condition with notANumber false.
    if (!in.hasValue)
        return out;
    const bool grid = rules == QueryRules::Grid;
    // Only grid rules look up a calculated expression, and "()" counts as none.
    const QString calcExpression = grid ? CalcExpressionOf(schema, in.table, in.field) : QString();
    const bool calc = !calcExpression.isEmpty() && calcExpression != u"()";
    const QString column =
        calc ? calcExpression
             : dialect.quoteIdentifier(in.table) + u'.' + dialect.quoteIdentifier(in.field);
    switch (in.kind) {
    case SearchKind::Edit:
        out.sql = editCondition(schema, dialect, in, column, calc, rules, out.notANumber);
        break;
    case SearchKind::Memo: {
        QString text = in.text;
        // Outside grid rules the line breaks are dropped before the text becomes an exact LIKE
        // pattern.
        if (!grid)
            text.remove(u'\r').remove(u'\n');
        out.sql = likeCondition(dialect, column, QStringLiteral("="), text);
        break;
    }
    case SearchKind::EditCount:
        // A counter compares the table's record_count column, not the control's field.
        out.sql = dialect.quoteIdentifier(in.table) + QStringLiteral(".record_count = ") +
                  counterValue(dialect, in.text);
        break;
    case SearchKind::CheckBox:
        out.sql = column + (in.checked ? QStringLiteral("=1") : QStringLiteral("=0"));
        break;
    case SearchKind::ComboBox: {
        if (in.ids.isEmpty())
            break;
        // A foreign key with a dot names its own column; a bare table name means that table's id.
        const QString key = in.foreignKey.contains(u'.')
                                ? dialect.quoteQualified(in.foreignKey)
                                : dialect.quoteIdentifier(in.foreignKey) + QStringLiteral(".id");
        const QString terms =
            idTerms(in.ids, [&](qint64 id) { return key + u'=' + QString::number(id); });
        // A multi-select with one id still gets parentheses, as it would with several.
        out.sql = in.multiSelect && in.ids.size() == 1 ? u'(' + terms + u')' : terms;
        break;
    }
    case SearchKind::Grid: {
        if (in.ids.isEmpty())
            break;
        QString key;
        // A qualified generalTable is that column; another table is matched through the main
        // table's id_<table> reference; the main table itself is matched by its id.
        if (in.generalTable.contains(u'.')) {
            const QualifiedName parts = SplitQualified(in.generalTable);
            key =
                dialect.quoteIdentifier(parts.table) + u'.' + dialect.quoteIdentifier(parts.field);
        } else if (in.generalTable.compare(mainTable, Qt::CaseInsensitive) != 0) {
            key = dialect.quoteIdentifier(mainTable) + u'.' +
                  dialect.quoteIdentifier(QStringLiteral("id_") + in.generalTable);
        } else {
            key = dialect.quoteIdentifier(mainTable) + QStringLiteral(".id");
        }
        out.sql = idTerms(in.ids, [&](qint64 id) { return key + u'=' + QString::number(id); });
        break;
    }
    case SearchKind::DatePicker:
        out.sql = pickerCondition(dialect, in, column, FieldTypeOf(schema, in.table, in.field),
                                  calc, rules);
        break;
    case SearchKind::MonthCalendar: {
        const QString type = FieldTypeOf(schema, in.table, in.field);
        // Only DATE columns, or calculated ones under grid rules, take a calendar condition; other
        // columns add none.
        if (type != u"DATE" && !(grid && calc))
            break;
        const QString lit =
            dialect.dateLiteral(storedText(QDateTime(in.value.date(), QTime(0, 0))));
        out.sql = grid ? QStringLiteral("Date(") + column + QStringLiteral(") ") + in.filter +
                             QStringLiteral(" Date(") + lit + u')'
                       : column + u' ' + in.filter + u' ' + lit;
        break;
    }
    }
    return out;
}

QStringList SearchJoinEntries(const QList<SearchInput> &inputs)
{
    QStringList entries;
    // Only filled controls ask for joins.
    for (const SearchInput &in : inputs) {
        if (!in.hasValue)
            continue;
        switch (in.kind) {
        case SearchKind::EditCount:
            // The ".null" item names the table alone, so it is joined for its record_count column.
            entries << in.table + QStringLiteral(".null");
            break;
        case SearchKind::ComboBox:
            // A combo box adds both its lookup table's field and its foreign key.
            entries << in.lookupTable + u'.' + in.field << in.foreignKey;
            break;
        case SearchKind::Grid:
            entries << in.generalTable + QStringLiteral(".id");
            break;
        default:
            entries << in.table + u'.' + in.field;
            break;
        }
    }
    return entries;
}

QString BuildJoins(const platform::TableSchema &schema, const SqlDialect &dialect,
                   const QString &mainTable, const QStringList &joinTables, QStringList *extraItems)
{
    // Links are the main table followed by the join tables in order. Each join table is joined
    // once, through the first link that holds id_<join> or that the join table references by
    // id_<link>. A table is left out when no link does either.
    QStringList links{mainTable};
    links << joinTables;
    QString sql;
    const auto q = [&](const QString &name) { return dialect.quoteIdentifier(name); };
    for (const QString &join : joinTables) {
        for (const QString &link : links) {
            if (link.compare(join, Qt::CaseInsensitive) == 0)
                continue;
            const QString toJoin = QStringLiteral("id_") + join;
            const QString toLink = QStringLiteral("id_") + link;
            // Example: main table orders holding id_customers gives " LEFT OUTER JOIN customers ON
            // orders.id_customers=customers.id", with names quoted by the dialect.
            if (FieldExists(schema, link, toJoin)) {
                sql += QStringLiteral(" LEFT OUTER JOIN ") + q(join) + QStringLiteral(" ON ") +
                       q(link) + u'.' + q(toJoin) + u'=' + q(join) + QStringLiteral(".id");
                // extraItems receives the key column used, aliased by its unquoted "table.id_x"
                // name, for the caller's select list.
                if (extraItems)
                    *extraItems << q(link) + u'.' + q(toJoin) + QStringLiteral(" as \"") + link +
                                       u'.' + toJoin + u'"';
                break;
            }
            if (FieldExists(schema, join, toLink)) {
                sql += QStringLiteral(" LEFT OUTER JOIN ") + q(join) + QStringLiteral(" ON ") +
                       q(link) + QStringLiteral(".id=") + q(join) + u'.' + q(toLink);
                if (extraItems)
                    *extraItems << q(join) + u'.' + q(toLink) + QStringLiteral(" as \"") + join +
                                       u'.' + toLink + u'"';
                break;
            }
        }
    }
    return sql;
}

void AppendCondition(QString &sql, bool &hasCondition, const QString &condition)
{
    // The first condition opens the WHERE clause and each later one is joined with AND, so the
    // caller starts with hasCondition false.
    sql += hasCondition ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    sql += condition;
    hasCondition = true;
}

} // namespace records
