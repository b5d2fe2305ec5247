/*
 * Parameterized tests that run the record-layer helpers against both SQLite and MySQL through the
 * recordstest::EngineTest fixture, which gives run, scalar, rt() with database, schema and
 * dialect, project message capture and mysql(). They check LastInsertId, NextRecordCount, the
 * generated column lists with calculated fields, string escaping, the date format patterns each
 * engine understands and FillValueList's formatting and ordering by column type. Each test writes
 * rows itself and reads them back through the engine, so both the SQL text and its results are
 * checked.
 */
#include "records/Dialect.h"
#include "records/FillValueList.h"
#include "RecordsFixture.h"
#include "records/TableDefinitions.h"

using namespace records;
using platform::Dialect;

namespace
{

class Engines : public recordstest::EngineTest
{
protected:
    // recordCount is pasted as raw SQL, so callers pass "NULL", a number or a quoted text such as
    // "'many'".
    qint64 insertCustomer(const QString &name, const QString &recordCount = "NULL")
    {
        run("INSERT INTO customers (name, record_count) VALUES ('" + name + "', " + recordCount +
            ")");
        // The key is read with max(id) so the test has a value found independently of
        // LastInsertId.
        return scalar("SELECT max(id) FROM customers").toLongLong();
    }
};

} // namespace

TEST_P(Engines, LastInsertIdGivesTheNewKey)
{
    const qint64 first = insertCustomer("Ann");
    EXPECT_EQ(LastInsertId(rt().db()), first);
    const qint64 second = insertCustomer("Bob");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(LastInsertId(rt().db()), second);
}

TEST_P(Engines, NextRecordCount)
{
    // Traced: an empty table gives the minimum 100; after a maximum of 120 the result is 121; a
    // minimum of 200 wins over 121; -1 leaves 121; an unknown table returns the given 7. So the
    // result is the larger of max+1 and the minimum.
    EXPECT_EQ(NextRecordCount(rt().db(), "customers", 100), 100); // empty table
    insertCustomer("Ann", "120");
    EXPECT_EQ(NextRecordCount(rt().db(), "customers", 100), 121);
    EXPECT_EQ(NextRecordCount(rt().db(), "customers", 200), 200);
    EXPECT_EQ(NextRecordCount(rt().db(), "customers", -1), 121);
    EXPECT_EQ(NextRecordCount(rt().db(), "nowhere", 7), 7);
    // MySQL would refuse a text in the numeric column, so the non-number case runs only on SQLite.
    if (!mysql()) {
        // SQLite keeps any value in any column; a maximum that is no number falls back.
        insertCustomer("Eve", "'many'");
        EXPECT_EQ(NextRecordCount(rt().db(), "customers", 100), 100);
    }
    // None of the cases above, including the unknown table, may raise a user message.
    EXPECT_TRUE(project.ui.messages.isEmpty());
}

TEST_P(Engines, GeneratedSelectListsRun)
{
    const qint64 customer = insertCustomer("Ann");
    run(QString("INSERT INTO orders (id_customers, price, qty, note) VALUES (%1, 2.5, 4, 'x')")
            .arg(customer));
    // With alias the calculated columns come back named with the table prefix, without it by their
    // bare names; both lists must run.
    for (const bool alias : {true, false}) {
        const QString list = ExpandCalcFields(rt().schema(), rt().dialect(), TableColumnList(rt().schema(), rt().dialect(), "orders"), alias);
        auto rs = rt().db().query("SELECT " + list + " FROM " + rt().dialect().quoteQualified("orders"));
        ASSERT_TRUE(rs) << list.toStdString() << ": " << rt().db().errorText().toStdString();
        ASSERT_TRUE(rs->next()) << rs->errorText().toStdString();
        EXPECT_EQ(rs->columnCount(), 14);
        const QString prefix = alias ? "orders." : "";
        const int total = rs->columnIndex(prefix + "total");
        const int label = rs->columnIndex(prefix + "label");
        const int blank = rs->columnIndex(prefix + "blank");
        ASSERT_GE(total, 0);
        ASSERT_GE(label, 0);
        ASSERT_GE(blank, 0);
        EXPECT_DOUBLE_EQ(rs->real(total), 10.0);
        EXPECT_EQ(rs->text(label), "many");
        EXPECT_EQ(rs->text(blank), " ");
        // note is looked up by its bare name in both passes.
        EXPECT_EQ(rs->text(rs->columnIndex("note")), "x");
    }
    const QString customers = TableColumnList(rt().schema(), rt().dialect(), "customers");
    EXPECT_TRUE(rt().db().query("SELECT " + customers + " FROM customers"))
        << rt().db().errorText().toStdString();
}

TEST_P(Engines, EscapedTextReadsBackUnchanged)
{
    // Quotes, backslashes and a comment sequence; MySQL reads a backslash in a literal as an
    // escape, so escapeString must handle it there while SQLite keeps it as is.
    const QString texts[] = {"O'Brien", R"(C:\dir\n)", R"(say "hi" \')", "'';--", "\\"};
    for (const QString &text : texts) {
        // Clearing first leaves one row, so scalar reads the text just written.
        run("DELETE FROM colors");
        run("INSERT INTO colors (name) VALUES ('" + rt().dialect().escapeString(text) + "')");
        EXPECT_EQ(scalar("SELECT name FROM colors"), text);
    }
}

