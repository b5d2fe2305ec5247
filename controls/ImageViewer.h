#pragma once

#include "controls/PictureView.h"

#include <QDialog>
#include <QImage>

namespace controls
{

// The window that shows a record's picture enlarged: at its own size when it fits on the
// screen, otherwise maximised with the picture stretched to the window.
class ImageViewer : public QDialog
{
    Q_OBJECT
public:
    explicit ImageViewer(QWidget *parent = nullptr);

    void ShowImageViewer(const QImage &picture);
    PictureView *pictureControl() const { return m_picture; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PictureView *m_picture;
};

// Shows the picture in the program's image viewer, made beside `from` when there is none.
ImageViewer *ShowInImageViewer(QWidget *from, const QImage &picture);

} // namespace controls
