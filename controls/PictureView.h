#pragma once

#include <QImage>
#include <QWidget>

namespace controls
{

// A widget that shows one picture: at its own size in the corner or centred, or stretched,
// keeping its proportions when asked.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr) : QWidget(parent) {}

    const QImage &picture() const { return m_picture; }
    virtual void setPicture(const QImage &picture);

    bool Proportional = false;
    bool Stretch = false;
    bool Transparent = false;
    bool Center = false;

    // Where the picture goes inside `area`.
    QRect pictureTarget(const QRect &area) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace controls
