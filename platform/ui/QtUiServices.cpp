/*
 * Provides the user-interface services with Qt widgets and desktop services: message boxes, text
 * input, file, folder, font and colour choosers, a picture export dialog, the clipboard, opening
 * files with the desktop's handlers, and hints. Message boxes translate between the program's
 * button flags and QMessageBox standard buttons through one table. The same table adds the buttons
 * to a box and maps the pressed button back. Dialogs that change a value in place leave it as it
 * was when the user cancels.
 */
#include "ui/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace platform {

int UiServices::firstButton(int buttons)
{
    // Walks the flags by doubling from Ok up to Ignore and returns the first one set; when no flag
    // is set, Ok.
    for (int b = Ok; b <= Ignore; b <<= 1)
        if (buttons & b)
            return b;
    return Ok;
}

namespace {

struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};
// A flag missing from this table is neither shown nor returned.
constexpr ButtonMap Buttons[] = {
    {Ok, QMessageBox::Ok},       {Cancel, QMessageBox::Cancel}, {Yes, QMessageBox::Yes},
    {No, QMessageBox::No},       {Abort, QMessageBox::Abort},   {Retry, QMessageBox::Retry},
    {Ignore, QMessageBox::Ignore},
};

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    // None, and any value outside the cases, gets no icon.
    return QMessageBox::NoIcon;
}

} // namespace

int QtUiServices::messageBox(QWidget *parent, const QString &text, const QString &caption,
                             MessageIcon icon, int buttons, int defaultButton)
{
    // Zero milliseconds starts no timer, so the box waits for an answer.
    return timedMessageBox(parent, text, caption, icon, buttons, defaultButton, 0);
}

int QtUiServices::timedMessageBox(QWidget *parent, const QString &text, const QString &caption,
                                  MessageIcon icon, int buttons, int defaultButton,
                                  int milliseconds)
{
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    // Set only by the timer; it tells a timed close apart from a button press, because done(0)
    // returns a value that no table entry maps to.
    bool timedOut = false;
    QTimer timer;
    if (milliseconds > 0) {
        timer.setSingleShot(true);
        // The lambda holds box and timedOut by reference; the timer is declared after the box, so
        // it is destroyed first and cannot fire on a box that is gone.
        QObject::connect(&timer, &QTimer::timeout, &box, [&] {
            timedOut = true;
            box.done(0);
        });
        timer.start(milliseconds);
    }
    for (const ButtonMap &m : Buttons)
        if (buttons & m.ours)
            box.addButton(m.qt);
    // Zero means the first flag set in buttons.
    const int def = defaultButton ? defaultButton : firstButton(buttons);
    for (const ButtonMap &m : Buttons)
        if (m.ours == def)
            box.setDefaultButton(m.qt);
    // For standard buttons added this way, exec returns the StandardButton that was pressed.
    const int pressed = box.exec();
    if (timedOut)
        return TimedOut;
    for (const ButtonMap &m : Buttons)
        if (m.qt == pressed)
            return m.ours;
    // Closed by the window's close box: the Cancel or No answer where there is one.
    if (buttons & Cancel)
        return Cancel;
    if (buttons & No)
        return No;
    // When neither Cancel nor No is offered, the default counts as the answer.
    return def;
}

void QtUiServices::showMessage(const QString &text)
{
    // The caption is the application's display name; the parent is the active window, which may be
    // none.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool QtUiServices::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, value, &ok);
    // value is replaced only on OK, so a cancelled prompt keeps what the caller passed.
    if (ok)
        value = text;
    return ok;
}

namespace {

// "Text|*.a;*.b|..." as the toolkit's dialogs take it: "Text (*.a *.b);;...". A description
// that already shows its patterns in parentheses loses them, so that they are not doubled.
QString toolkitFilter(const QString &filter)
{
    // A filter without '|' is taken to be in the toolkit's form already.
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Parts come in pairs and an unpaired last part is ignored: "Pictures
    // (*.png)|*.png;*.jpg|All|*.*" gives "Pictures (*.png *.jpg);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        const qsizetype open = text.lastIndexOf(u'(');
        // open > 0 keeps a description that is only "(...)", so the text is never left empty.
        if (open > 0 && text.endsWith(u')'))
            text = text.left(open).trimmed();
        const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        entries << text + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace

QString QtUiServices::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                   const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, toolkitFilter(filter));
}

