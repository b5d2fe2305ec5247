// Pictures, canvases, image lists, UTF-8 text files, the open dialog's files, menu items and
// Application's help, each driven by a script.

#include "PacksHost.h"

#include "controls/dbImage.h"
#include "script/HostPictures.h"

#include <QImage>
#include <QRegularExpression>

using packstest::PacksHost;

TEST(ScriptPictures, CanvasDrawsOnBitmapsThatAreSavedByExtension)
{
    // Every test builds its own PacksHost, so each script runs in a fresh temporary project; the
    // assertion message prints what the error display showed if the script did not start.
    PacksHost p("pictures.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    // Colours read back as the platform writes them: blue in the high byte.
    EXPECT_EQ(p.call("DrawBitmap", {p.dir.path()}),
              "40x20 FF0000 0000FF 00FF00 FFFFFF -1 empty 40 00FFFF 00FFFF refused");
    // The script wrote drawn.png and copy.bmp into the folder passed to DrawBitmap, so reading
    // them back through QImage checks the saved files rather than the script's own view of its
    // colours.
    const QImage png(p.dir.filePath("drawn.png"));
    ASSERT_EQ(png.size(), QSize(40, 20));
    EXPECT_EQ(png.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(png.pixelColor(30, 10), QColor(255, 0, 0));
    const QImage bmp(p.dir.filePath("copy.bmp"), "BMP");
    EXPECT_EQ(bmp.size(), QSize(40, 20));
    // (39, 19) is the bottom-right pixel of the 40x20 picture.
    EXPECT_EQ(bmp.pixelColor(39, 19), QColor(0, 255, 0));
}

TEST(ScriptPictures, ImageControlCanvasChangesItsPicture)
{
    PacksHost p("pictures.pas");
    ASSERT_TRUE(p.ran);
    // A real image control reaches the script as a QObject pointer, and its picture is read
    // afterwards to show that drawing on its canvas changed it.
    controls::TdbImage image;
    image.resize(30, 30);
    EXPECT_EQ(p.call("DrawOnImage", {QVariant::fromValue<QObject *>(&image)}), "0000FF FFFFFF");
    EXPECT_EQ(image.picture().pixelColor(5, 5), QColor(255, 0, 0));
}

TEST(ScriptPictures, ImageListKeepsThePngAlphaChannel)
{
    PacksHost p("pictures.pas");
    ASSERT_TRUE(p.ran);
    // Half-transparent ARGB32: an image list that dropped alpha would read back 255 instead of
    // 128.
    QImage png(4, 4, QImage::Format_ARGB32);
    png.fill(QColor(10, 20, 30, 128));
    ASSERT_TRUE(png.save(p.dir.filePath("icon.png")));
    // The second file holds text, so adding it fails and the expected error names its full path.
    testsupport::writeFile(p.dir.path(), "bad.png", "not a picture");
    EXPECT_EQ(p.call("AddPngs", {p.dir.filePath("icon.png"), p.dir.filePath("bad.png")}),
              QString("01 2 Cannot load the PNG file \"%1\"").arg(p.dir.filePath("bad.png")));
    QVariantList none;
    QVariant list;
    // TheImages hands back the script's image list, and ImageListPicture reads its picture at
    // index 1 from the host side.
    ASSERT_TRUE(p.host->call("TheImages", none, &list));
    const QImage kept = script::ImageListPicture(list.value<QObject *>(), 1);
    ASSERT_EQ(kept.format(), QImage::Format_ARGB32);
    EXPECT_EQ(kept.pixelColor(1, 1).alpha(), 128);
}

TEST(ScriptDesktop, StringsFilesAreUtf8)
{
    PacksHost p("desktop.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    // The file begins with a UTF-8 byte order mark and mixes CRLF and LF endings, yet the script
    // sees two lines without the mark.
    testsupport::writeFile(p.dir.path(), "given.txt", "\xEF\xBB\xBFÄpfel\r\nκόσμε\n");
    EXPECT_EQ(p.call("LinesInUtf8", {p.dir.path()}), "2 Äpfel κόσμε");
    // Splitting on an optional carriage return accepts either line ending in the file the script
    // wrote.
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(p.dir.filePath("lines.txt")))
                  .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts),
              (QStringList{"Zoë", "Иван"}));
}

TEST(ScriptDesktop, OpenDialogFilesMenuClicksAndHelp)
{
    PacksHost p("desktop.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    p.ui.fileAnswers << p.dir.filePath("chosen.csv");
    EXPECT_EQ(p.call("OpenDialogFiles"), "0 1 chosen.csv");
    EXPECT_EQ(p.call("MenuClicks"), "Open;Open;menu");

    testsupport::writeFile(p.dir.path(), "help.chm", "ITSF");
    // Help gets a bare file name, while the four recorded openings carry its path inside the
    // project folder.
    EXPECT_EQ(p.call("Help", {"help.chm"}), "500 100 9000 False 0 help.chm True 111 False");
    EXPECT_EQ(p.ui.openedFiles, QStringList(4, p.dir.filePath("help.chm")));
}
