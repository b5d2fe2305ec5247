#include "dbImage.h"

#include <QPainter>

namespace controls {

TdbImage::TdbImage(QWidget *parent) : QWidget(parent) {}

void TdbImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TdbImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace controls
