#include "shell/SmallWindows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

TfrmOrvaneImageViewer::TfrmOrvaneImageViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrvaneImageViewer"));
    auto *scroll = new QScrollArea(this);
    m_picture = new QLabel;
    scroll->setWidget(m_picture);
    scroll->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void TfrmOrvaneImageViewer::showPicture(const QPixmap &picture)
{
    m_picture->setPixmap(picture);
    resize(picture.size().boundedTo(QSize(1200, 900)) + QSize(4, 4));
}

TfrmOrvaneAbout::TfrmOrvaneAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrvaneAbout"));
    setWindowTitle(QStringLiteral("About"));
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
