// Animated GIFs for scripts. giflib writes and reads the blocks; the palette of a frame is
// exact when the frame has few colours (drawn pictures usually do) and comes from giflib's
// median cut otherwise, whose 5-bit colour cube would otherwise turn white into grey.

#include "HostGif.h"

#include "HostPictures.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "store/AtomicFile.h"

#include <pascal/engine.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace script
{

namespace
{

using pascal::Call;

// A GIF colour table holds at most 256 entries; indexFrame keeps index 255, the last one, for
// transparent pixels, so a frame has at most 255 real colours.
constexpr int paletteSize = 256;
// Frames as large as this fill hundreds of megabytes once decoded; a file asking for more is
// refused.
constexpr qint64 maxPixels = 64LL * 1024 * 1024;

// GifErrorString can return null for a code it has no text for, so the message then falls back to
// the bare number.
QString gifError(int code)
{
    const char *text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

// One frame ready for giflib: pixels holds width times height palette indexes row by row, palette
// always has 256 entries with unused ones left at zero, and transparent is 255 or
// NO_TRANSPARENT_COLOR.
struct IndexedFrame {
    std::vector<GifByteType> pixels;
    std::vector<GifColorType> palette = std::vector<GifColorType>(paletteSize);
    int transparent = NO_TRANSPARENT_COLOR;
};

// Alpha below half counts as transparent; a half-transparent pixel with alpha 128 or more is
// written opaque in its own colour.
bool isTransparent(QRgb pixel)
{
    return qAlpha(pixel) < 128;
}

// The frame's pixels as palette indexes. Transparent pixels take the last entry.
bool indexFrame(const QImage &source, IndexedFrame *out)
{
    // Converting first lets every scanline be read as QRgb words, whatever format the caller's
    // image had.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // Zero-filled so that both paths below can write into a buffer of the right size.
    out->pixels.assign(size_t(w) * size_t(h), 0);
    bool anyTransparent = false;
    // Maps each opaque colour to its palette index in the order the colours are first met.
    QHash<QRgb, int> exact;
    bool fits = true;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (isTransparent(row[x])) {
                anyTransparent = true;
                continue;
            }
            // Alpha is forced to 0xFF so that colours differing only in opacity above the
            // threshold share one entry. Once the palette has overflowed, the remaining pixels are
            // not looked up again.
            if (fits && !exact.contains(row[x] | 0xFF000000)) {
                // The 256th distinct colour, as in a photograph, clears fits and sends the frame
                // to the median cut below.
                if (exact.size() >= paletteSize - 1)
                    fits = false;
                else
                    exact.insert(row[x] | 0xFF000000, int(exact.size()));
            }
        }
    }
    // The transparent index is 255 even when the exact palette is much smaller, so its palette
    // entry stays zero.
    const int transparentIndex = paletteSize - 1;
    if (anyTransparent)
        out->transparent = transparentIndex;

    // Exact path: the palette is the set of colours found, and a second pass turns every pixel
    // into its index or into 255.
    if (fits) {
        for (auto it = exact.cbegin(); it != exact.cend(); ++it)
            out->palette[size_t(it.value())] = {GifByteType(qRed(it.key())),
                                                GifByteType(qGreen(it.key())),
                                                GifByteType(qBlue(it.key()))};
        for (int y = 0; y < h; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            GifByteType *to = out->pixels.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                to[x] = isTransparent(row[x]) ? GifByteType(transparentIndex)
                                              : GifByteType(exact.value(row[x] | 0xFF000000));
        }
        return true;
    }

    // giflib's quantizer takes separate red, green and blue planes of the whole frame, in the same
    // row-major order as the index buffer.
    const size_t count = size_t(w) * size_t(h);
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            red[i] = GifByteType(qRed(row[x]));
            green[i] = GifByteType(qGreen(row[x]));
            blue[i] = GifByteType(qBlue(row[x]));
        }
    }
    // One entry is kept back for transparency.
    int colours = paletteSize - 1;
    // colours is both the number asked for and the number giflib gives back; asking for 255 keeps
    // index 255 free. On failure the frame cannot be written.
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, red.data(), green.data(), blue.data(),
                          out->pixels.data(), out->palette.data()) != GIF_OK)
        return false;
    // The quantizer gives every pixel a colour index, so transparent ones are overwritten
    // afterwards with 255.
    if (anyTransparent)
        for (int y = 0; y < h; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (isTransparent(row[x]))
                    out->pixels[size_t(y) * size_t(w) + size_t(x)] = GifByteType(transparentIndex);
        }
    return true;
}

