#pragma once

// Keys as a user presses them: a press and a release sent to the widget.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace testsupport
{

inline void key(QWidget *target, int code, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Each character as its own key.
inline void type(QWidget *target, const QString &text)
{
    for (QChar c : text)
        key(target, 0, QString(c));
}

} // namespace testsupport
