/*
 * Tests of building grid and report SELECT statements with BuildGridQuery and BuildReportQuery,
 * run for SQLite (false) and MySQL (true). The fixture opens a project from the Tables text and
 * inserts one region, two clients and three orders whose notes hold a quote, a percent sign and a
 * backslash. Each test compares the statement text, often with identifiers quoted through the
 * dialect, and then runs it to check which order ids it finds. Comma decimal format settings stay
 * installed for each test, so "12,5" is read as a number while "12.5" is not.
 */
#include "records/GridQuery.h"
#include "ProjectDatabaseTest.h"
#include "records/ReportQuery.h"

#include <gtest/gtest.h>

using records::SearchInput;
using records::SearchKind;

namespace
{

// orders refers to clients twice, total is calculated from amount, regions is a dictionary and
// stray links to no other table.
const char *Tables = "[clients]\n-name=TEXT\n_city=TEXT\n>id_regions=regions\n"
                     "[orders]\n_day=DATE\n_stamp=DATETIME\n_amount=REAL\n_qty=INTEGER\n"
                     "_paid=BOOLEAN\n_note=TEXT\n_at=TIME\n>id_clients=clients\n"
                     ">id_clients2=clients\n%total=orders.amount*2\n"
                     "[regions]\nisdictionary=1\n_title=TEXT\n"
                     "[lines]\n_text=TEXT\n>id_orders=orders\n"
                     "[stray]\n_text=TEXT\n";

class GridQuery : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        openProject(Tables);
        // When the fixture reports stopped, no rows are inserted.
        if (stopped())
            return;
        // On fresh tables the orders get ids 1 to 3: order 1 is 1 March, paid, client 1; order 2
        // is 31 March, unpaid, client 2, stamp 10:00; order 3 is 1 April, paid, client 1.
        for (const char *sql : {
                 "INSERT INTO regions (title) VALUES ('North')",
                 "INSERT INTO clients (name, city, id_regions) VALUES ('Ann', 'Oslo', 1)",
                 "INSERT INTO clients (name, city) VALUES ('Bob', 'Rome')",
                 "INSERT INTO orders (day, stamp, amount, qty, paid, note, id_clients) VALUES "
                 "('2024-03-01 00:00:00.000', '2024-03-05 00:00:00.000', 2.5, 3, 1, "
                 "'it''s 50% off', 1)",
                 "INSERT INTO orders (day, stamp, amount, qty, paid, note, id_clients) VALUES "
                 "('2024-03-31 00:00:00.000', '2024-03-05 10:00:00.000', 12, 12, 0, "
                 "'back\\\\slash', 2)",
                 "INSERT INTO orders (day, stamp, amount, qty, paid, note, id_clients) VALUES "
                 "('2024-04-01 00:00:00.000', '2024-03-06 00:00:00.000', 100.25, 7, 1, "
                 "'plain', 1)",
             }) {
            // The C++ literal puts two backslashes in the SQL; MySQL stores one, and on SQLite
            // they are cut to one here, so both engines store back\slash.
            QString text = sql;
            // MySQL reads a backslash in a literal as an escape; SQLite does not.
            if (!isMySQL())
                text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            ASSERT_TRUE(rt.db().exec(text)) << rt.db().errorText().toStdString();
        }
    }

    QString q(const QString &name) const { return rt.dialect().quoteIdentifier(name); }
    // Comma decimal formats for the fixture's lifetime, used by every number the tests parse and
    // show.
    testsupport::ScopedFormatSettings formats{testsupport::commaFormats()};

    records::GridQuery build(records::GridQuerySettings s)
    {
        return records::BuildGridQuery(rt.schema(), rt.dialect(), s);
    }

    // The ids (the column after the list columns) that a grid statement finds.
    QList<qint64> ids(const records::GridQuery &query)
    {
        QList<qint64> out;
        auto rs = rt.db().query(query.sql);
        EXPECT_TRUE(rs) << query.sql.toStdString() << ": " << rt.db().errorText().toStdString();
        while (rs && rs->next())
            out << rs->integer(int(query.columns.size()));
        // Sorting makes the comparison independent of the row order the engine returns.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Every control starts named "c", with filter "=" and hasValue true; callers change only what a
// case needs.
SearchInput input(SearchKind kind, const QString &table, const QString &field,
                  const QString &filter = QStringLiteral("="))
{
    SearchInput in;
    in.kind = kind;
    in.name = QStringLiteral("c");
    in.table = table;
    in.field = field;
    in.filter = filter;
    in.hasValue = true;
    return in;
}

SearchInput edit(const QString &field, const QString &filter, const QString &text)
{
    SearchInput in = input(SearchKind::Edit, QStringLiteral("orders"), field, filter);
    in.text = text;
    return in;
}

SearchInput numericEdit(const QString &field, const QString &filter, const QString &text)
{
    SearchInput in = edit(field, filter, text);
    in.numeric = true;
    return in;
}

SearchInput picker(const QString &field, const QString &filter, QDateTime value)
{
    SearchInput in = input(SearchKind::DatePicker, QStringLiteral("orders"), field, filter);
    in.value = value;
    return in;
}

} // namespace

