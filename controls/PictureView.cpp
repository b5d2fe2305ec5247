/*
 * Maps file suffixes to image format names and decodes image bytes, refusing pictures over a pixel
 * limit before decoding them. It also paints the picture a PictureView holds, placed by the same
 * rules as PictureTarget.
 */
#include "controls/PictureView.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace controls
{

namespace
{
// 100 megapixels: far beyond any photograph a form shows, well below what exhausts memory.
constexpr qint64 MaxPicturePixels = 100'000'000;
} // namespace

const char *PictureFormatOf(const QString &fileName)
{
    // Backslashes become slashes so that a Windows-style path still yields its suffix. An unknown
    // suffix gives null, which makes DecodePicture detect the format itself.
    const QString suffix = QFileInfo(QString(fileName).replace(u'\\', u'/')).suffix().toLower();
    if (suffix == u"bmp")
        return "BMP";
    if (suffix == u"png")
        return "PNG";
    if (suffix == u"gif")
        return "GIF";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "JPEG";
    return nullptr;
}

QImage DecodePicture(const QByteArray &data, const char *format, QString *error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (!format)
        reader.setAutoDetectImageFormat(true);
    // The size comes from the reader before the image is read, so an oversized picture is refused
    // without being decoded; 12000 x 9000 is 108 million pixels and fails. An unknown size skips
    // this check.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPicturePixels) {
        if (error)
            *error = QStringLiteral("The picture is too large to be shown (%1 x %2 pixels).")
                         .arg(size.width())
                         .arg(size.height());
        return QImage();
    }
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    // When the AutoSize property is true, the widget takes the size of a non-null picture.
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
