#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace controls {

// Where a picture goes in a control's area: at its own size in the corner or centred, or
// stretched, keeping its proportions when asked.
QRect PictureTarget(const QSize &picture, const QRect &area, bool stretch, bool proportional,
                    bool center);
void DrawPicture(QPainter &painter, const QImage &picture, const QRect &area, bool stretch,
                 bool proportional, bool center);

} // namespace controls
