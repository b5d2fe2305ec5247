/*
 * Checks name splitting, foreign-key and join-table rules against the fixture's schema, and the
 * dialect helpers: identifier quoting, string escaping, parsing of stored date texts and
 * translation of display date formats into SQLite strftime and MySQL DATE_FORMAT patterns. The
 * date format table is defined here and exported through RecordsFixture.h together with its count.
 */
#include "db/SqlDialect.h"
#include "records/Dialect.h"
#include "records/Names.h"
#include "RecordsFixture.h"

#include <iterator>

using namespace records;
using recordstest::dateFormatCases;
using recordstest::Project;

TEST(Names, SplitQualifiedAndFieldPartOf)
{
    // Splitting happens at the first dot only ("a.b.c" gives table "a" and field "b.c"); without a
    // dot the whole name is the field and the table is empty.
    const struct {
        const char *name, *table, *field;
    } cases[] = {
        {"orders.price", "orders", "price"},
        {"price", "", "price"},
        {"a.b.c", "a", "b.c"},
        {".x", "", "x"},
        {"t.", "t", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const QualifiedName q = SplitQualified(c.name);
        EXPECT_EQ(q.table, c.table) << c.name;
        EXPECT_EQ(q.field, c.field) << c.name;
        EXPECT_EQ(FieldPartOf(c.name), c.field) << c.name;
    }
}

TEST(Names, TableOfForeignKey)
{
    // The part after "id_" loses at most two trailing digits: "customers12" gives "customers",
    // "t123" gives "t1" and "customers100" gives "customers1". A name without a dot is returned as
    // it is, and "a.id" names no table.
    const struct {
        const char *field, *table;
    } cases[] = {
        {"orders.id_customers", "customers"},
        {"orders.id_customers2", "customers"},
        {"orders.id_customers10", "customers"},
        {"orders.id_customers12", "customers"},
        {"orders.id_t123", "t1"},
        {"orders.id_customers0", "customers"},
        {"orders.id_customers100", "customers1"},
        {"customers", "customers"},
        {"a.id", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TableOfForeignKey(c.field), c.table) << c.field;
}

TEST(Names, JoinTablesOfPutsDictionaryTablesLast)
{
    Project p;
    // The first spelling seen is kept ("amounts", not "AMOUNTS"), the main table is dropped
    // ignoring case, and an empty list still yields one empty name. Trace of the third case:
    // sorted colors, customers, orders; colors is a dictionary and swaps with orders, giving
    // orders, customers, colors; customers at index 1 then swaps with colors, ending orders,
    // colors, customers.
    const struct {
        const char *main, *list;
        QStringList tables;
    } cases[] = {
        // Sorted, each once ignoring case, without the main table.
        {"orders",
         "parts.size,Orders.price,amounts.amount,parts.id,AMOUNTS.plain",
         {"amounts", "parts"}},
        // customers is a dictionary: exchanged with the last entry.
        {"parts", "customers.name,orders.qty,amounts.amount", {"amounts", "orders", "customers"}},
        // Walking from the start, each dictionary is exchanged with the entry last at the time.
        {"parts", "colors.name,customers.city,orders.qty", {"orders", "colors", "customers"}},
        {"parts", "amounts.x,colors.name,customers.city", {"amounts", "customers", "colors"}},
        // An item without a dot names the empty table.
        {"orders", "orders.qty,price", {""}},
        {"orders", "", {""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinTablesOf(p.rt.schema(), c.main, c.list), c.tables) << c.list;
}

TEST(Dialect, QuoteQualified)
{
    Project p;
    // Quoting also splits at the first dot only, so "a.b.c" keeps "b.c" as one identifier; the
    // quote character follows the runtime's database kind.
    EXPECT_EQ(p.rt.dialect().quoteQualified("orders"), "\"orders\"");
    EXPECT_EQ(p.rt.dialect().quoteQualified("orders.price"), "\"orders\".\"price\"");
    p.rt.setDatabaseKind(platform::Dialect::MySql);
    EXPECT_EQ(p.rt.dialect().quoteQualified("orders.price"), "`orders`.`price`");
    EXPECT_EQ(p.rt.dialect().quoteQualified("a.b.c"), "`a`.`b.c`");
}

TEST(Dialect, EscapeSqlString)
{
    Project p;
    const struct {
        const char *text, *sqlite, *mysql;
    } cases[] = {
        {"O'Brien", "O''Brien", "O''Brien"},
        {R"(C:\dir)", R"(C:\dir)", R"(C:\\dir)"},
        {R"(say "hi")", R"(say "hi")", R"(say \"hi\")"},
        {R"('\")", R"(''\")", R"(''\\\")"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::SqlDialect::sqlite().escapeString(c.text), c.sqlite) << c.text;
        EXPECT_EQ(platform::SqlDialect::mysql().escapeString(c.text), c.mysql) << c.text;
    }
}

TEST(Dialect, ParseStoredDateTime)
{
    // Only "yyyy-m-d" with an optional "h:m[:s[.zzz]]" part, surrounding blanks allowed, is read;
    // a time alone takes the date 1899-12-30, and impossible dates or times, a "T" separator,
    // dotted dates, "0" and the empty text give an invalid value.
    const struct {
        const char *text;
        QDateTime value;
    } cases[] = {
        {"2024-05-07", QDateTime(QDate(2024, 5, 7), QTime(0, 0))},
        {"2024-05-07 13:04:09.250", QDateTime(QDate(2024, 5, 7), QTime(13, 4, 9, 250))},
        {"2024-05-07 00:00:00.000", QDateTime(QDate(2024, 5, 7), QTime(0, 0))},
        {"2024-5-7 9:04", QDateTime(QDate(2024, 5, 7), QTime(9, 4))},
        {" 2024-05-07 13:04:09 ", QDateTime(QDate(2024, 5, 7), QTime(13, 4, 9))},
        {"13:04:09.000", QDateTime(QDate(1899, 12, 30), QTime(13, 4, 9))},
        {"0", QDateTime()},
        {"", QDateTime()},
        {"2024-02-30", QDateTime()},
        {"07.05.2024", QDateTime()},
        {"2024-05-07 25:00:00", QDateTime()},
        {"0000-00-00 00:00:00", QDateTime()},
        {"2024-05-07T13:04:09", QDateTime()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseStoredDateTime(c.text), c.value) << c.text;
    // Midnight of 1899-12-30 and the invalid value both count as zero; one second later does not.
    EXPECT_TRUE(IsZeroDateTime(ParseStoredDateTime("00:00:00")));
    EXPECT_TRUE(IsZeroDateTime(QDateTime()));
    EXPECT_FALSE(IsZeroDateTime(ParseStoredDateTime("00:00:01")));
}

// clang-format off
namespace recordstest {
// Each row holds a display format, a field kind, and the expected SQLite and MySQL patterns. An
// empty or unknown display format falls back on the kind, and DATETIME then gives empty patterns.
// A recognised format decides even against the kind, as "hh:mm:ss" with DATE shows. SQLite keeps
// only the order of day, month and year, while MySQL keeps widths and names, e.g. "d/m/yy" gives
// %e.%c.%y.
const DateFormatCase dateFormatCases[] = {
    {"",              "DATE", "%m.%d.%Y", "%m.%d.%Y"},
    {"whatever",      "TIME", "%H-%M-%S", "%H-%i-%s"},
    {"",              "DATETIME", "", ""},
    {"DD/MM/YYYY",    "DATE", "%d.%m.%Y", "%d.%m.%Y"},
    {"dd/mm/yy",      "DATE", "%d.%m.%Y", "%d.%m.%y"},
    {"d/m/yy",        "DATE", "%d.%m.%Y", "%e.%c.%y"},
    {"d/m/yyyy",      "",     "%d.%m.%Y", "%e.%c.%Y"},
    {"d/mm/yy",       "DATE", "%d.%m.%Y", "%e.%m.%y"},
    {"dd/mmm/yy",     "DATE", "%d.%m.%Y", "%d.%b.%y"},
    {"dd/mmm/yyyy",   "DATE", "%d.%m.%Y", "%d.%b.%Y"},
    {"dd/mmmm/yyyy",  "DATE", "%d.%m.%Y", "%d.%M.%Y"},
    {"yyyy/mm/dd",    "DATE", "%Y.%m.%d", "%Y.%m.%d"},
    {"yy/mm/dd",      "DATE", "%Y.%m.%d", "%y.%m.%d"},
    {"m/d/yyyy",      "DATE", "%m.%d.%Y", "%c.%e.%Y"},
    {"m/d/yy",        "DATE", "%m.%d.%Y", "%c.%e.%y"},
    {"mm/dd/yy",      "DATE", "%m.%d.%Y", "%m.%d.%y"},
    {"mm/dd/yyyy",    "DATE", "%m.%d.%Y", "%m.%d.%Y"},
    {"h:mm:ss",       "TIME", "%H-%M-%S", "%k-%i-%S"},
    {"hh:mm:ss",      "DATE", "%H-%M-%S", "%H-%i-%S"},
    {"h:mm:ss ampm",  "TIME", "%H-%M-%S", "%l-%i-%S %p"},
    {"HH:MM:SS AMPM", "TIME", "%H-%M-%S", "%h-%i-%S %p"},
};
// clang-format on
const int dateFormatCaseCount = int(std::size(dateFormatCases));
} // namespace recordstest

TEST(Dialect, DateFormatPatterns)
{
    Project p;
    // The expected patterns use "." between date parts and "-" between time parts, which these
    // settings supply while the test runs.
    pascal::FormatSettings f = pascal::formatSettings();
    f.dateSeparator = u'.';
    f.timeSeparator = u'-';
    testsupport::ScopedFormatSettings formats(f);
    for (const auto &c : dateFormatCases) {
        EXPECT_EQ(SqliteDateFormat(c.display, c.kind), c.sqlite) << c.display << c.kind;
        EXPECT_EQ(MySqlDateFormat(c.display, c.kind), c.mysql) << c.display << c.kind;
    }
}
