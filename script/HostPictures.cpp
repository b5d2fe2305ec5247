// Pictures for scripts: bitmaps and pictures held in memory, the canvas that draws on them,
// on an image control or on a printed page, and image lists filled from PNG files.

#include "HostPictures.h"

#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "controls/PictureView.h"
#include "project/Parsers.h"

#include <pascal/engine.h>

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace script
{

namespace
{

using pascal::Call;

// Packs red into the low byte, then green and blue; alpha is dropped. Red 255, green 128, blue 0
// gives 255 + 128 * 256 = 33023.
int colorValue(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor colorOf(qint64 value)
{
    // A value ColorFromInteger cannot read becomes black, so every pen and brush colour stays
    // valid.
    const QColor c = project::ColorFromInteger(int(value));
    return c.isValid() ? c : QColor(Qt::black);
}

class BitmapObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Null until SetSize or LoadFromFile gives it pixels; canvases refuse to draw on a null image.
    QImage image;
};

class PictureObject : public QObject
{
    Q_OBJECT
public:
    // The picture owns exactly one bitmap as its child, and the Bitmap property hands out that
    // same object rather than a copy.
    PictureObject() : bitmap(new BitmapObject(this)) {}
    BitmapObject *bitmap;
};

class ImageListObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<QImage> images;
    // Stored and returned as set; nothing here applies it to the images.
    qint64 colorDepth = 0;
};

class PenObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QColor color = Qt::black;
    int width = 1;
};

class BrushObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QColor color = Qt::white;
    // The brush does not own the bitmap; when it is deleted the pointer becomes null and drawing
    // falls back to the solid colour.
    QPointer<BitmapObject> bitmap;
};

} // namespace

class CanvasObject : public QObject
{
    Q_OBJECT
public:
    explicit CanvasObject(QObject *parent, CanvasSurface surface)
        : QObject(parent), surface(std::move(surface)), pen(new PenObject(this)),
          brush(new BrushObject(this))
    {
    }
    CanvasSurface surface;
    // Pen and brush are children of the canvas, so the same objects persist with it across every
    // drawing call.
    PenObject *pen;
    BrushObject *brush;
    // The current point for MoveTo and LineTo, starting at (0, 0).
    QPoint position;

    // One drawing operation with the canvas's pen and brush.
    void draw(Call &c, const std::function<void(QPainter &)> &operation)
    {
        // A surface with no paint function counts the same as one that declines, and both raise
        // surface.refusal as EInvalidOperation.
        const bool drawn = surface.paint && surface.paint([&](QPainter &p) {
            p.setPen(QPen(pen->color, pen->width));
            // A brush bitmap that has been deleted or has no pixels gives way to the solid brush
            // colour.
            if (brush->bitmap && !brush->bitmap->image.isNull())
                p.setBrush(QBrush(brush->bitmap->image));
            else
                p.setBrush(brush->color);
            operation(p);
        });
        if (!drawn)
            c.raise(surface.refusal, QStringLiteral("EInvalidOperation"));
    }
};

QObject *NewCanvas(QObject *parent, CanvasSurface surface)
{
    // Lets other library files wrap their own surfaces, as the printer does, in a script TCanvas.
    return new CanvasObject(parent, std::move(surface));
}

