#include "controls/PictureView.h"

#include <QPainter>

namespace controls
{

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    if (property("AutoSize").toBool() && !picture.isNull())
        resize(picture.size());
    update();
}

QRect PictureView::pictureTarget(const QRect &area) const
{
    const QSize own = m_picture.size();
    QSize size = own;
    const bool larger = own.width() > area.width() || own.height() > area.height();
    if (Stretch || (Proportional && larger))
        size = Proportional ? own.scaled(area.size(), Qt::KeepAspectRatio) : area.size();
    QRect target(area.topLeft(), size);
    if (Center)
        target.moveCenter(area.center());
    return target;
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureTarget(rect()), m_picture);
}

} // namespace controls
