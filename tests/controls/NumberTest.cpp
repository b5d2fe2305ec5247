#include "NumberText.h"
#include "dbEdit.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

using namespace controls;

TEST(NumberText, GeneralFormat)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {0, "0"},
        {12, "12"},
        {-12.9, "-12.9"},
        {1234.5, "1234.5"},
        {0.1 + 0.2, "0.3"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {-2.5e-7, "-2.5E-7"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GeneralNumber(c.value).toStdString(), c.text) << c.value;
    EXPECT_EQ(GeneralNumber(1.5, u','), "1,5");
}

TEST(NumberText, FixedAndParsed)
{
    platform::FormatSettings f;
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u' ';
    EXPECT_EQ(FixedNumber(1234567.891, 2, true, f), "1 234 567,89");
    EXPECT_EQ(FixedNumber(-0.001, 2, false, f), "0,00");
    EXPECT_EQ(FixedNumber(5, 0, true, f), "5");
    EXPECT_EQ(ParseNumber(" 1,5 ", u',').value_or(-1), 1.5);
    EXPECT_FALSE(ParseNumber("1.5", u',').has_value());
    EXPECT_FALSE(ParseNumber("abc", u'.').has_value());
    EXPECT_EQ(ParseNumber("2e3", u'.').value_or(-1), 2000);
}

TEST(CurrencyEdit, FormatsAndStripsAroundFocus)
{
    platform::Runtime rt;
    rt.Format.DecimalSeparator = u'.';
    rt.Format.ThousandSeparator = u',';
    TdbEdit edit;
    edit.setRuntime(&rt);
    edit.FFormatAccuracy = 2;
    edit.FThousandSeparator = true;
    edit.FFormatPrefix = "$";
    edit.FFormatSuffix = " USD";
    edit.FCurrencyEnabled = true;
    edit.setValue(1234.5);
    EXPECT_EQ(edit.text(), "$1,234.50 USD");
    EXPECT_DOUBLE_EQ(edit.value(), 1234.5);

    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(edit.text(), "1234.50");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "$1,234.50 USD");

    edit.clear();
    EXPECT_EQ(edit.value(), 0);
    edit.Refresh();
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.stripped("-1,2a3.4.5"), "-123.45");
    EXPECT_EQ(edit.stripped("-5", false, true), "5");
    EXPECT_EQ(edit.stripped("1.5", true), "15");
}

TEST(MaskedEdit, EmptyUntilSomethingIsTyped)
{
    for (const char *mask : {"00/00/0000;1;_", "00/00/0000;0;_", "!(999) 000-0000"}) {
        TdbEdit edit;
        edit.setEditMask(mask);
        EXPECT_TRUE(edit.isEmpty()) << mask;
        edit.setCursorPosition(0);
        edit.insert("1");
        EXPECT_FALSE(edit.isEmpty()) << mask;
    }
    TdbEdit plain;
    EXPECT_TRUE(plain.isEmpty());
    plain.setText("x");
    EXPECT_FALSE(plain.isEmpty());
}
