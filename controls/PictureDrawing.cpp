/*
 * Works out where a picture lands inside an area, then draws it there with smooth scaling.
 */
#include "PictureDrawing.h"

#include <QPainter>

namespace controls {

QRect PictureTarget(const QSize &picture, const QRect &area, bool stretch, bool proportional,
                    bool center)
{
    QSize size = picture;
    const bool larger = size.width() > area.width() || size.height() > area.height();
    // Proportional on its own only shrinks a picture larger than the area, while stretch scales it
    // either way. Without proportions kept, the picture takes the area's full size.
    if (stretch || (proportional && larger))
        size = proportional ? picture.scaled(area.size(), Qt::KeepAspectRatio) : area.size();
    QRect target(area.topLeft(), size);
    if (center)
        target.moveCenter(area.center());
    return target;
}

void DrawPicture(QPainter &painter, const QImage &picture, const QRect &area, bool stretch,
                 bool proportional, bool center)
{
    if (picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureTarget(picture.size(), area, stretch, proportional, center), picture);
}

} // namespace controls
