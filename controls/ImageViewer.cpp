/*
 * Shows one picture in a black dialog that is reused across calls. ShowInImageViewer finds a
 * viewer among the top-level windows, or makes one, and ShowImageViewer either sizes the viewer to
 * the picture or maximises it with the picture stretched. A double click on the picture, or
 * letting go of Escape, closes the viewer, and closing drops the picture it held.
 */
#include "controls/ImageViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace controls
{

ImageViewer::ImageViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrvaneImageViewer"));
    setWindowTitle(QStringLiteral("Image Viewer"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    m_picture = new PictureView(this);
    m_picture->Center = true;
    m_picture->Proportional = true;
    m_picture->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture);
    resize(664, 481);
}

void ImageViewer::ShowImageViewer(const QImage &picture)
{
    m_picture->setPicture(picture);
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // A picture fits when each side, less 20 pixels, is within the screen's free area. For
    // example, 1040 x 700 fits a 1024 x 768 area, because 1020 <= 1024 and 680 <= 768.
    const bool fits =
        picture.width() - 20 <= available.width() && picture.height() - 20 <= available.height();
    m_picture->Stretch = !fits;
    if (fits) {
        // A viewer reused after showing a large picture would otherwise stay maximised, and the
        // resize below would not show.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        resize(picture.size());
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
        show();
    } else {
        showMaximized();
    }
    raise();
}

void ImageViewer::keyPressEvent(QKeyEvent *event)
{
    // Escape closes when the key comes up, so that its press cannot reach another window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ImageViewer::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool ImageViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonDblClick) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ImageViewer::closeEvent(QCloseEvent *event)
{
    // The viewer keeps no copy of a picture it no longer shows.
    m_picture->setPicture(QImage());
    QDialog::closeEvent(event);
}

ImageViewer *ShowInImageViewer(QWidget *from, const QImage &picture)
{
    ImageViewer *viewer = nullptr;
    // Only the first viewer found among the top-level windows is reused, so repeated calls show
    // their pictures in that one window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if ((viewer = qobject_cast<ImageViewer *>(w)))
            break;
    if (!viewer)
        viewer = new ImageViewer(from ? from->window() : nullptr);
    viewer->ShowImageViewer(picture);
    return viewer;
}

} // namespace controls