TEST_P(Engines, DateFormatPatternsRun)
{
    pascal::FormatSettings f = pascal::formatSettings();
    f.dateSeparator = u'.';
    f.timeSeparator = u'-';
    // The separators are changed for the test's scope so any that the patterns take from the
    // format settings are '.' and '-'.
    testsupport::ScopedFormatSettings formats(f);
    // Expected parts per pattern letter; %M is the month name for MySQL's DATE_FORMAT but minutes
    // for SQLite's strftime.
    const QString stamp = "2024-01-07 09:04:05";
    // What each pattern letter gives for the stamp on the engine that understands it.
    const QHash<QString, QString> expected = {
        {"%d", "07"}, {"%m", "01"}, {"%Y", "2024"}, {"%y", "24"},
        {"%e", "7"},  {"%c", "1"},  {"%b", "Jan"},  {"%M", mysql() ? "January" : "04"},
        {"%H", "09"}, {"%k", "9"},  {"%l", "9"},    {"%h", "09"},
        {"%i", "04"}, {"%S", "05"}, {"%s", "05"},   {"%p", "AM"},
    };
    for (int i = 0; i < recordstest::dateFormatCaseCount; ++i) {
        const auto &c = recordstest::dateFormatCases[i];
        const QString pattern = mysql() ? MySqlDateFormat(c.display, c.kind)
                                        : SqliteDateFormat(c.display, c.kind);
        // An empty pattern means the engine has no equivalent, and the case is skipped.
        if (pattern.isEmpty())
            continue;
        QString want = pattern;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            want.replace(it.key(), "\x01" + it.value() + "\x02");
        // Each letter is swapped for its value wrapped in \x01 and \x02, and the markers are
        // removed afterwards, so want is the pattern with every known letter replaced.
        want.remove(u'\x01').remove(u'\x02');
        const QString sql = mysql() ? "SELECT DATE_FORMAT('" + stamp + "', '" + pattern + "')"
                                    : "SELECT strftime('" + pattern + "', '" + stamp + "')";
        EXPECT_EQ(scalar(sql), want) << c.display << " " << c.kind;
    }
}

TEST_P(Engines, FillValueListFormatsByType)
{
    const qint64 customer = insertCustomer("Ann");
    const QString columns = "(id_customers, price, qty, paid, ordered, stamp, at, weight, note)";
    run(QString("INSERT INTO orders %1 VALUES (%2, 1234.5, 2, 1, '2024-01-07', "
                "'2024-01-07 09:04:05.000', '09:04:05.000', 0.00001, 'b')")
            .arg(columns)
            .arg(customer));
    const qint64 first = LastInsertId(rt().db());
    // The second order has NULL price, date and time, a midnight stamp and note 'a', so it sorts
    // first by note and price and shows blanks.
    run(QString("INSERT INTO orders %1 VALUES (%2, NULL, 1, 0, NULL, "
                "'2024-01-08 00:00:00.000', NULL, 2.5, 'a')")
            .arg(columns)
            .arg(customer));
    const qint64 second = LastInsertId(rt().db());

    // sorted asks for ordering by the value; secondFirst says whether the second row is expected
    // first, which decides the ids checked.
    const struct {
        const char *field, *type;
        bool sorted;
        QStringList texts;
        bool secondFirst;
    } cases[] = {
        {"price", "CURRENCY", false, {"$ 1.234,50 EUR", ""}, false},
        {"price", "CURRENCY", true, {"", "$ 1.234,50 EUR"}, true},
        {"paid", "BOOLEAN", false, {"Yes", "No"}, false},
        {"ordered", "DATE", false, {"07.01.2024", ""}, false},
        {"stamp", "DATETIME", false, {"07.01.2024 09:04:05", "08.01.2024"}, false},
        {"at", "TIME", false, {"09:04:05", ""}, false},
        {"weight", "REAL", false, {"0,00001", "2,5"}, false},
        {"note", "TEXT", true, {"a", "b"}, true},
        {"qty", "INTEGER", true, {"1", "2"}, true},
        // Calculated fields show their expression's value and sort by it.
        {"total", "CURRENCY", true, {"", "2469,00"}, true},
        {"label", "TEXT", true, {"many", "one"}, false},
        {"blank", "TEXT", false, {" ", " "}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.type);
        // The list starts with a stale item to show FillValueList replaces the contents, leaving a
        // blank item with id -1 first and then one item per row.
        QList<ValueListItem> items{{"stale", 99}};
        FillValueList(rt(), "orders", c.field, items, c.sorted, c.type);
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0].text, "");
        EXPECT_EQ(items[0].id, -1);
        EXPECT_EQ(items[1].text, c.texts[0]);
        EXPECT_EQ(items[2].text, c.texts[1]);
        EXPECT_EQ(items[1].id, c.secondFirst ? second : first);
        EXPECT_EQ(items[2].id, c.secondFirst ? first : second);
    }
    EXPECT_TRUE(project.ui.messages.isEmpty());

    QList<ValueListItem> items;
    // An unknown field leaves only the blank item and is reported through one hook call and two
    // messages.
    FillValueList(rt(), "orders", "missing", items, true, "TEXT");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id, -1);
    EXPECT_EQ(project.hooks.calls.size(), 1);
    EXPECT_EQ(project.ui.messages.size(), 2);
}

// engineName turns each dialect into the test name suffix.
INSTANTIATE_TEST_SUITE_P(BothEngines, Engines, ::testing::Values(Dialect::Sqlite, Dialect::MySql),
                         recordstest::engineName);
