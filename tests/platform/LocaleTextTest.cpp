/*
 * Tests the locale-aware text helpers: parsing typed numbers, formatting numbers by pattern or in
 * general form, and writing dates and times. Two settings are compared. The expected texts show
 * the comma settings from the test support use a comma decimal, dot grouping, dd.mm.yyyy dates and
 * 24-hour times. The point settings built here use a dot decimal, comma grouping, m/d/yyyy dates
 * and 12-hour times.
 */
#include "TestSupport.h"
#include "runtime/LocaleText.h"
#include <pascal/formatsettings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;

namespace
{

pascal::FormatSettings commaFormat()
{
    return testsupport::commaFormats();
}

pascal::FormatSettings pointFormat()
{
    // Starts from the invariant settings and overrides only the separators and formats these tests
    // use.
    pascal::FormatSettings f = pascal::FormatSettings::invariant();
    f.decimalSeparator = u'.';
    f.thousandSeparator = u',';
    f.dateSeparator = u'/';
    f.timeSeparator = u':';
    f.shortDateFormat = QStringLiteral("m/d/yyyy");
    f.longTimeFormat = QStringLiteral("h:nn:ss am/pm");
    return f;
}

} // namespace

TEST(LocaleText, ParseUserNumberAcceptsOnlyTheUsersSeparator)
{
    const auto comma = commaFormat();
    const struct {
        const char *text;
        // user is the expected ParseUserNumber result and any the ParseAnyNumber one, with nullopt
        // meaning rejected.
        std::optional<double> user, any;
    } cases[] = {
        {"12,5", 12.5, 12.5},
        {"12.5", std::nullopt, 12.5},
        {" -3,25 ", -3.25, -3.25},
        {"+7", 7.0, 7.0},
        {"1,5E3", 1500.0, 1500.0},
        {"1e-2", 0.01, 0.01},
        {"1.234,5", std::nullopt, std::nullopt},
        {",5", 0.5, 0.5},
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"1,2,3", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
    };
    // ParseUserNumber accepts only the user's separator, so 12.5 fails there but passes as any
    // number. Both reject grouping as in 1.234,5, a second separator, a bare sign or exponent, inf
    // and hex.
    for (const auto &c : cases) {
        EXPECT_EQ(ParseUserNumber(c.text, comma), c.user) << c.text;
        EXPECT_EQ(ParseAnyNumber(c.text, comma), c.any) << c.text;
    }
    // With point settings, ParseAnyNumber accepts a comma as well.
    EXPECT_EQ(ParseAnyNumber("12,5", pointFormat()), 12.5);
}

TEST(LocaleText, FormatNumberPattern)
{
    const auto comma = commaFormat();
    const struct {
        double value;
        const char *pattern, *text;
    } cases[] = {
        {1234.5, "0.00", "1234,50"},
        {1234.5, "#,##0.00", "1.234,50"},
        {1234567.891, "#,##0", "1.234.568"},
        {9.999, "0.00", "10,00"},
        {0.125, "0.00", "0,13"}, // exact halves round away from zero
        {-0.125, "0.00", "-0,13"},
        {2.675, "0.00", "2,67"}, // 2.675 is slightly less as a double
        {0.5, "0", "1"},
        {-0.001, "0.00", "0,00"},
        {0, "0.000", "0,000"},
        {0.00001, "0.00", "0,00"},
        {123, "#,##0", "123"},
        {-1234, "#,##0", "-1.234"},
        {1e20, "#,##0", "100.000.000.000.000.000.000"},
    };
    // Halves round away from zero, but 2.675 is stored slightly below, so it gives 2,67. -0.001
    // rounds to 0,00 with no sign, and 1e20 is grouped in full rather than put in exponent form.
    for (const auto &c : cases)
        EXPECT_EQ(FormatNumberPattern(c.value, c.pattern, comma), c.text)
            << c.value << " " << c.pattern;
    EXPECT_EQ(FormatNumberPattern(1234.5, "#,##0.00", pointFormat()), "1,234.50");
}

TEST(LocaleText, GeneralNumberText)
{
    const auto comma = commaFormat();
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {2.5, "2,5"},
        {-2.5, "-2,5"},
        {100, "100"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1,23456789012346E15"},
        {1e15, "1E15"},
        {0.0001, "0,0001"},
        {0.00001, "0,00001"},
        {0.000015, "0,000015"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1,5E-7"},
        {1.5e20, "1,5E20"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {std::nan(""), "NAN"},
    };
    // Up to 15 significant digits are shown, so 123456789012345 stays plain and the 16-digit
    // 1234567890123456 switches to exponent form rounded to 15. 0.1 + 0.2 prints as 0,3. Small
    // values stay plain down to 0,00001 and switch to exponent form at 1E-6.
    for (const auto &c : cases)
        EXPECT_EQ(GeneralNumberText(c.value, comma), c.text) << c.value;
}

TEST(LocaleText, DatesAndTimesInTheUsersFormat)
{
    const QDateTime afternoon(QDate(2024, 1, 7), QTime(15, 4, 9, 25));
    const QDateTime midnight(QDate(2024, 1, 7), QTime(0, 0));
    {
        // The point settings apply inside this block; after it, the comma settings are installed
        // for the rest of the test.
        testsupport::ScopedFormatSettings point(pointFormat());
        EXPECT_EQ(DateText(afternoon), "1/7/2024");
        EXPECT_EQ(TimeText(afternoon), "3:04:09 pm");
        EXPECT_EQ(TimeText(midnight), "12:00:00 am");
    }
    testsupport::ScopedFormatSettings comma(commaFormat());
    EXPECT_EQ(DateText(afternoon), "07.01.2024");
    EXPECT_EQ(TimeText(afternoon), "15:04:09");
    EXPECT_EQ(DateTimeText(afternoon), "07.01.2024 15:04:09");
    // At midnight the time part is left out.
    EXPECT_EQ(DateTimeText(midnight), "07.01.2024");

    const struct {
        const char *pattern, *text;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-01-07 15:04:09.025"},
        {"d/m/yy", "7.1.24"},
        {"hh:mm", "15:04"}, // m after h is the minute
        {"h:mm AMPM", "3:04 PM"},
        {"hh:mm A/P", "03:04 P"},
        {"'dd' \"mm\" dd", "dd mm 07"},
        {"yyyymmdd", "20240107"},
    };
    // In d/m/yy each / becomes the date separator, giving 7.1.24. mm after an hour means minutes,
    // quoted text is copied as is, and zzz gives the milliseconds, 025.
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTimePattern(afternoon, c.pattern), c.text) << c.pattern;
}
