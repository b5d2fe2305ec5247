#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

// The file and settings of an export to pictures.
struct PictureExportChoice {
    QString file;
    int dpi = 150;
    int quality = 90;          // JPEG
    bool separateFiles = true; // one picture per page; false: one picture (TIFF: one file of pages)
    bool monochrome = false;
};

// Buttons of a message box; combined as flags, answered as one of them.
enum MessageButton : int {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    // Not a button: the answer of a box that closed itself after its time.
    TimedOut = 0x1000,
};

// Every dialog, sound, clipboard access and shell action of the program goes through this
// interface, so that a test can stand in for the user.
class UiServices
{
public:
    virtual ~UiServices() = default;

    // Shows a message box and returns the button pressed (`defaultButton` when no one is
    // there to press one). `defaultButton` 0 means the first of `buttons`.
    virtual int messageBox(QWidget *parent, const QString &text, const QString &caption,
                           MessageIcon icon, int buttons = Ok, int defaultButton = 0) = 0;
    // The same box, closing itself after `milliseconds` unless a button is pressed before:
    // TimedOut then. Without a way to keep time, the plain box.
    virtual int timedMessageBox(QWidget *parent, const QString &text, const QString &caption,
                                MessageIcon icon, int buttons, int defaultButton, int milliseconds)
    {
        Q_UNUSED(milliseconds);
        return messageBox(parent, text, caption, icon, buttons, defaultButton);
    }
    // The plain message with the application's title as caption.
    virtual void showMessage(const QString &text) = 0;
    // Asks for a line of text; false when cancelled (`value` is then unchanged).
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // A file-open or file-save dialog; the empty text when cancelled. The filter is written
    // as project files write it: descriptions and their patterns, all separated by "|"
    // ("Pictures (*.png;*.gif)|*.png;*.gif|Bitmaps|*.bmp").
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    // A folder dialog; the empty text when cancelled (or when no one is there to choose).
    virtual QString folderName(QWidget *parent, const QString &caption, const QString &folder)
    {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        Q_UNUSED(folder);
        return QString();
    }
    // The picture export's own dialog: the file and the settings, false when cancelled. The
    // choice comes in with the defaults. Without a dialog of its own: the file dialog only.
    virtual bool pictureExportSettings(QWidget *parent, const QString &caption,
                                       const QString &filter, PictureExportChoice &choice)
    {
        choice.file = saveFileName(parent, caption, choice.file, filter);
        return !choice.file.isEmpty();
    }
    // The font and colour dialogs: the value comes in as the starting choice and holds the
    // user's choice when true is returned (false when cancelled or when no one is there).
    virtual bool chooseFont(QWidget *parent, const QString &caption, QFont &font)
    {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        Q_UNUSED(font);
        return false;
    }
    virtual bool chooseColor(QWidget *parent, const QString &caption, QColor &color)
    {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        Q_UNUSED(color);
        return false;
    }
    // Opens a file, folder or address with the desktop's program for it.
    virtual bool shellOpen(const QString &target) = 0;
    // Whether the desktop has a program for files with this extension (".xlsx").
    virtual bool canOpenType(const QString &extension)
    {
        Q_UNUSED(extension);
        return true;
    }
    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString &text) = 0;
    // A picture on the clipboard; with svg given, the same drawing as SVG beside it for
    // programs that take vector drawings.
    virtual void setClipboardPicture(const QImage &image, const QByteArray &svg = QByteArray())
    {
        Q_UNUSED(image);
        Q_UNUSED(svg);
    }
    virtual void beep() = 0;
    // A short-lived hint pointing at a control, or at the screen point `at` when it is given.
    virtual void balloonHint(QWidget *control, const QString &title, const QString &text,
                             const QPoint &at = QPoint(-1, -1)) = 0;

    static int firstButton(int buttons);
};

