/*
 * Table-driven checks of the text conversion helpers ToInteger, ToBoolean and IsIdentifier.
 * ToInteger accepts leading spaces, a sign and the hex prefixes '$', 'x' and '0x', wraps $FF00000F
 * to a negative 32-bit value, and returns the fallback -1 for trailing spaces, decimals, a bare
 * '$' and values past the int range.
 */
#include "project/ValueText.h"

#include <gtest/gtest.h>

using namespace project;

TEST(ValueText, Integers)
{
    struct Case {
        const char *text;
        int expected;
    };
    // Every case passes -1 as the fallback, so an input of "-1" could not be told apart from a
    // failure and is not tested.
    const Case cases[] = {
        {"12", 12},       {"  -7", -7},        {"+3", 3},          {"$200", 512},
        {"x1F", 31},      {"0x10", 16},        {"$FF00000F", -16777201},
        {"abc", -1},      {"", -1},            {"12 ", -1},        {"1.5", -1},
        {"2147483647", 2147483647},            {"2147483648", -1}, {"-2147483648", -2147483647 - 1},
        {"$", -1},        {"0", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToInteger(QString::fromUtf8(c.text), -1), c.expected) << c.text;
}

TEST(ValueText, BooleansAndIdentifiers)
{
    // ToBoolean takes any nonzero number as true and keeps the default for text it does not know,
    // as "yes" with true shows.
    EXPECT_TRUE(ToBoolean("TRUE", false));
    EXPECT_FALSE(ToBoolean("false", true));
    EXPECT_TRUE(ToBoolean("5", false));
    EXPECT_FALSE(ToBoolean("0", true));
    EXPECT_TRUE(ToBoolean("yes", true));
    EXPECT_FALSE(ToBoolean("", false));

    // IsIdentifier allows letters of any script and digits after the first character, but no
    // leading digit, hyphen, space or '№'.
    EXPECT_TRUE(IsIdentifier("_Form1"));
    EXPECT_TRUE(IsIdentifier(QStringLiteral("сheck_Task_Status"))); // a Cyrillic first letter
    EXPECT_TRUE(IsIdentifier(QStringLiteral("фОтчеты2")));
    EXPECT_FALSE(IsIdentifier("1Form"));
    EXPECT_FALSE(IsIdentifier(QStringLiteral("2фОтчеты")));
    EXPECT_FALSE(IsIdentifier("Form-1"));
    EXPECT_FALSE(IsIdentifier(QStringLiteral("Отчёт №1")));
    EXPECT_FALSE(IsIdentifier(""));
}
