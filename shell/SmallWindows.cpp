/*
 * Builds the About dialog: a label with the program's name and the version the application
 * reports, above a single OK button that accepts and so closes the dialog.
 */
#include "shell/SmallWindows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace shell
{

TfrmOrvaneAbout::TfrmOrvaneAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrvaneAbout"));
    setWindowTitle(QStringLiteral("About"));
    // The version is read from QApplication when the dialog is built, so it shows whatever was set
    // before; with none set, %1 becomes empty.
    auto *text = new QLabel(QStringLiteral("<h3>Orvane</h3><p>Runtime of Quorlin database "
                                           "applications.</p><p>Version %1</p>")
                                .arg(QApplication::applicationVersion()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

} // namespace shell