namespace
{

BitmapObject *bitmapSelf(Call &c)
{
    return selfAs<BitmapObject>(c, "a bitmap");
}
CanvasObject *canvasSelf(Call &c)
{
    return selfAs<CanvasObject>(c, "a canvas");
}

// The picture a TGraphic argument holds: a bitmap, a picture's bitmap, or the still of a graphic
// of another kind; none for objects that are no graphic.
std::optional<QImage> imageOf(QObject *graphic)
{
    // Bitmaps are checked before pictures and still graphics; StillGraphic is no QObject, so it
    // needs dynamic_cast rather than qobject_cast.
    if (auto *b = qobject_cast<BitmapObject *>(graphic))
        return b->image;
    if (auto *p = qobject_cast<PictureObject *>(graphic))
        return p->bitmap->image;
    if (auto *still = dynamic_cast<const StillGraphic *>(graphic))
        return still->stillImage();
    return std::nullopt;
}

void loadImage(Call &c, QImage &into)
{
    const QString file = c.stringArg(0);
    QImage loaded;
    // A file that cannot be read raises EFOpenError.
    if (!loaded.load(file))
        c.raise(QStringLiteral("Cannot load the picture \"%1\"").arg(file),
                QStringLiteral("EFOpenError"));
    // Every loaded picture is kept as 32-bit ARGB, the same format SetSize and NewBitmap produce.
    into = loaded.convertToFormat(QImage::Format_ARGB32);
}

// The file's extension picks the format (a bitmap without one is written as BMP).
void saveImage(Call &c, const QImage &image)
{
    const QString file = c.stringArg(0);
    const QString suffix = QFileInfo(file).suffix();
    // The suffix names the format in upper case: "pic.png" is written as PNG and "pic" as BMP.
    const QByteArray format = suffix.isEmpty() ? QByteArray("BMP") : suffix.toLatin1().toUpper();
    // An image with no pixels raises EFCreateError.
    if (image.isNull())
        c.raise(QStringLiteral("Cannot create file \"%1\"").arg(file),
                QStringLiteral("EFCreateError"));
    writeScriptFile(c, file, [&](QIODevice &out) { return image.save(&out, format.constData()); });
}

CanvasObject *bitmapCanvas(BitmapObject *b)
{
    // One canvas per bitmap: it is found again as the bitmap's child, so pen, brush and position
    // persist between Canvas reads.
    if (auto *canvas = b->findChild<CanvasObject *>(QString(), Qt::FindDirectChildrenOnly))
        return canvas;
    QPointer<BitmapObject> target(b);
    CanvasSurface surface;
    surface.paint = [target](const std::function<void(QPainter &)> &op) {
        // Drawing on a bitmap without a size is refused, so scripts must call SetSize or
        // LoadFromFile first.
        if (!target || target->image.isNull())
            return false;
        QPainter p(&target->image);
        op(p);
        return true;
    };
    // Reads the bitmap's current image on each call, so Pixels sees the latest drawing.
    surface.image = [target] { return target ? target->image : QImage(); };
    return new CanvasObject(b, std::move(surface));
}

// An image control draws on its picture, which starts as a white page of its size.
CanvasObject *viewCanvas(controls::PictureView *view)
{
    if (auto *canvas = view->findChild<CanvasObject *>(QString(), Qt::FindDirectChildrenOnly))
        return canvas;
    QPointer<controls::PictureView> target(view);
    CanvasSurface surface;
    surface.paint = [target](const std::function<void(QPainter &)> &op) {
        if (!target)
            return false;
        // Works on a copy of the control's picture and hands it back with setPicture after each
        // operation, so the control is given the new picture every time.
        QImage image = target->picture();
        if (image.isNull()) {
            // A zero-sized control still gets a 1 x 1 page, since expandedTo raises each side to
            // at least 1.
            image = QImage(target->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
            image.fill(Qt::white);
        } else {
            image = image.convertToFormat(QImage::Format_ARGB32);
        }
        {
            QPainter p(&image);
            op(p);
        }
        target->setPicture(image);
        return true;
    };
    surface.image = [target] { return target ? target->picture() : QImage(); };
    return new CanvasObject(view, std::move(surface));
}

std::vector<MemberHandler> canvasMembers()
{
    const auto rect = [](Call &c) {
        // Script rectangles exclude their right and bottom edges while QRect corners are
        // inclusive: 10, 10, 20, 20 becomes (10, 10) to (19, 19), a 10 x 10 box.
        return QRect(QPoint(int(c.intArg(0)), int(c.intArg(1))),
                     QPoint(int(c.intArg(2)) - 1, int(c.intArg(3)) - 1));
    };
    return {
        {"TextOut",
         [](Call &c) {
             const QString text = c.stringArg(2);
             const QPoint at(int(c.intArg(0)), int(c.intArg(1)));
             canvasSelf(c)->draw(c, [&](QPainter &p) {
                 // The text's box is filled with the brush first, so text sits on the brush
                 // colour, sized by the painter's current font.
                 const QRect box = p.fontMetrics().boundingRect(text);
                 p.fillRect(QRect(at, box.size()), p.brush());
                 p.drawText(QRect(at, box.size()), Qt::AlignLeft | Qt::AlignTop, text);
             });
         }},
        {"Rectangle",
         [rect](Call &c) { canvasSelf(c)->draw(c, [&](QPainter &p) { p.drawRect(rect(c)); }); }},
        {"Ellipse",
         [rect](Call &c) { canvasSelf(c)->draw(c, [&](QPainter &p) { p.drawEllipse(rect(c)); }); }},
        {"MoveTo",
         [](Call &c) { canvasSelf(c)->position = QPoint(int(c.intArg(0)), int(c.intArg(1))); }},
        {"LineTo",
         [](Call &c) {
             CanvasObject *canvas = canvasSelf(c);
             const QPoint to(int(c.intArg(0)), int(c.intArg(1)));
             canvas->draw(c, [&](QPainter &p) { p.drawLine(canvas->position, to); });
             // The current point moves to the line's end, so successive LineTo calls draw a
             // connected path.
             canvas->position = to;
         }},
        {"Draw",
         [](Call &c) {
             // The graphic is the third argument; anything imageOf cannot read raises an error.
             const std::optional<QImage> image = imageOf(c.objectArg(2));
             if (!image)
                 c.raise(QStringLiteral("Draw needs a bitmap or a picture"));
             const QPoint at(int(c.intArg(0)), int(c.intArg(1)));
             canvasSelf(c)->draw(c, [&](QPainter &p) { p.drawImage(at, *image); });
         }},
        {"TextWidth",
         [](Call &c) { c.setIntResult(QFontMetrics(QFont()).horizontalAdvance(c.stringArg(0))); }},
        {"TextHeight", [](Call &c) { c.setIntResult(QFontMetrics(QFont()).height()); }},
        {"Brush", [](Call &c) { c.setObjectResult(canvasSelf(c)->brush, "TBrush"); }},
        {"Pen", [](Call &c) { c.setObjectResult(canvasSelf(c)->pen, "TPen"); }},
        {"Pixels",
         [](Call &c) {
             CanvasObject *canvas = canvasSelf(c);
             // A surface without an image function reads as empty, so every pixel then reads as
             // -1.
             const QImage image = canvas->surface.image ? canvas->surface.image() : QImage();
             const QPoint at(int(c.intArg(0)), int(c.intArg(1)));
             // Outside the picture the platform answers "no colour" (-1).
             c.setIntResult(image.valid(at) ? colorValue(image.pixelColor(at)) : -1);
         },
         [](Call &c) {
             const QPoint at(int(c.intArg(0)), int(c.intArg(1)));
             // Fills one pixel with the given colour directly, ignoring pen and brush.
             const QColor color = colorOf(c.intArg(2));
             canvasSelf(c)->draw(c,
                                 [&](QPainter &p) { p.fillRect(QRect(at, QSize(1, 1)), color); });
         }},
    };
}

} // namespace

QStringList registerPictures(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    errors << registerClassMembers(
        e, "TBitmap",
        std::vector<MemberHandler>{
            {"Create", [](Call &c) { c.setCreated(new BitmapObject); }},
            {"SetSize",
             [](Call &c) {
                 BitmapObject *b = bitmapSelf(c);
                 const QSize size(int(c.intArg(0)), int(c.intArg(1)));
                 // Each side must lie between 0 and 32768, otherwise EInvalidGraphic is raised.
                 if (size.width() < 0 || size.height() < 0 || size.width() > 32768 ||
                     size.height() > 32768)
                     c.raise(QStringLiteral("Invalid bitmap size %1 x %2")
                                 .arg(size.width())
                                 .arg(size.height()),
                             QStringLiteral("EInvalidGraphic"));
                 QImage image(size, QImage::Format_ARGB32);
                 image.fill(Qt::white);
                 // Resizing keeps the old pixels at the top left and pads with white: 100 x 50
                 // grown to 200 x 50 leaves the right half white, and shrinking crops.
                 QPainter(&image).drawImage(0, 0, b->image);
                 b->image = image;
             }},
            {"LoadFromFile", [](Call &c) { loadImage(c, bitmapSelf(c)->image); }},
            {"SaveToFile", [](Call &c) { saveImage(c, bitmapSelf(c)->image); }},
            {"Width", [](Call &c) { c.setIntResult(bitmapSelf(c)->image.width()); }},
            {"Height", [](Call &c) { c.setIntResult(bitmapSelf(c)->image.height()); }},
            {"Canvas", [](Call &c) { c.setObjectResult(bitmapCanvas(bitmapSelf(c)), "TCanvas"); }},
        },
        &BitmapObject::staticMetaObject);

    const auto pictureSelf = [](Call &c) { return selfAs<PictureObject>(c, "a picture"); };
    const auto takeGraphic = [pictureSelf](Call &c) {
        QObject *source = c.objectArg(0);
        const std::optional<QImage> image = imageOf(source);
        // A nil source empties the picture, while an object that is no graphic raises
        // EConvertError.
        if (source && !image)
            c.raise(QStringLiteral("Cannot assign this graphic to a picture"),
                    QStringLiteral("EConvertError"));
        // QImage shares data only until either side is changed, so later drawing on the source
        // bitmap does not alter the picture.
        pictureSelf(c)->bitmap->image = image ? *image : QImage();
    };
    errors << registerClassMembers(
        e, "TPicture",
        std::vector<MemberHandler>{
            {"Create", [](Call &c) { c.setCreated(new PictureObject); }},
            {"LoadFromFile",
             [pictureSelf](Call &c) { loadImage(c, pictureSelf(c)->bitmap->image); }},
            {"SaveToFile", [pictureSelf](Call &c) { saveImage(c, pictureSelf(c)->bitmap->image); }},
            {"Bitmap",
             [pictureSelf](Call &c) { c.setObjectResult(pictureSelf(c)->bitmap, "TBitmap"); },
             takeGraphic},
            {"Graphic",
             [pictureSelf](Call &c) {
                 PictureObject *p = pictureSelf(c);
                 // Graphic reads as nil while the picture holds no image.
                 c.setObjectResult(p->bitmap->image.isNull() ? nullptr : p->bitmap, "TBitmap");
             },
             takeGraphic},
        },
        &PictureObject::staticMetaObject);

    errors << registerClassMembers(e, "TCanvas", canvasMembers(), &CanvasObject::staticMetaObject);
    const auto penSelf = [](Call &c) { return selfAs<PenObject>(c, "a pen"); };
    errors << registerClassMembers(
        e, "TPen",
        std::vector<MemberHandler>{
            {"Color", [penSelf](Call &c) { c.setIntResult(colorValue(penSelf(c)->color)); },
             [penSelf](Call &c) { penSelf(c)->color = colorOf(c.intArg(0)); }},
            {"Width", [penSelf](Call &c) { c.setIntResult(penSelf(c)->width); },
             [penSelf](Call &c) { penSelf(c)->width = std::max<int>(0, int(c.intArg(0))); }},
        },
        &PenObject::staticMetaObject);
    const auto brushSelf = [](Call &c) { return selfAs<BrushObject>(c, "a brush"); };
    errors << registerClassMembers(
        e, "TBrush",
        std::vector<MemberHandler>{
            {"Color", [brushSelf](Call &c) { c.setIntResult(colorValue(brushSelf(c)->color)); },
             [brushSelf](Call &c) { brushSelf(c)->color = colorOf(c.intArg(0)); }},
            {"Bitmap",
             [brushSelf](Call &c) { c.setObjectResult(brushSelf(c)->bitmap.data(), "TBitmap"); },
             [brushSelf](Call &c) {
                 QObject *source = c.objectArg(0);
                 auto *b = qobject_cast<BitmapObject *>(source);
                 // A nil argument clears the brush bitmap, while any object that is not a TBitmap
                 // raises.
                 if (source && !b)
                     c.raise(QStringLiteral("A brush's bitmap must be a TBitmap"));
                 brushSelf(c)->bitmap = b;
             }},
        },
        &BrushObject::staticMetaObject);

    errors << registerClassMembers(
        e, "TImage",
        std::vector<MemberHandler>{{"Canvas", [](Call &c) {
                                        auto *view =
                                            qobject_cast<controls::PictureView *>(c.self());
                                        if (!view)
                                            c.raise(QStringLiteral("The object is not an image"));
                                        c.setObjectResult(viewCanvas(view), "TCanvas");
                                    }}});

    const auto listSelf = [](Call &c) { return selfAs<ImageListObject>(c, "an image list"); };
    errors << registerClassMembers(
        e, "TImageList",
        std::vector<MemberHandler>{
            {"Create",
             [](Call &c) {
                 QObject *owner = c.objectArg(0);
                 // An image list with an owner becomes the owner's child; the second argument of
                 // setCreated is true only when no owner was passed.
                 c.setCreated(new ImageListObject(owner), owner == nullptr);
             }},
            // The PNG's alpha channel stays: every image is kept as 32-bit colour with alpha.
            {"AddPng",
             [listSelf](Call &c) {
                 ImageListObject *list = listSelf(c);
                 QImage png;
                 // The file is read as PNG whatever its extension is.
                 if (!png.load(c.stringArg(0), "PNG"))
                     c.raise(QStringLiteral("Cannot load the PNG file \"%1\"").arg(c.stringArg(0)),
                             QStringLiteral("EFOpenError"));
                 list->images << png.convertToFormat(QImage::Format_ARGB32);
                 // Returns the new image's index, so the first image added is 0.
                 c.setIntResult(list->images.size() - 1);
             }},
            {"ColorDepth", [listSelf](Call &c) { c.setIntResult(listSelf(c)->colorDepth); },
             [listSelf](Call &c) { listSelf(c)->colorDepth = c.intArg(0); }},
            {"Count", [listSelf](Call &c) { c.setIntResult(listSelf(c)->images.size()); }},
        },
        &ImageListObject::staticMetaObject);
    return errors;
}

QImage ImageListPicture(QObject *imageList, int index)
{
    auto *list = qobject_cast<ImageListObject *>(imageList);
    // QList::value returns a null image for an index out of range, -1 included.
    return list ? list->images.value(index) : QImage();
}

QImage GraphicImage(QObject *graphic)
{
    const std::optional<QImage> image = imageOf(graphic);
    return image ? *image : QImage();
}

QObject *NewBitmap(const QImage &image)
{
    auto *bitmap = new BitmapObject;
    // Converted to ARGB32 like every loaded picture.
    bitmap->image = image.convertToFormat(QImage::Format_ARGB32);
    return bitmap;
}

} // namespace script

#include "HostPictures.moc"