TEST_P(GridQuery, JoinOfTheListTablesWithTheLinkColumn)
{
    const auto query = build({.generalTable = "orders", .listFields = "orders.day,clients.name"});
    // The statement lists the chosen columns, then orders.id, then the reference column under the
    // alias "orders.id_clients", joining clients by LEFT OUTER JOIN on that reference.
    EXPECT_EQ(query.sql, "SELECT DISTINCT " + q("orders") + "." + q("day") + "," + q("clients") +
                             "." + q("name") + "," + q("orders") + ".id," + q("orders") + "." +
                             q("id_clients") + " as \"orders.id_clients\" FROM " + q("orders") +
                             " LEFT OUTER JOIN " + q("clients") + " ON " + q("orders") + "." +
                             q("id_clients") + "=" + q("clients") + ".id");
    // The outer join keeps every order, so all three ids are found.
    EXPECT_EQ(ids(query), (QList<qint64>{1, 2, 3}));
    ASSERT_EQ(query.columns.size(), 2);
    EXPECT_EQ(query.columns[0].type, "DATE");
    EXPECT_EQ(query.columns[1].type, "TEXT");
}

TEST_P(GridQuery, MainTableOfAReferenceAndUnlinkedTables)
{
    // A reference field gives the table it refers to; a plain table name gives itself.
    EXPECT_EQ(records::GridMainTable("orders.id_clients2"), "clients");
    EXPECT_EQ(records::GridMainTable("orders"), "orders");
    // A table that links to nothing in the list is not joined; the statement then fails.
    const auto query = build({.generalTable = "orders", .listFields = "orders.note,stray.text"});
    EXPECT_FALSE(query.sql.contains("JOIN"));
    // The referring table joins from the other side; dictionaries are joined last.
    const auto back = build(
        {.generalTable = "clients", .listFields = "#,regions.title,orders.note,clients.name"});
    // A '#' list entry becomes a "$autoinc" column of type "#"; orders is joined before the
    // regions dictionary.
    EXPECT_TRUE(back.sql.startsWith("SELECT DISTINCT \"$autoinc\","));
    EXPECT_TRUE(back.sql.contains(" LEFT OUTER JOIN " + q("orders") + " ON " + q("clients") +
                                  ".id=" + q("orders") + "." + q("id_clients") +
                                  " LEFT OUTER JOIN " + q("regions")))
        << back.sql.toStdString();
    EXPECT_EQ(back.columns[0].type, "#");
    auto rs = rt.db().query(back.sql);
    ASSERT_TRUE(rs) << rt.db().errorText().toStdString();
}

TEST_P(GridQuery, ParentFilterOrderAndLimit)
{
    records::GridQuerySettings s{.generalTable = "orders", .listFields = "orders.note"};
    s.parentTable = "clients";
    s.parentTableId = 1;
    s.filter = "orders.qty > 3";
    s.sortField = "orders.amount";
    s.sortAsc = false;
    s.limit = 1;
    const auto query = build(s);
    const QString amount = q("orders") + "." + q("amount");
    // The parent condition orders.id_clients=1 comes first and the free filter follows in
    // parentheses; on SQLite the sort column is cast to REAL.
    EXPECT_TRUE(query.sql.endsWith(
        " WHERE (" + q("orders") + "." + q("id_clients") + "=1) AND (orders.qty > 3) ORDER BY " +
        (isMySQL() ? amount : "CAST(" + amount + " as REAL)") + " DESC LIMIT 1"))
        << query.sql.toStdString();
    // Client 1 has orders 1 (qty 3) and 3 (qty 7); only 3 passes qty > 3, and LIMIT 1 keeps it.
    EXPECT_EQ(ids(query), (QList<qint64>{3}));
    s.customOrderBy = "orders.qty";
    s.limit = 0;
    const auto custom = build(s);
    // customOrderBy is used as written, and a limit of 0 adds no LIMIT clause.
    EXPECT_TRUE(custom.sql.endsWith(" ORDER BY orders.qty")) << custom.sql.toStdString();
}

