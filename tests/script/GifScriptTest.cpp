// A script writes an animated GIF; the file is read back with giflib (blocks as written) and
// with the toolkit's image reader (frames as a viewer shows them).

#include "PacksHost.h"

#include "script/HostGif.h"

#include <QImageReader>

#include <gif_lib.h>

#include <cstring>

using packstest::PacksHost;

namespace
{

// Holds what giflib reads from a file. That is the logical screen size, each frame's delay from
// its graphics control block, and the loop count together with the frame whose extension blocks
// carry it. A value of -1 in the last two means no looping extension was found.
struct GifFacts {
    int width = 0, height = 0;
    QList<int> delays;
    int loops = -1;
    int loopBlockImage = -1; // the frame whose blocks hold the looping extension
};

// Opens and slurps the whole file. If either step fails, the facts keep their defaults (size 0x0,
// no delays, loops -1), and the expectations in expectAnimation then fail.
GifFacts readFacts(const QString &fileName)
{
    GifFacts facts;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(fileName).constData(), &error);
    if (!gif)
        return facts;
    if (DGifSlurp(gif) == GIF_OK) {
        facts.width = gif->SWidth;
        facts.height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock control{};
            // Each frame must have a graphics control block. A missing one is reported with its
            // frame index, and reading goes on.
            EXPECT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK) << "frame " << i;
            facts.delays << control.DelayTime;
            const SavedImage &image = gif->SavedImages[i];
            // The looping extension is two consecutive blocks: an 11-byte application block named
            // NETSCAPE2.0, then a 3-byte sub-block whose first byte is 1. The condition b + 1 <
            // count keeps that pair inside the array.
            for (int b = 0; b + 1 < image.ExtensionBlockCount; ++b) {
                const ExtensionBlock &app = image.ExtensionBlocks[b];
                const ExtensionBlock &data = image.ExtensionBlocks[b + 1];
                if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                    memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 &&
                    data.Bytes[0] == 1) {
                    // The count is stored little-endian in bytes 1 and 2; bytes 3 and 0 give 3
                    // loops.
                    facts.loops = data.Bytes[1] | (data.Bytes[2] << 8);
                    facts.loopBlockImage = i;
                }
            }
        }
    }
    // Closing frees everything giflib slurped, but facts holds only copied integers.
    DGifCloseFile(gif, &error);
    return facts;
}

// Checks one file through two readers. giflib shows the blocks as written, with delays in
// hundredths of a second. QImageReader shows the decoded frames and the loop count as a viewer
// would use them.
void expectAnimation(const QString &fileName)
{
    const GifFacts facts = readFacts(fileName);
    EXPECT_EQ(facts.width, 24);
    EXPECT_EQ(facts.height, 16);
    EXPECT_EQ(facts.delays, (QList<int>{10, 25, 100}));
    EXPECT_EQ(facts.loops, 3);
    EXPECT_EQ(facts.loopBlockImage, 0);

    QImageReader reader(fileName);
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), 3);
    const QList<QColor> expected{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (const QColor &colour : expected) {
        // Frames come back in order, red, green and then blue at (10,8), each with a white corner.
        const QImage frame = reader.read();
        ASSERT_FALSE(frame.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(frame.size(), QSize(24, 16));
        // Few colours: the palette keeps them exactly.
        EXPECT_EQ(frame.pixelColor(10, 8), colour);
        EXPECT_EQ(frame.pixelColor(0, 0), QColor(255, 255, 255));
    }
}

} // namespace

TEST(ScriptGif, ThreeFramesWithDelaysAndLoopsReadBack)
{
    PacksHost p("gif.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    const QString file = p.dir.filePath("anim.gif");
    EXPECT_EQ(p.call("WriteAnimation", {file}), "frame 50 animated");
    expectAnimation(file);

    // Loading keeps frames, delays and loops: saved again, the file says the same.
    const QString copy = p.dir.filePath("copy.gif");
    // The copy is checked by the same expectAnimation, so loading and saving again must keep all
    // three delays and the loop count of 3.
    EXPECT_EQ(p.call("CopyAnimation", {file, copy}), "copied 24x16 1");
    expectAnimation(copy);
}

TEST(ScriptGif, BadInputIsRefusedWithAClearError)
{
    PacksHost p("gif.pas");
    ASSERT_TRUE(p.ran);
    testsupport::writeFile(p.dir.path(), "fake.gif", "GIF89a but not really");
    // Refusals joins its messages with " | ". The test checks the load error first, the
    // missing-frame error and a nil result in between, and the empty-save error last.
    const QString result = p.call("Refusals", {p.dir.filePath("fake.gif")});
    EXPECT_TRUE(result.startsWith("load: \"" + p.dir.filePath("fake.gif") +
                                  "\" is not a readable GIF picture"))
        << result.toStdString();
    EXPECT_TRUE(result.contains(" | add: A GIF frame needs a bitmap or a picture"))
        << result.toStdString();
    EXPECT_TRUE(result.contains(" | nil")) << result.toStdString();
    EXPECT_TRUE(result.endsWith(" | save: The GIF picture has no frames.")) << result.toStdString();
}

TEST(GifWriter, ManyColoursAreReducedAndTransparencyKept)
{
    // Red and green run from 0 to 252 in steps of 4, and blue is (x+y)*2. That gives 4096
    // different colours, more than a GIF palette holds, so the writer has to reduce them.
    QImage gradient(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixelColor(x, y, QColor(x * 4, y * 4, (x + y) * 2));
    gradient.setPixelColor(5, 5, Qt::transparent);
    QTemporaryDir dir;
    const QString file = dir.filePath("gradient.gif");
    QString error;
    // The animation is a single frame with delay 7 and loops -1, and -1 must come back from
    // ReadGif unchanged.
    ASSERT_TRUE(script::WriteGif(file, {{{gradient, 7}}, -1}, &error)) << error.toStdString();

    script::GifAnimation read;
    ASSERT_TRUE(script::ReadGif(file, &read, &error)) << error.toStdString();
    ASSERT_EQ(read.frames.size(), 1);
    EXPECT_EQ(read.frames[0].delay, 7);
    EXPECT_EQ(read.loops, -1);
    const QImage back = read.frames[0].image;
    EXPECT_EQ(back.pixelColor(5, 5).alpha(), 0);
    int worst = 0;
    qint64 total = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The transparent pixel is left out of the colour comparison, since only its alpha is
            // checked.
            if (x == 5 && y == 5)
                continue;
            const QColor a = gradient.pixelColor(x, y), b = back.pixelColor(x, y);
            const int dr = std::abs(a.red() - b.red()), dg = std::abs(a.green() - b.green()),
                      db = std::abs(a.blue() - b.blue());
            worst = std::max({worst, dr, dg, db});
            total += dr + dg + db;
        }
    // 4096 colours in a palette of 255: close on average, nowhere far off.
    EXPECT_LE(total / (64 * 64 * 3), 12);
    // Both limits are per channel: the average difference is computed with integer division over
    // all 12288 channel values.
    EXPECT_LE(worst, 64);
    EXPECT_EQ(QImageReader(file).read().pixelColor(5, 5).alpha(), 0);
}