QString QtUiServices::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                   const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, toolkitFilter(filter));
}

QString QtUiServices::folderName(QWidget *parent, const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool QtUiServices::chooseFont(QWidget *parent, const QString &caption, QFont &font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent, caption);
    if (ok)
        font = chosen;
    return ok;
}

bool QtUiServices::chooseColor(QWidget *parent, const QString &caption, QColor &color)
{
    const QColor chosen = QColorDialog::getColor(color, parent, caption);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool QtUiServices::pictureExportSettings(QWidget *parent, const QString &caption,
                                         const QString &filter, PictureExportChoice &choice)
{
    QDialog box(parent);
    box.setWindowTitle(caption);
    // The layouts and widgets end up owned by the dialog, which deletes them when it goes out of
    // scope.
    auto *form = new QFormLayout(&box);
    auto *file = new QLineEdit(choice.file);
    auto *browse = new QPushButton(QStringLiteral("..."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(file, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("File:"), fileRow);
    auto *dpi = new QSpinBox;
    // A stored dpi outside 24 to 1200 is clamped by the spin box.
    dpi->setRange(24, 1200);
    dpi->setValue(choice.dpi);
    dpi->setSuffix(QStringLiteral(" dpi"));
    form->addRow(QStringLiteral("Resolution:"), dpi);
    auto *quality = new QSpinBox;
    quality->setRange(1, 100);
    quality->setValue(choice.quality);
    form->addRow(QStringLiteral("JPEG quality:"), quality);
    auto *separate = new QCheckBox(QStringLiteral("A separate file for each page"));
    separate->setChecked(choice.separateFiles);
    form->addRow(separate);
    auto *mono = new QCheckBox(QStringLiteral("Grey scale"));
    mono->setChecked(choice.monochrome);
    form->addRow(mono);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // Browse starts from the current text and replaces it only when a name was chosen.
    QObject::connect(browse, &QPushButton::clicked, &box, [&] {
        const QString name = saveFileName(&box, caption, file->text(), filter);
        if (!name.isEmpty())
            file->setText(name);
    });
    // Cancel or a blank name leaves choice untouched; the name is stored trimmed.
    if (box.exec() != QDialog::Accepted || file->text().trimmed().isEmpty())
        return false;
    choice.file = file->text().trimmed();
    choice.dpi = dpi->value();
    choice.quality = quality->value();
    choice.separateFiles = separate->isChecked();
    choice.monochrome = mono->isChecked();
    return true;
}

bool QtUiServices::canOpenType(const QString &extension)
{
    // The extension is appended to "file", so it must include its dot: ".pdf" gives "file.pdf",
    // and the type is matched by extension only.
    const QString mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension,
                                                         QMimeDatabase::MatchExtension)
                             .name();
    QProcess query;
    // xdg-mime prints the desktop's default application for the type; a failure to start, a run
    // longer than five seconds or a nonzero exit counts as no handler.
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForFinished(5000) || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool QtUiServices::shellOpen(const QString &target)
{
    // An existing path becomes a file URL; any other text goes to QUrl::fromUserInput, which also
    // turns a bare host name into a web address.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target)
                                               : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

QString QtUiServices::clipboardText()
{
    return QApplication::clipboard()->text();
}

void QtUiServices::setClipboardText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

void QtUiServices::setClipboardPicture(const QImage &image, const QByteArray &svg)
{
    // setMimeData gives the clipboard ownership of data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setImageData(image);
    // The SVG is offered as a second format only when one is given.
    if (!svg.isEmpty())
        data->setData(QStringLiteral("image/svg+xml"), svg);
    QApplication::clipboard()->setMimeData(data);
}

void QtUiServices::beep()
{
    QApplication::beep();
}

void QtUiServices::balloonHint(QWidget *control, const QString &title, const QString &text,
                              const QPoint &where)
{
    if (!control)
        return;
    const QString html = QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(),
                                                                 text.toHtmlEscaped());
    // (-1, -1) means no position was given: the hint then appears at the middle of the control's
    // lower edge, in global coordinates.
    const QPoint at = where != QPoint(-1, -1)
                          ? where
                          : control->mapToGlobal(QPoint(control->width() / 2, control->height()));
    // With no title, the plain text is shown and the HTML is unused; the hint disappears after
    // 2000 ms.
    QToolTip::showText(at, title.isEmpty() ? text : html, control, QRect(), 2000);
}

} // namespace platform
