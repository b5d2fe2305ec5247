#include "TestSupport.h"
#include "controls/dbEdit.h"
#include "project/AForm.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace controls;

namespace
{

pascal::FormatSettings withDecimal(QChar decimal)
{
    pascal::FormatSettings f = pascal::FormatSettings::invariant();
    f.decimalSeparator = decimal;
    f.thousandSeparator = decimal == u',' ? u'.' : u',';
    return f;
}

void typeKey(QWidget *target, const QString &text, int key = 0,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}

// A number edit on a form, so that it reaches the recording user's clipboard.
struct NumberEdit {
    explicit NumberEdit(bool currency)
    {
        rt.setUi(&ui);
        form = std::make_unique<project::TAForm>(rt);
        edit = new TdbEdit(form->client());
        edit->FCurrencyEnabled = currency;
        edit->FNumbersOnly = !currency;
    }
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    std::unique_ptr<project::TAForm> form;
    TdbEdit *edit;
};

} // namespace

TEST(NumberKeys, TypedCharactersKeepTheTextANumber)
{
    struct Case {
        char16_t separator;
        bool currency;
        const char *before;
        int caret;
        const char *typed;
        const char *after;
    } cases[] = {
        {u'.', true, "12", 2, "5", "125"},
        {u'.', true, "12", 2, "a", "12"},
        {u'.', true, "12", 2, " ", "12"},
        {u'.', true, "12", 2, ".", "12."},
        {u'.', true, "12", 2, ",", "12."},  // a comma becomes the point
        {u',', true, "12", 2, ".", "12,"},  // a point becomes the comma
        {u',', false, "12", 1, ",", "1,2"}, // numbers-only edits filter the same way
        {u',', true, "1,2", 3, ",", "1,2"}, // a second separator is refused
        {u'.', true, "1.2", 3, ",", "1.2"},
        {u'.', true, "12", 1, "-", "12"}, // a minus only in front
        {u'.', true, "12", 0, "-", "-12"},
        {u'.', true, "-12", 0, "-", "-12"},  // and only once
        {u'.', false, "12", 2, "\b", "1"},   // Backspace
        {u'.', false, "12", 0, "\x7f", "2"}, // Delete, which X11 sends as U+007F
        {u'.', true, "12", 0, "\x7f", "2"},
    };
    for (const Case &c : cases) {
        testsupport::ScopedFormatSettings formats(withDecimal(QChar(c.separator)));
        NumberEdit n(c.currency);
        n.edit->setText(c.before);
        n.edit->setCursorPosition(c.caret);
        const int key = c.typed[0] == '\b'     ? Qt::Key_Backspace
                        : c.typed[0] == '\x7f' ? Qt::Key_Delete
                                               : 0;
        typeKey(n.edit, QString::fromUtf8(c.typed), key);
        EXPECT_EQ(n.edit->text().toStdString(), c.after)
            << "separator " << char(c.separator) << ", \"" << c.before << "\" + \"" << c.typed
            << "\"";
    }
}

TEST(NumberKeys, PastedTextIsStrippedToFitTheNumber)
{
    struct Case {
        char16_t separator;
        const char *before;
        int selectionStart, selectionLength; // or the caret alone when the length is 0
        const char *clipboard;
        const char *after;
        int caretAfter;
    } cases[] = {
        {u',', "", 0, 0, "1.234,56", "1,23456", 7},
        {u'.', "", 0, 0, "1,234.56", "1.23456", 7},
        {u',', "5,5", 3, 0, "7,25", "5,5725", 6}, // the text has its separator already
        {u'.', "5", 1, 0, "abc", "5", 1},         // nothing of a number
        {u'.', "", 0, 0, ".5", "0.5", 3},         // a leading separator gets its zero
        {u'.', "12", 0, 0, "-3", "-312", 2},      // at the front the sign comes along
        {u'.', "-12", 0, 0, "-3", "-312", 2},     // replacing the old one
        {u'.', "12", 1, 0, "-3", "132", 2},       // elsewhere it is dropped
        {u'.', "19", 1, 1, "8.5", "18.5", 4},     // the selection is replaced
        {u'.', "7", 1, 0, "", "7", 1},
        {u'.', "1", 1, 0, "$2 USD", "12", 2}, // the edit's own prefix and suffix go
    };
    for (const Case &c : cases) {
        testsupport::ScopedFormatSettings formats(withDecimal(QChar(c.separator)));
        NumberEdit n(true);
        n.edit->FFormatPrefix = "$";
        n.edit->FFormatSuffix = " USD";
        n.edit->setText(c.before);
        if (c.selectionLength > 0)
            n.edit->setSelection(c.selectionStart, c.selectionLength);
        else
            n.edit->setCursorPosition(c.selectionStart);
        n.ui.clipboard = c.clipboard;
        typeKey(n.edit, QString(QChar(22)), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(n.edit->text().toStdString(), c.after) << c.before << " + " << c.clipboard;
        EXPECT_EQ(n.edit->cursorPosition(), c.caretAfter) << c.before << " + " << c.clipboard;
    }
}

TEST(NumberKeys, EnterStillReachesTheForm)
{
    testsupport::ScopedFormatSettings formats(withDecimal(u'.'));
    NumberEdit n(true);
    int returns = 0;
    QObject::connect(n.edit, &QLineEdit::returnPressed, [&] { ++returns; });
    typeKey(n.edit, "\r", Qt::Key_Return);
    EXPECT_EQ(returns, 1);
}

TEST(NumberKeys, OutsideCurrencyModeThePlatformPastes)
{
    testsupport::ScopedFormatSettings formats(withDecimal(u'.'));
    NumberEdit n(false);
    QApplication::clipboard()->setText("x1.2.3");
    n.edit->pasteNumber();
    EXPECT_EQ(n.edit->text(), "x1.2.3");
}