// giflib's output callback: UserData is the QByteArray handed to EGifOpen, and returning length
// reports every byte as written.
int writeToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// The whole file in memory, with at as the next byte to hand to giflib.
struct ReadBuffer {
    QByteArray data;
    qsizetype at = 0;
};

// giflib's input callback; it copies at most what is left, so near the end it returns fewer bytes
// than asked and 0 once all are consumed.
int readFromBuffer(GifFileType *gif, GifByteType *into, int length)
{
    auto *buffer = static_cast<ReadBuffer *>(gif->UserData);
    const qsizetype n = qMin(qsizetype(length), buffer->data.size() - buffer->at);
    if (n <= 0)
        return 0;
    memcpy(into, buffer->data.constData() + buffer->at, size_t(n));
    buffer->at += n;
    return int(n);
}

// Writes every block; the caller closes the file whatever happens.
bool writeBlocks(GifFileType *gif, const GifAnimation &animation, QString *error)
{
    // The logical screen is as wide as the widest frame and as high as the highest; it starts at 1
    // so that empty frames still give a 1 by 1 screen.
    int width = 1, height = 1;
    for (const GifFrame &f : animation.frames) {
        width = qMax(width, f.image.width());
        height = qMax(height, f.image.height());
    }
    // The screen and image sizes are 16-bit fields in the file.
    if (width > 65535 || height > 65535) {
        *error = QStringLiteral("A GIF picture is at most 65535 pixels wide and high.");
        return false;
    }
    // Asks giflib for the 89a version, which the graphic control and application extensions belong
    // to.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8, background index 0 and no global colour table: each frame brings its
    // own local table below.
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_OK)
        return false;
    for (qsizetype i = 0; i < animation.frames.size(); ++i) {
        const GifFrame &frame = animation.frames[i];
        // The looping extension goes once, before the first frame. Its data block is sub-block id
        // 1 followed by the count low byte first, so loops 300 is written as 1, 44, 1.
        if (i == 0 && animation.loops >= 0) {
            const GifByteType loop[3] = {1, GifByteType(animation.loops & 0xFF),
                                         GifByteType((animation.loops >> 8) & 0xFF)};
            if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
                EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
                EGifPutExtensionBlock(gif, 3, loop) != GIF_OK ||
                EGifPutExtensionTrailer(gif) != GIF_OK)
                return false;
        }
        // Each frame gets its own palette, so frames with different colours do not share one
        // reduced table.
        IndexedFrame indexed;
        if (!indexFrame(frame.image, &indexed)) {
            *error = QStringLiteral("The colours of frame %1 could not be reduced.").arg(i);
            return false;
        }
        GraphicsControlBlock control{};
        // Restoring to background clears the frame's area before the next one is drawn, so a
        // smaller next frame does not show remains of this one.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        // Delay in hundredths of a second, clamped into the 16-bit field.
        control.DelayTime = qBound(0, frame.delay, 65535);
        control.TransparentColor = indexed.transparent;
        GifByteType controlBytes[4];
        // EGifGCBToExtension fills controlBytes with the four-byte extension body and returns its
        // length.
        const size_t controlSize = EGifGCBToExtension(&control, controlBytes);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(controlSize), controlBytes) != GIF_OK)
            return false;
        // The map object is freed right after the frame's lines, whether writing them worked or
        // not.
        ColorMapObject *map = GifMakeMapObject(paletteSize, indexed.palette.data());
        if (!map)
            return false;
        const int w = frame.image.width(), h = frame.image.height();
        // Every frame sits at the top left corner and is not interlaced; lines go out top to
        // bottom.
        bool ok = EGifPutImageDesc(gif, 0, 0, w, h, false, map) == GIF_OK;
        // Stops at the first line giflib refuses, leaving ok false.
        for (int y = 0; ok && y < h; ++y)
            ok = EGifPutLine(gif, indexed.pixels.data() + size_t(y) * size_t(w), w) == GIF_OK;
        GifFreeMapObject(map);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// The whole file is built in memory first; the target file is written only after every block and
