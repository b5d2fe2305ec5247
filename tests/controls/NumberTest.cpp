/*
 * Covers TdbEdit's currency and mask behaviour: a value formatted with accuracy, thousands
 * separator, prefix and suffix, the plain text shown while focused, script properties that
 * reformat the shown number at once, and the decimal separator in pascal::formatSettings, which
 * every edit reads when it reads. Each test first sets its separators through
 * ScopedFormatSettings, because both formatting and reading depend on them.
 */
#include "TestSupport.h"
#include "controls/dbEdit.h"

#include <QApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

using namespace controls;

namespace
{
// Starting from the invariant settings means only the two separators differ from one test to
// another.
pascal::FormatSettings separators(QChar decimal, QChar thousands)
{
    pascal::FormatSettings f = pascal::FormatSettings::invariant();
    f.decimalSeparator = decimal;
    f.thousandSeparator = thousands;
    return f;
}
} // namespace

TEST(CurrencyEdit, FormatsAndStripsAroundFocus)
{
    testsupport::ScopedFormatSettings formats(separators(u'.', u','));
    TdbEdit edit;
    edit.FFormatAccuracy = 2;
    edit.FThousandSeparator = true;
    edit.FFormatPrefix = "$";
    edit.FFormatSuffix = " USD";
    edit.FCurrencyEnabled = true;
    // With accuracy 2, 1234.5 becomes 1234.50; the thousands flag adds the comma after the 1, and
    // prefix and suffix wrap the result.
    edit.setValue(1234.5);
    EXPECT_EQ(edit.text(), "$1,234.50 USD");
    EXPECT_DOUBLE_EQ(edit.value(), 1234.5);

    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&edit, &in);
    // While focused, the edit shows the number without prefix, suffix or thousands separator, but
    // still with the two decimals.
    EXPECT_EQ(edit.text(), "1234.50");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "$1,234.50 USD");

    edit.clear();
    EXPECT_EQ(edit.value(), 0);
    edit.Refresh();
    EXPECT_TRUE(edit.text().isEmpty());
    // The comma is the thousands separator here and is dropped, as is the letter; only the first
    // point stays, so "3.4.5" becomes "3.45".
    EXPECT_EQ(edit.stripped("-1,2a3.4.5"), "-123.45");
    // With the third argument true, the minus is removed; with the second true (next line), the
    // decimal separator is removed.
    EXPECT_EQ(edit.stripped("-5", false, true), "5");
    EXPECT_EQ(edit.stripped("1.5", true), "15");
}

TEST(CurrencyEdit, DecimalSeparatorChangesForTheWholeProgram)
{
    testsupport::ScopedFormatSettings formats(separators(u'.', u' '));
    TdbEdit edit;
    edit.FCurrencyEnabled = true;
    edit.setValue(2.5);
    // A semicolon is refused, so the separator stays a point.
    edit.setDecimalSeparator(u';');
    EXPECT_EQ(edit.decimalSeparator(), QChar(u'.'));
    edit.setDecimalSeparator(u',');
    EXPECT_EQ(pascal::formatSettings().decimalSeparator, QChar(u','));
    // The new separator reformats the shown number with two decimals, and the value is unchanged.
    EXPECT_EQ(edit.text(), "2,50");
    EXPECT_DOUBLE_EQ(edit.value(), 2.5);
}

// What a script writes into the format shows at once, on the number shown; equal decimal
// and thousands separators are swapped; other number edits keep their text.
TEST(CurrencyEdit, ScriptFormatChangesShowAtOnce)
{
    testsupport::ScopedFormatSettings formats(separators(u'.', u','));
    TdbEdit edit, digits;
    edit.FCurrencyEnabled = true;
    edit.setValue(1234.5);
    const struct {
        const char *property;
        QVariant value;
        const char *shown;
    } cases[] = {
        {"dbThousandSeparator", true, "1,234.50"}, {"dbAccuracy", 3, "1,234.500"},
        {"dbPrefix", "$", "$1,234.500"},           {"dbSuffix", " USD", "$1,234.500 USD"},
        {"dbAccuracy", 1, "$1,234.5 USD"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(edit.setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.property;
        EXPECT_DOUBLE_EQ(edit.value(), 1234.5) << c.property;
    }

    digits.FNumbersOnly = true;
    digits.setText("00712");
    edit.setProperty("DecimalSeparator", QChar(u','));
    EXPECT_EQ(pascal::formatSettings().decimalSeparator, QChar(u','));
    // The old thousands separator equalled the new decimal one, so it became the point.
    EXPECT_EQ(pascal::formatSettings().thousandSeparator, QChar(u'.'));
    EXPECT_EQ(edit.text(), "$1.234,5 USD");
    EXPECT_DOUBLE_EQ(edit.value(), 1234.5);
    EXPECT_EQ(digits.text(), "00712");

    TdbEdit plain;
    plain.setText("2,5");
    // Turning on currency reformats text that reads as a number; "none" is left as it is.
    plain.setProperty("dbCurrency", true);
    EXPECT_EQ(plain.text(), "2,50");
    TdbEdit words;
    words.setText("none");
    words.setProperty("dbCurrency", true);
    EXPECT_EQ(words.text(), "none");
}

// One edit changing the separator must not make the others misread their numbers: every
// edit reads with the separator in force at the time.
TEST(CurrencyEdit, OtherEditsFollowAChangedSeparator)
{
    testsupport::ScopedFormatSettings formats(separators(u'.', u' '));
    TdbEdit first, second;
    first.FCurrencyEnabled = second.FCurrencyEnabled = true;
    second.setValue(7.25);
    first.setValue(1);
    first.setDecimalSeparator(u',');
    // The value still reads 7.25 before Refresh re-renders the text.
    EXPECT_DOUBLE_EQ(second.value(), 7.25);
    second.Refresh();
    EXPECT_EQ(second.text(), "7,25");
    EXPECT_DOUBLE_EQ(second.value(), 7.25);
}

TEST(MaskedEdit, EmptyUntilSomethingIsTyped)
{
    // Three masks: one that keeps its blanks, one that does not, and one without the separated
    // fields; each reads as empty until a character is typed.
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