// Each control kind's condition, its exact text and the rows it finds on the engine.
TEST_P(GridQuery, ConditionsOfEveryControlKind)
{
    const QString o = q("orders") + ".";
    // Date literals in the day picker cases use double quotes on SQLite and single quotes on
    // MySQL.
    const QString lit = isMySQL() ? "'" : "\"";
    const QDateTime march5(QDate(2024, 3, 5), QTime(15, 30));
    SearchInput month = picker("day", "=", QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
    month.monthYear = true;
    SearchInput grayed = input(SearchKind::CheckBox, "orders", "paid");
    grayed.hasValue = false;
    SearchInput paid = input(SearchKind::CheckBox, "orders", "paid");
    paid.checked = true;
    SearchInput multi = input(SearchKind::ComboBox, "orders", "id_clients");
    multi.foreignKey = "orders.id_clients";
    multi.lookupTable = "clients";
    multi.field = "name";
    multi.multiSelect = true;
    multi.ids = {2, 5};
    SearchInput rows = input(SearchKind::Grid, "", "");
    rows.generalTable = "clients";
    rows.ids = {1};
    SearchInput counter = input(SearchKind::EditCount, "orders", "");
    counter.text = "1 OR 1=1";
    SearchInput at = picker("at", "=", QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    at.timeKind = true;
    struct Case {
        SearchInput in;
        QString condition;
        QList<qint64> found;
    } cases[] = {
        {edit("note", "=", "PLAIN"), o + q("note") + " LIKE 'PLAIN'", {3}},
        {edit("note", "%s%", "50%"), o + q("note") + " LIKE '%50%%'", {1}},
        {edit("note", "s%", "it's"), o + q("note") + " LIKE 'it''s%'", {1}},
        {edit("note", "=", "back\\slash"),
         o + q("note") + (isMySQL() ? " LIKE 'back\\\\\\\\slash'" : " LIKE 'back\\slash'"),
         {2}},
        {edit("note", "=", "x' OR '1'='1"), o + q("note") + " LIKE 'x'' OR ''1''=''1'", {}},
        {edit("qty", ">=", "12"), o + q("qty") + ">=12", {2}},
        {edit("amount", "<", "12,5"), o + q("amount") + "<12.5", {1, 2}},
        {edit("amount", "=", "2,5"), o + q("amount") + "=2.5", {1}},
        // A text column compared with a number is compared as text.
        {edit("note", ">", "5"), o + q("note") + ">'5'", {1, 2, 3}},
        {numericEdit("total", ">", "30"), "(orders.amount*2)>30", {3}},
        {paid, o + q("paid") + "=1", {1, 3}},
        {grayed, "", {1, 2, 3}},
        {multi, "(" + o + q("id_clients") + "=2 OR " + o + q("id_clients") + "=5)", {2}},
        {rows, o + q("id_clients") + "=1", {1, 3}},
        {counter, q("orders") + ".record_count = '1 OR 1=1'", {}},
        {month,
         isMySQL() ? "(" + o + q("day") + " >= \"2024-03-01 00:00:00.000\") AND (" + o + q("day") +
                         " <= \"2024-03-31 23:59:59.999\")"
                   : "(datetime(" + o + q("day") +
                         ") >= datetime(\"2024-03-01 00:00:00.000\")) AND (datetime(" + o +
                         q("day") + ") <= datetime(\"2024-03-31 23:59:59.999\"))",
         {1, 2}},
        {picker("stamp", "=", march5),
         "(" + o + q("stamp") + " > " + lit + "2024-03-05 00:00:00.000" + lit + " AND " + o +
             q("stamp") + " < " + lit + "2024-03-05 23:59:59.999" + lit + ")",
         {2}},
        {picker("day", "<", QDateTime(QDate(2024, 3, 31), QTime(12, 0))),
         "Date(" + o + q("day") + ") < Date(" + lit + "2024-03-31 00:00:00.000" + lit + ")",
         {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition.toStdString());
        records::GridQuerySettings s{.generalTable = "orders", .listFields = "orders.note"};
        s.controls = {c.in};
        if (c.in.kind == SearchKind::EditCount) {
            // record_count exists only where tables.ini declares it.
            s.controls[0].table = "orders";
        }
        const auto query = build(s);
        if (c.condition.isEmpty())
            EXPECT_FALSE(query.sql.contains(" WHERE ")) << query.sql.toStdString();
        else
            EXPECT_TRUE(query.sql.contains(" WHERE " + c.condition)) << query.sql.toStdString();
        // The record_count condition is only checked as text, not run, because orders declares no
        // such column.
        if (c.in.kind != SearchKind::EditCount) {
            EXPECT_EQ(ids(query), c.found);
        }
    }
    // A comparison with a text that is no number is left out and reported.
    records::GridQuerySettings s{.generalTable = "orders", .listFields = "orders.note"};
    // "many" is no number for a numeric qty column, so the condition is dropped and listed in
    // notANumber.
    s.controls = {edit("qty", ">", "many")};
    const auto query = build(s);
    EXPECT_FALSE(query.sql.contains(" WHERE "));
    ASSERT_EQ(query.notANumber.size(), 1);
    (void)at;
}

// A month picker finds the whole month however a date is kept: "2024-03-01" and
// "2024-03-01 00:00:00.000" alike (SQLite keeps either text; MariaDB keeps dates).
TEST_P(GridQuery, MonthPickerFindsTheWholeMonth)
{
    // The new rows get ids 4 to 7 in short form, beside ids 1 to 3 kept in the long form by SetUp.
    for (const char *day : {"2024-02-29", "2024-03-01", "2024-03-31", "2024-04-01 00:00:00.000"})
        ASSERT_TRUE(rt.db().exec(QStringLiteral("INSERT INTO orders (day, note) VALUES ('%1', 'x')")
                                     .arg(QLatin1String(day))));
    // Ids 1-3 keep 2024-03-01, 2024-03-31 and 2024-04-01 in the long form; 4-7 the above.
    const struct {
        const char *filter;
        QList<qint64> found;
    } cases[] = {
        {"=", {1, 2, 5, 6}},        {">", {3, 7}},           {"<", {4}},
        {">=", {1, 2, 3, 5, 6, 7}}, {"<=", {1, 2, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        SearchInput month = picker("day", c.filter, QDateTime(QDate(2024, 3, 17), QTime(9, 0)));
        month.monthYear = true;
        records::GridQuerySettings s{.generalTable = "orders", .listFields = "orders.note"};
        s.controls = {month};
        EXPECT_EQ(ids(build(s)), c.found);
    }
}

TEST_P(GridQuery, ReportQueryFormatsAndPairs)
{
    records::ReportQuerySettings s;
    s.generalTable = "orders";
    s.listFields = "orders.note,orders.paid,orders.day,clients.name,orders.total";
    s.dateFormat = "dd/mm/yyyy";
    SearchInput note = edit("note", "=", "plain");
    note.name = "edNote";
    note.shownValue = "plain";
    // "12.5" is no number under the comma formats, so the qty condition is dropped and counted in
    // notANumber.
    SearchInput qty = edit("qty", ">=", "12.5");
    qty.name = "edQty";
    SearchInput grayed = input(SearchKind::CheckBox, "orders", "paid");
    grayed.name = "chbPaid";
    grayed.hasValue = false;
    s.controls = {note, qty, grayed};
    s.generalTableId = 3;
    s.parentTable = "orders";
    s.sortField = "orders.qty";
    // parentTable orders with generalTableId 3 limits the report to order 3; each list column is
    // aliased by its quoted table.field name and booleans become Yes or No through a CASE.
    const auto report = records::BuildReportQuery(rt.schema(), rt.dialect(), s);
    const QString o = q("orders") + ".";
    EXPECT_TRUE(report.sql.startsWith("SELECT DISTINCT " + o + q("note") + " AS " +
                                      q("orders.note") + ",(CASE WHEN " + o + q("paid") +
                                      " = 1 THEN 'Yes' WHEN " + o + q("paid") +
                                      " = 0 THEN 'No' END) AS " + q("orders.paid") + ","))
        << report.sql.toStdString();
    EXPECT_TRUE(report.sql.endsWith(" WHERE " + o + q("note") + " LIKE 'plain' AND " + q("orders") +
                                    ".id = 3 ORDER BY " + o + q("qty") + " ASC"))
        << report.sql.toStdString();
    ASSERT_EQ(report.notANumber.size(), 1);
    // Only the note and the grayed check box give name and shown value pairs; the dropped qty
    // control gives none.
    ASSERT_EQ(report.values.size(), 2);
    EXPECT_EQ(report.values[0], (QPair<QString, QString>("edNote", "plain")));
    EXPECT_EQ(report.values[1], (QPair<QString, QString>("chbPaid", "")));
    auto rs = rt.db().query(report.sql);
    ASSERT_TRUE(rs) << rt.db().errorText().toStdString();
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->text(0), "plain");
    EXPECT_EQ(rs->text(1), "Yes");
    EXPECT_EQ(rs->text(2), "01.04.2024");
    EXPECT_FALSE(rs->next());
}

// The bool parameter selects the engine: false runs on SQLite, true on MySQL, and the names label
// each instance.
INSTANTIATE_TEST_SUITE_P(Engines, GridQuery, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySql" : "Sqlite"; });