// the trailer were produced without error.
bool WriteGif(const QString &fileName, const GifAnimation &animation, QString *error)
{
    if (animation.frames.isEmpty()) {
        *error = QStringLiteral("The GIF picture has no frames.");
        return false;
    }
    QByteArray bytes;
    int code = 0;
    GifFileType *gif = EGifOpen(&bytes, writeToBuffer, &code);
    if (!gif) {
        *error = gifError(code);
        return false;
    }
    QString reason;
    const bool written = writeBlocks(gif, animation, &reason);
    // writeBlocks sets a reason only for its own checks; for a giflib failure the error code is
    // read from gif here, before EGifCloseFile frees it.
    if (!written && reason.isEmpty())
        reason = gifError(gif->Error);
    int closeCode = 0;
    // The file is closed on every path after a successful open, since closing writes the trailer
    // and frees gif. A close error is reported only when the blocks themselves were written.
    const bool closed = EGifCloseFile(gif, &closeCode) == GIF_OK;
    if (!written || !closed) {
        *error = written ? gifError(closeCode) : reason;
        return false;
    }
    QString why;
    if (platform::writeFileAtomically(fileName, bytes, &why))
        return true;
    *error = QStringLiteral("Cannot create file \"%1\". %2")
                 .arg(QDir::toNativeSeparators(fileName), why);
    return false;
}

// Reads the whole file, lets giflib decode every frame, then composes them over one canvas so that
// each stored frame is the full picture as it shows at that moment.
bool ReadGif(const QString &fileName, GifAnimation *animation, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open file \"%1\". %2")
                     .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    // The file is read whole and handed to giflib through readFromBuffer.
    ReadBuffer buffer{file.readAll()};
    const QString notGif = QStringLiteral("\"%1\" is not a readable GIF picture")
                               .arg(QDir::toNativeSeparators(fileName));
    int code = 0;
    GifFileType *gif = DGifOpen(&buffer, readFromBuffer, &code);
    if (!gif) {
        *error = notGif + QStringLiteral(": ") + gifError(code);
        return false;
    }
    // Closes the decoder on every return below, including the error ones.
    struct Closer {
        GifFileType *gif;
        ~Closer() { DGifCloseFile(gif, nullptr); }
    } closer{gif};
    // The screen size is checked before DGifSlurp decodes the rasters; the product is taken in 64
    // bits so 65535 by 65535 cannot overflow.
    if (qint64(gif->SWidth) * gif->SHeight > maxPixels || gif->SWidth <= 0 || gif->SHeight <= 0) {
        *error = notGif + QStringLiteral(": its size is out of range.");
        return false;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        *error = notGif + QStringLiteral(": ") + gifError(gif->Error);
        return false;
    }

    GifAnimation result;
    // The canvas starts transparent and carries what each frame leaves over to the next one.
    QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &saved = gif->SavedImages[i];
        const GifImageDesc &desc = saved.ImageDesc;
        // The block is zero-initialised with no transparent colour, so a frame without a graphic
        // control extension gets delay 0, disposal 0 and no transparency.
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        // Looks at each pair of consecutive extension blocks for the looping extension followed by
        // a data block with sub-block id 1; the count is read low byte first, and a later match
        // overwrites an earlier one.
        for (int b = 0; b + 1 < saved.ExtensionBlockCount; ++b) {
            const ExtensionBlock &app = saved.ExtensionBlocks[b];
            const ExtensionBlock &data = saved.ExtensionBlocks[b + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount >= 3 &&
                data.Bytes[0] == 1)
                result.loops = data.Bytes[1] | (data.Bytes[2] << 8);
        }
        // The frame's local colour table wins over the global one; with neither, the frame leaves
        // the canvas as it was.
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        // Kept for DISPOSE_PREVIOUS, which puts the canvas back as it was before this frame.
        const QImage before = canvas;
        // The frame's rectangle clipped to the screen, so raster data outside the canvas is never
        // drawn.
        const QRect area = QRect(desc.Left, desc.Top, desc.Width, desc.Height) & canvas.rect();
        if (map && saved.RasterBits) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(canvas.scanLine(y));
                // RasterBits holds desc.Width indexes per row counted from the frame's own top
                // left corner, hence the offsets by desc.Top and desc.Left.
                const GifByteType *from =
                    saved.RasterBits + size_t(y - desc.Top) * size_t(desc.Width);
                for (int x = area.left(); x <= area.right(); ++x) {
                    const int index = from[x - desc.Left];
                    // Transparent indexes and indexes past the end of the colour table leave the
                    // canvas pixel underneath as it was.
                    if (index == control.TransparentColor || index >= map->ColorCount)
                        continue;
                    const GifColorType &c = map->Colors[index];
                    row[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
        // The frame is captured before disposal is applied; disposal only changes what the next
        // frame is drawn over.
        result.frames << GifFrame{canvas, control.DelayTime};
        // Source composition writes transparent pixels outright instead of blending them over the
        // old ones.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            QPainter p(&canvas);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(area, Qt::transparent);
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    if (result.frames.isEmpty()) {
        *error = notGif + QStringLiteral(": it holds no picture.");
        return false;
    }
    *animation = result;
    return true;
}

namespace
{

// The script's TGIFImage: the frames and loop count that SaveToFile writes and LoadFromFile
// replaces, plus two properties that are only stored and read back.
class GifImageObject : public QObject, public StillGraphic
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Given to a picture or drawn on a canvas, an animation shows its first frame.
    QImage stillImage() const override
    {
        // An empty animation gives a null image.
        return animation.frames.isEmpty() ? QImage() : animation.frames.first().image;
    }
    GifAnimation animation;
    // Kept only so that the script can read back what it set.
    int animationSpeed = 100;
    bool animate = false;
};

// The object Add hands back for a frame. It has no members and is a child of its GIF object, so it
// goes away with it.
class GifFrameObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// The called object as a GifImageObject; the text names what was expected in the script's error.
GifImageObject *gifSelf(Call &c)
{
    return selfAs<GifImageObject>(c, "a GIF image");
}

} // namespace

