/*
 * Stands in for the user in the UiServices interface: every request is appended to a public list,
 * and each answer is taken from the front of a public queue, so answers are consumed in call
 * order. When a queue is empty, the fallback depends on the call. A message box presses its
 * default button, input queries and the font and colour dialogs report cancelled, and file and
 * folder dialogs return empty text. With echo on, message boxes and input prompts are also printed
 * to standard error.
 */
#include "ui/UiServices.h"

#include <cstdio>

namespace platform {

int RecordingUiServices::messageBox(QWidget *parent, const QString &text, const QString &caption,
                                    MessageIcon icon, int buttons, int defaultButton)
{
    messages.append(Message{text, caption, icon, buttons, parent});
    if (m_echo)
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    if (!answers.isEmpty())
        return answers.takeFirst();
    // A defaultButton of 0 defers to firstButton, so a box with no answer queued and no default
    // still returns a button from `buttons`.
    return defaultButton ? defaultButton : firstButton(buttons);
}

int RecordingUiServices::timedMessageBox(QWidget *parent, const QString &text,
                                         const QString &caption, MessageIcon icon, int buttons,
                                         int defaultButton, int)
{
    if (!answers.isEmpty())
        return messageBox(parent, text, caption, icon, buttons, defaultButton);
    // The qualified call bypasses virtual dispatch and only records the box. Its result is
    // discarded, because an empty queue means no one pressed a button in time.
    RecordingUiServices::messageBox(parent, text, caption, icon, buttons, defaultButton);
    return TimedOut;
}

void RecordingUiServices::showMessage(const QString &text)
{
    // This goes through messageBox, so a queued answer is consumed here too. A plain message
    // between scripted questions uses up one entry of `answers`.
    messageBox(nullptr, text, applicationTitle, MessageIcon::None, Ok, Ok);
}

bool RecordingUiServices::inputQuery(const QString &caption, const QString &prompt,
                                     QString &value)
{
    // The query is recorded before the queue is checked, so cancelled queries appear in `inputs`
    // as well.
    inputs << caption + u'|' + prompt;
    if (m_echo)
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(prompt));
    // An empty queue returns before `value` is assigned, so the caller's starting text is kept.
    if (inputAnswers.isEmpty())
        return false;
    value = inputAnswers.takeFirst();
    return true;
}

QString RecordingUiServices::openFileName(QWidget *, const QString &caption,
                                          const QString &folder, const QString &filter)
{
    dialogs << caption + u'|' + folder + u'|' + filter;
    // Open, save and folder dialogs all take from fileAnswers, so its order must follow the order
    // of those calls across all three kinds.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString RecordingUiServices::saveFileName(QWidget *, const QString &caption,
                                          const QString &folder, const QString &filter)
{
    dialogs << caption + u'|' + folder + u'|' + filter;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

bool RecordingUiServices::chooseFont(QWidget *, const QString &caption, QFont &font)
{
    // The font is recorded as it came in, before any answer replaces it.
    dialogs << caption + u'|' + font.toString();
    if (fontAnswers.isEmpty())
        return false;
    font = fontAnswers.takeFirst();
    return true;
}

bool RecordingUiServices::chooseColor(QWidget *, const QString &caption, QColor &color)
{
    dialogs << caption + u'|' + color.name();
    if (colorAnswers.isEmpty())
        return false;
    color = colorAnswers.takeFirst();
    return true;
}

QString RecordingUiServices::folderName(QWidget *, const QString &caption, const QString &folder)
{
    // The trailing separator keeps the "caption|folder|filter" shape, with an empty filter.
    dialogs << caption + u'|' + folder + u'|';
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

bool RecordingUiServices::shellOpen(const QString &target)
{
    openedFiles << target;
    // No file is opened, and every target is reported as opened.
    return true;
}

void RecordingUiServices::balloonHint(QWidget *, const QString &title, const QString &text,
                                      const QPoint &)
{
    hints << title + u'|' + text;
}

QStringList RecordingUiServices::texts() const
{
    QStringList list;
    for (const Message &m : messages)
        list << m.text;
    return list;
}

} // namespace platform
