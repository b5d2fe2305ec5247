/*
 * Checks how pictures packed into graphics.dll reach TdbImage controls, and what start-up does
 * with a damaged graphics.dll. Pictures are written as files, packed under entry names with
 * script::Archive, then loaded by the main form's LoadPackedPictures. The first test's entry names
 * show which names are matched to a form and control and which are skipped without a message.
 */
#include "Archive.h"
#include "StartupHarness.h"
#include "TestSupport.h"
#include "controls/dbImage.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Gives a 4 by 3 image of one colour encoded in the given format; if encoding fails the array
// stays empty.
QByteArray encoded(const QColor &colour, const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Packs named pictures into graphics.dll in the project folder.
void writeGraphics(StartupHarness &h, const QList<QPair<QString, QByteArray>> &entries)
{
    // Each picture goes to src/<index> in the folder and is archived under its entry name, so
    // names can differ from file names.
    QStringList files, names;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString file = QStringLiteral("src/%1").arg(i);
        h.write(file, entries[i].second);
        files << h.folder() + file;
        names << entries[i].first;
    }
    QString error;
    ASSERT_TRUE(script::Archive().write(h.folder() + "graphics.dll", files, names, &error));
}

} // namespace

TEST(Pictures, PackedPicturesGoToTheirImageControls)
{
    StartupHarness h;
    h.mainForm = std::make_unique<shell::TfrmMainOrvane>(h.rt);
    auto *form1 = new project::TAForm(h.rt);
    form1->setObjectName("Form1");
    h.rt.addForm(form1);
    auto *image1 = new controls::TdbImage(form1->client());
    image1->setObjectName("Image1");
    auto *image2 = new controls::TdbImage(form1->client());
    image2->setObjectName("Image2");
    auto *image3 = new controls::TdbImage(form1->client());
    image3->setObjectName("Image3");

    // Of these entries only the first and the JPEG are expected to load: a three-part name, a tiff
    // extension, a lower-case form name, an unknown control and an empty picture all leave their
    // control unchanged.
    writeGraphics(h, {
                         {"pics.Form1.Image1.PNG", encoded(Qt::red, "PNG")},
                         {"Form1.Image2.png", encoded(Qt::green, "PNG")},    // three parts
                         {"x.Form1.Image2.tiff", encoded(Qt::blue, "PNG")},  // unknown format
                         {"x.form1.Image2.png", encoded(Qt::blue, "PNG")},   // form name case
                         {"x.Form1.Missing.png", encoded(Qt::blue, "PNG")},  // no such control
                         {"a.Form1.Image3.jpeg", encoded(Qt::white, "JPEG")},
                         {"b.Form1.Image3.gif", QByteArray()},               // empty: unreadable
                     });
    h.mainForm->LoadPackedPictures();
    ASSERT_FALSE(image1->picture().isNull());
    EXPECT_EQ(image1->picture().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(image2->picture().isNull());
    ASSERT_FALSE(image3->picture().isNull());
    // JPEG is lossy, so the white image is checked as very light rather than exactly white.
    EXPECT_GT(image3->picture().pixelColor(1, 1).lightness(), 240);
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

TEST(Pictures, DamagedGraphicsFileIsReportedOnceAndStartUpGoesOn)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    // A ten-byte graphics.dll that the archive reader reports as damaged.
    h.write("graphics.dll", QByteArray("\x02\x00\x00\x00\x05\x00\x00\x00" "ab", 10));
    const shell::StartupResult r = h.start();
    EXPECT_TRUE(r.completed);
    ASSERT_EQ(h.ui.messages.size(), 1);
    EXPECT_TRUE(h.ui.messages[0].text.contains("is damaged at byte"))
        << h.ui.messages[0].text.toStdString();
    // The damaged pictures file does not stop the database connection.
    EXPECT_TRUE(h.rt.flags.DbConnected);
}
