// Pictures come from graphics.dll, from image columns and from files the user picks: the
// bytes are classified by their signature and decoded as the program does it (the format
// a packed picture's name gives, or whatever the bytes look like). A damaged picture must
// fail to load, never crash. The same bytes, as text, go through the property parsers.
#include "project/Parsers.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const char *decoderOf(int signature)
{
    switch (signature) {
    case 0:
        return "BMP";
    case 6:
        return "JPEG";
    case 7:
        return "GIF";
    case 10:
        return "PNG";
    default:
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QGuiApplication *app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_picture_load";
        static char *argv[] = {name, nullptr};
        // A few header bytes may promise a picture of any size: keep what one input may
        // allocate small, as a damaged file must not take the machine's memory.
        QImageReader::setAllocationLimit(32);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const auto *chars = reinterpret_cast<const char *>(data);
    const int signature = project::DetectFileSignature(chars, qint64(size));
    check(signature >= 0 && signature <= 12);
    const QByteArray bytes(chars, qsizetype(size));
    QImage picture;
    if (const char *decoder = decoderOf(signature))
        picture.loadFromData(bytes, decoder);
    else
        picture.loadFromData(bytes);
    if (!picture.isNull())
        check(picture.width() > 0 && picture.height() > 0);

    const QString text = QString::fromUtf8(bytes.left(256));
    (void)project::StrToSetValue(project::GridOptionNames(), text);
    (void)project::StrToSetValue(project::BorderIconNames(), text);
    (void)project::StrToCursor(text);
    (void)project::StrToBevelCut(text, signature & 1, signature & 2);
    bool ok = false;
    const int colour = text.toInt(&ok);
    if (ok)
        (void)project::ColorFromInteger(colour);
    return 0;
}
