#pragma once

// TBitmap, TPicture, TImage's canvas, TCanvas with its TPen and TBrush, and TImageList.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace script
{

class ScriptHost;

QStringList registerPictures(ScriptHost &host);

// What a canvas draws on: paint runs one operation with a painter on the surface (false when
// there is none to draw on); image gives what the surface shows, for reading pixels.
struct CanvasSurface {
    std::function<bool(const std::function<void(QPainter &)> &)> paint;
    std::function<QImage()> image;
    // The error when there is nothing to draw on.
    QString refusal = QStringLiteral("Canvas does not allow drawing");
};

// A TCanvas on a surface, owned by parent (a bitmap, an image control, a printer).
QObject *NewCanvas(QObject *parent, CanvasSurface surface);

// The picture at index of a TImageList; null when there is none.
QImage ImageListPicture(QObject *imageList, int index);

// A graphic kept by another library file (an animation, say) that pictures, canvases and
// bitmaps take as its still image.
class StillGraphic
{
public:
    virtual ~StillGraphic() = default;
    virtual QImage stillImage() const = 0;
};

// The picture a TGraphic holds (a bitmap, a picture's bitmap, a still graphic's image); null
// for other objects.
QImage GraphicImage(QObject *graphic);

// A new TBitmap holding image, with no owner: the caller hands it to the script or deletes it.
QObject *NewBitmap(const QImage &image);

} // namespace script
