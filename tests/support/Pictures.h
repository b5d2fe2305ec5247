#pragma once

// A small picture made in memory, for tests that give a control a photo or a logo.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace testsupport
{

inline QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace testsupport
