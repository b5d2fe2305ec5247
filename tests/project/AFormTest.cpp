#include "project/AForm.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

struct KeyCase {
    const char *focus; // object name of the control that has the focus
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *pressed; // the button that was pressed, or "" for none
};

} // namespace

// Forms are main windows, so Enter and Escape reach the default and cancel buttons only
// through the form itself.
TEST(FormKeys, EnterAndEscapePressTheDefaultAndCancelButtons)
{
    const KeyCase cases[] = {
        {"edit", Qt::Key_Return, Qt::NoModifier, "ok"},
        {"edit", Qt::Key_Enter, Qt::KeypadModifier, "ok"},
        {"edit", Qt::Key_Escape, Qt::NoModifier, "cancel"},
        {"edit", Qt::Key_Return, Qt::ShiftModifier, ""},
        {"edit", Qt::Key_A, Qt::NoModifier, ""},
        {"other", Qt::Key_Return, Qt::NoModifier, "other"},
        {"other", Qt::Key_Escape, Qt::NoModifier, "cancel"},
        {"ok", Qt::Key_Return, Qt::NoModifier, "ok"},
        {"memo", Qt::Key_Return, Qt::NoModifier, ""},
        {"memo", Qt::Key_Escape, Qt::NoModifier, "cancel"},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
        platform::Runtime rt;
        project::TAForm form(rt);
        auto *edit = new QLineEdit(form.client());
        edit->setObjectName("edit");
        auto *memo = new QPlainTextEdit(form.client());
        memo->setObjectName("memo");
        QStringList pressed;
        const auto button = [&](const char *name) {
            auto *b = new QPushButton(name, form.client());
            b->setObjectName(name);
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, [&pressed, name] { pressed << name; });
            return b;
        };
        button("other");
        button("ok")->setDefault(true);
        button("cancel")->setProperty("Cancel", true);
        form.show();
        auto *focus = form.findChild<QWidget *>(c.focus);
        focus->setFocus();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(focus, &press);
        EXPECT_EQ(pressed, *c.pressed ? QStringList{c.pressed} : QStringList{});
    }
}

// A button that cannot be used is not pressed by its key.
TEST(FormKeys, DisabledOrHiddenButtonsAreLeftAlone)
{
    for (bool disable : {true, false}) {
        platform::Runtime rt;
        project::TAForm form(rt);
        auto *edit = new QLineEdit(form.client());
        int clicks = 0;
        auto *ok = new QPushButton("ok", form.client());
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
        if (disable)
            ok->setEnabled(false);
        else
            ok->hide();
        form.show();
        edit->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        EXPECT_EQ(clicks, 0);
    }
}

// The main form is shown by the program's start and further forms by actions or scripts;
// each first show takes the state the form was designed with.
TEST(FormState, TheFirstShowTakesTheDesignedWindowState)
{
    using State = project::TAForm::State;
    const struct {
        State designed;
        Qt::WindowStates expected;
    } cases[] = {
        {State::Normal, Qt::WindowNoState},
        {State::Maximized, Qt::WindowMaximized},
        {State::Minimized, Qt::WindowMinimized},
    };
    for (const auto &c : cases) {
        platform::Runtime rt;
        project::TAForm form(rt);
        form.WindowState = c.designed;
        form.show();
        EXPECT_EQ(form.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), c.expected)
            << int(c.designed);
    }
}