// Registers TGIFFrame and TGIFImage with the script engine and returns the errors collected from
// both registrations.
QStringList registerGif(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    const LibraryContext *context = &host.context();
    QStringList errors;
    // TGIFFrame exists as a class for scripts but has no members.
    errors << registerClassMembers(e, "TGIFFrame", {}, &GifFrameObject::staticMetaObject);
    errors << registerClassMembers(
        e, "TGIFImage",
        std::vector<MemberHandler>{
            {"Create", [](Call &c) { c.setCreated(new GifImageObject); }},
            {"Add",
             [](Call &c) {
                 // Add takes a bitmap or picture and an optional delay in hundredths of a second,
                 // and returns a new frame object.
                 GifImageObject *gif = gifSelf(c);
                 // GraphicImage gives a null image when the argument holds no picture, which is
                 // refused just below.
                 const QImage image = GraphicImage(c.objectArg(0));
                 if (image.isNull())
                     c.raise(QStringLiteral("A GIF frame needs a bitmap or a picture with a "
                                            "picture in it"),
                             QStringLiteral("EInvalidGraphic"));
                 // Checked here as well as when writing, so that an oversized frame fails at the
                 // call that adds it.
                 if (image.width() > 65535 || image.height() > 65535)
                     c.raise(QStringLiteral("A GIF frame is at most 65535 pixels wide and high"),
                             QStringLiteral("EInvalidGraphic"));
                 // Without a second argument the frame has no delay; a given delay is clamped to
                 // 0..65535.
                 const int delay =
                     c.count() > 1 ? int(std::clamp<qint64>(c.intArg(1), 0, 65535)) : 0;
                 gif->animation.frames << GifFrame{image, delay};
                 // The frame object is parented to the GIF object and is deleted with it or by
                 // LoadFromFile.
                 c.setObjectResult(new GifFrameObject(gif));
             }},
            {"Loops", [](Call &c) { gifSelf(c)->animation.loops = int(c.intArg(0) & 0xFFFF); }},
            {"SaveToFile",
             [context](Call &c) {
                 QString error;
                 // The script's file name goes through the context's localPath before it is
                 // written.
                 if (!WriteGif(context->localPath(c.stringArg(0)), gifSelf(c)->animation, &error))
                     c.raise(error, QStringLiteral("EFCreateError"));
             }},
            {"LoadFromFile",
             [context](Call &c) {
                 GifImageObject *gif = gifSelf(c);
                 QString error;
                 // When reading fails, the earlier frames stay as they were and EInvalidGraphic is
                 // raised.
                 if (!ReadGif(context->localPath(c.stringArg(0)), &gif->animation, &error))
                     c.raise(error, QStringLiteral("EInvalidGraphic"));
                 // Only the direct GifFrameObject children are deleted: the objects that Add
                 // handed out for earlier frames.
                 qDeleteAll(
                     gif->findChildren<GifFrameObject *>(QString(), Qt::FindDirectChildrenOnly));
             }},
            {"AnimationSpeed", [](Call &c) { c.setIntResult(gifSelf(c)->animationSpeed); },
             [](Call &c) { gifSelf(c)->animationSpeed = int(c.intArg(0)); }},
            {"Animate", [](Call &c) { c.setBoolResult(gifSelf(c)->animate); },
             [](Call &c) { gifSelf(c)->animate = c.boolArg(0); }},
        },
        &GifImageObject::staticMetaObject);
    // A registration that fails adds its messages here; the others are still made.
    return errors;
}

} // namespace script

#include "HostGif.moc"
