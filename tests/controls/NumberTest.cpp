#include "dbEdit.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

using namespace controls;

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

TEST(CurrencyEdit, DecimalSeparatorChangesForTheWholeProgram)
{
    platform::Runtime rt;
    rt.Format.DecimalSeparator = u'.';
    rt.Format.ThousandSeparator = u' ';
    TdbEdit edit;
    edit.setRuntime(&rt);
    edit.FCurrencyEnabled = true;
    edit.setValue(2.5);
    edit.setDecimalSeparator(u';');
    EXPECT_EQ(edit.decimalSeparator(), QChar(u'.'));
    edit.setDecimalSeparator(u',');
    EXPECT_EQ(rt.Format.DecimalSeparator, QChar(u','));
    EXPECT_EQ(edit.text(), "2,50");
    EXPECT_DOUBLE_EQ(edit.value(), 2.5);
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