// The desktop implementation.
class QtUiServices : public UiServices
{
public:
    int messageBox(QWidget *parent, const QString &text, const QString &caption, MessageIcon icon,
                   int buttons = Ok, int defaultButton = 0) override;
    int timedMessageBox(QWidget *parent, const QString &text, const QString &caption,
                        MessageIcon icon, int buttons, int defaultButton,
                        int milliseconds) override;
    void showMessage(const QString &text) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString folderName(QWidget *parent, const QString &caption, const QString &folder) override;
    bool pictureExportSettings(QWidget *parent, const QString &caption, const QString &filter,
                               PictureExportChoice &choice) override;
    bool chooseFont(QWidget *parent, const QString &caption, QFont &font) override;
    bool chooseColor(QWidget *parent, const QString &caption, QColor &color) override;
    bool shellOpen(const QString &target) override;
    bool canOpenType(const QString &extension) override;
    QString clipboardText() override;
    void setClipboardText(const QString &text) override;
    void setClipboardPicture(const QImage &image, const QByteArray &svg = QByteArray()) override;
    void beep() override;
    void balloonHint(QWidget *control, const QString &title, const QString &text,
                     const QPoint &at = QPoint(-1, -1)) override;
};

// Stands in for the user: records every request and answers from a queue of scripted
// answers, or with the default button. With `echo` on, each message is also printed to
// standard error as "caption: text" (used when a project is checked without a user).
class RecordingUiServices : public UiServices
{
public:
    struct Message {
        QString text;
        QString caption;
        MessageIcon icon = MessageIcon::None;
        int buttons = Ok;
        QWidget *parent = nullptr;
    };

    explicit RecordingUiServices(bool echo = false) : m_echo(echo) {}

    QList<Message> messages;
    QStringList inputs;      // "caption|prompt" of each input query
    QStringList openedFiles; // targets of shellOpen
    QStringList dialogs;     // "caption|folder|filter" of each file or folder dialog
    QStringList hints;       // "title|text" of each balloon hint
    int beeps = 0;
    QString clipboard;
    QImage clipboardPicture;
    QByteArray clipboardSvg;

    // Answers used in order; when empty, the default button is pressed.
    QList<int> answers;
    // Texts typed into input queries; when empty, input queries are cancelled.
    QStringList inputAnswers;
    QStringList fileAnswers;
    QStringList typesWithoutProgram; // extensions canOpenType denies (".xlsx")
    // Choices of the font and colour dialogs, used in order; when empty they are cancelled.
    QList<QFont> fontAnswers;
    QList<QColor> colorAnswers;
    QString applicationTitle = QStringLiteral("Orvane");

    int messageBox(QWidget *parent, const QString &text, const QString &caption, MessageIcon icon,
                   int buttons = Ok, int defaultButton = 0) override;
    // Recorded like a message box; with no answer queued, no one pressed a button in time.
    int timedMessageBox(QWidget *parent, const QString &text, const QString &caption,
                        MessageIcon icon, int buttons, int defaultButton,
                        int milliseconds) override;
    void showMessage(const QString &text) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    // Answered from fileAnswers like the file dialogs.
    QString folderName(QWidget *parent, const QString &caption, const QString &folder) override;
    // Recorded in `dialogs` as "caption|<the starting font or colour>".
    bool chooseFont(QWidget *parent, const QString &caption, QFont &font) override;
    bool chooseColor(QWidget *parent, const QString &caption, QColor &color) override;
    bool shellOpen(const QString &target) override;
    bool canOpenType(const QString &extension) override
    {
        return !typesWithoutProgram.contains(extension, Qt::CaseInsensitive);
    }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    void setClipboardPicture(const QImage &image, const QByteArray &svg = QByteArray()) override
    {
        clipboardPicture = image;
        clipboardSvg = svg;
    }
    void beep() override { ++beeps; }
    void balloonHint(QWidget *control, const QString &title, const QString &text,
                     const QPoint &at = QPoint(-1, -1)) override;

    // Texts of all messages shown, in order.
    QStringList texts() const;

private:
    bool m_echo;
};

} // namespace platform
