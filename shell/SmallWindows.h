#pragma once

#include <QDialog>

class QLabel;

namespace shell {

// Shows one picture at its natural size, scrolled when larger than the screen.
class TfrmOrvaneImageViewer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrvaneImageViewer(QWidget *parent = nullptr);
    void showPicture(const QPixmap &picture);

private:
    QLabel *m_picture;
};

class TfrmOrvaneAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrvaneAbout(QWidget *parent = nullptr);
};

} // namespace shell
