/*
 * Exercises TdbImageDataBase, the database picture control on a form. The tests cover its hover
 * tool bar for open, save and delete, the ImageViewer a click opens, the refusal of damaged,
 * oversized or unrecognised pictures, and loading from and saving to a project database on SQLite
 * and MariaDB. The fixtures give the runtime a RecordingUiServices, so file dialogs and message
 * boxes are answered from queued answers and recorded for checking. Images are encoded in memory.
 * A hand-built PNG whose chunk checksums are correct tests the size limit.
 */
#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "controls/ImageViewer.h"
#include "controls/dbImage.h"
#include "controls/dbImageDataBase.h"
#include "project/AForm.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

using namespace controls;

namespace
{

// Encodes a solid-colour image of the given size into bytes in the named Qt image format, so tests
// get real picture data without fixture files.
QByteArray encoded(const QSize &size, const char *format, Qt::GlobalColor colour = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Computes, bit by bit, the CRC-32 that PNG chunks carry: the register starts at all ones, each
// byte is folded in low bit first, and the result is inverted. The hand-built chunks need it, so
// that a reader that checks them gets as far as the declared size.
quint32 crc32(const QByteArray &data)
{
    quint32 c = 0xffffffffu;
    for (unsigned char x : data) {
        c ^= x;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A chunk is the big-endian length of the data alone, then the type and the data, then the CRC
// over type plus data.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray check(4, '\0');
    qToBigEndian<quint32>(crc32(body), check.data());
    return out + body + check;
}

// A PNG file whose header declares 20,000 by 20,000 pixels, followed by almost nothing.
QByteArray hugePngHeader()
{
    // The IHDR data is 13 bytes: big-endian width and height, then bit depth and colour type. The
    // last three bytes stay zero.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(20000, header.data());
    qToBigEndian<quint32>(20000, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    // Twenty zero bytes of IDAT are far less than 20,000 by 20,000 RGB pixels need, so only the
    // header's size can be read.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray(20, '\0')) + pngChunk("IEND", {});
}

// Enter and mouse events need their own classes, which carry a position given in target
// coordinates and mapped to global. Any other type, such as Leave, is sent as a plain QEvent.
void send(QWidget *target, QEvent::Type type, const QPoint &at = QPoint(10, 10))
{
    if (type == QEvent::Enter) {
        QEnterEvent enter(at, target->mapToGlobal(at), target->mapToGlobal(at));
        QApplication::sendEvent(target, &enter);
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
               type == QEvent::MouseButtonDblClick) {
        QMouseEvent mouse(type, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &mouse);
    } else {
        QEvent plain(type);
        QApplication::sendEvent(target, &plain);
    }
}

// Viewers are top-level windows, not children of the form, so they are found among the
// application's top-level widgets. The first visible one is returned, or null.
ImageViewer *openViewer()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *viewer = qobject_cast<ImageViewer *>(w); viewer && viewer->isVisible())
            return viewer;
    return nullptr;
}

class Picture : public ::testing::Test
{
protected:
    // The form is shown so that visibility and geometry checks are meaningful. Loading the
    // language defaults fills the rt.Lang texts that tooltips and messages are compared with.
    void SetUp() override
    {
        rt.setUi(&ui);
        rt.Lang.loadDefaults(false);
        form = new project::TAForm(rt);
        form->setObjectName("frmPerson");
        form->resize(400, 300);
        picture = new TdbImageDataBase(form->client());
        picture->setObjectName("imgPhoto");
        picture->setGeometry(20, 20, 200, 150);
        form->show();
    }
    void TearDown() override
    {
        // Viewers are not owned by the form, so they are deleted separately. Deleting the form
        // then removes the picture, its child.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<ImageViewer *>(w))
                delete w;
        delete form;
    }
    QString file(const char *name, const QByteArray &bytes)
    {
        testsupport::writeFile(dir.path(), name, bytes);
        return dir.filePath(name);
    }

    QTemporaryDir dir;
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    project::TAForm *form = nullptr;
    TdbImageDataBase *picture = nullptr;
};

} // namespace

TEST_F(Picture, ToolBarShowsOverThePictureAndHidesAcrossItsBorder)
{
    send(picture, QEvent::Enter);
    QToolBar *bar = picture->toolBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), picture->parentWidget());
    // The bar is parented to the picture's parent, so it lies over the picture rather than inside
    // it. It is centred on the picture (x 20, width 200) and sits one pixel below its top; a bar
    // 80 wide would sit at x 80.
    EXPECT_EQ(bar->x(), 20 + (200 - bar->width()) / 2);
    EXPECT_EQ(bar->y(), 21);
    EXPECT_TRUE(picture->toolButtonOpen()->isEnabled());
    EXPECT_FALSE(picture->toolButtonSave()->isEnabled()); // no picture yet
    EXPECT_FALSE(picture->toolButtonDelete()->isEnabled());
    EXPECT_EQ(picture->toolButtonOpen()->toolTip(), rt.Lang.Open_image_to_save_the_database);
    EXPECT_EQ(picture->toolButtonDelete()->toolTip(), rt.Lang.Delete_Image);

    // Onto the bar: the picture is left well inside its border.
    QCursor::setPos(bar->mapToGlobal(bar->rect().center()));
    send(picture, QEvent::Leave);
    EXPECT_TRUE(bar->isVisible());
    // Off the bar and out across the picture's edge.
    QCursor::setPos(picture->mapToGlobal(QPoint(100, -3)));
    send(bar, QEvent::Leave);
    EXPECT_FALSE(bar->isVisible());
    send(picture, QEvent::Enter);
    QCursor::setPos(picture->mapToGlobal(QPoint(3, 75))); // within 5 pixels of the border
    send(picture, QEvent::Leave);
    EXPECT_FALSE(bar->isVisible());

    // With buttons switched off, Enter no longer shows the bar.
    picture->FShowButtons = false;
    send(picture, QEvent::Enter);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(Picture, OpenSaveAndDeleteThroughTheToolBar)
{
    const QByteArray png = encoded(QSize(40, 30), "PNG");
    const QString source = file("face.png", png);
    picture->FInitialDir = dir.path();
    // The open dialog returns this path. Each dialog is recorded as a leading field (empty here),
    // the initial directory and the filter, joined by bars.
    ui.fileAnswers = {source};
    send(picture, QEvent::Enter);
    picture->toolButtonOpen()->trigger();
    EXPECT_FALSE(picture->isEmpty);
    EXPECT_EQ(picture->picture().size(), QSize(40, 30));
    EXPECT_EQ(picture->FFileName, source);
    EXPECT_TRUE(picture->FImageIsChanged);
    ASSERT_EQ(ui.dialogs.size(), 1);
    EXPECT_EQ(ui.dialogs[0], "|" + dir.path() + "|" + TdbImageDataBase::PictureFilter);
    // Enter again, so that the bar updates which of its buttons are enabled.
    send(picture, QEvent::Enter);
    EXPECT_TRUE(picture->toolButtonSave()->isEnabled());

    const QString copy = dir.filePath("copy.png");
    ui.fileAnswers = {copy};
    picture->toolButtonSave()->trigger();
    EXPECT_EQ(testsupport::readFile(copy), png); // the bytes as they were read
    // The save dialog starts at the loaded file's path, and its filter begins with that file's
    // extension.
    EXPECT_TRUE(ui.dialogs[1].startsWith("|" + dir.filePath("face.png") + "|*.png"));

    // The flag is reset first, so the later check shows that deleting sets it again.
    picture->FImageIsChanged = false;
    ui.answers = {platform::No};
    picture->toolButtonDelete()->trigger();
    EXPECT_FALSE(picture->isEmpty);
    ui.answers = {platform::Yes};
    picture->toolButtonDelete()->trigger();
    EXPECT_TRUE(picture->isEmpty);
    EXPECT_TRUE(picture->FFileName.isEmpty());
    EXPECT_TRUE(picture->FImageIsChanged);
    // Both confirmations are recorded: the one answered No, then the one answered Yes.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].text,
              rt.Lang.Are_you_sure_you_want_to_delete_the_image_from_the_database);
    EXPECT_EQ(ui.messages[1].caption, rt.Lang.Confirm);
    EXPECT_EQ(ui.messages[1].buttons, platform::Yes | platform::No);
}

TEST_F(Picture, ClickEnlargesInTheViewerWhichEscapeCloses)
{
    picture->loadPictureData(encoded(QSize(120, 90), "JPEG"), "me.jpg");
    send(picture, QEvent::MouseButtonPress);
    send(picture, QEvent::MouseButtonRelease);
    ImageViewer *viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Image Viewer");
    EXPECT_FALSE(viewer->isMaximized());
    EXPECT_FALSE(viewer->pictureControl()->Stretch);
    // A picture that fits the screen opens unstretched and at its own size.
    EXPECT_EQ(viewer->size(), QSize(120, 90));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(viewer, &press);
    EXPECT_TRUE(viewer->isVisible()); // closes on the key's release
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(viewer, &release);
    EXPECT_FALSE(viewer->isVisible());
    // Closing the viewer also empties its picture.
    EXPECT_TRUE(viewer->pictureControl()->picture().isNull());

    // Larger than the screen: maximised and stretched; a double click closes.
    const QSize screen = QApplication::primaryScreen()->availableGeometry().size();
    // A picture larger than the available screen area opens maximised and stretched, in the same
    // viewer.
    picture->setPicture(QImage(screen + QSize(200, 200), QImage::Format_RGB32));
    send(picture, QEvent::MouseButtonRelease);
    ASSERT_EQ(openViewer(), viewer);
    EXPECT_TRUE(viewer->isMaximized());
    EXPECT_TRUE(viewer->pictureControl()->Stretch);
    send(viewer->pictureControl(), QEvent::MouseButtonDblClick);
    EXPECT_FALSE(viewer->isVisible());

    // With preview off, a click opens no viewer.
    picture->FEnablePreview = false;
    send(picture, QEvent::MouseButtonRelease);
    EXPECT_EQ(openViewer(), nullptr);
}

TEST_F(Picture, DamagedHugeAndUnknownPicturesLeaveTheControlEmpty)
{
    // Bytes that are no picture fail without a message box; only the oversized picture below shows
    // one.
    EXPECT_FALSE(picture->loadPictureData("not a picture at all", "x.png"));
    EXPECT_TRUE(picture->isEmpty);
    EXPECT_TRUE(ui.messages.isEmpty());
    QByteArray cut = encoded(QSize(50, 50), "PNG");
    // A PNG cut to a third of its length also fails.
    cut.truncate(cut.size() / 3);
    EXPECT_FALSE(picture->loadPictureData(cut, "x.png"));

    EXPECT_FALSE(picture->loadPictureData(hugePngHeader(), "big.png"));
    EXPECT_TRUE(picture->isEmpty);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains("too large")) << ui.messages[0].text.toStdString();

    // PNG bytes under a .txt name are refused; so is a missing file. The accepted .jpeg keeps only
    // its bare name in FFileName.
    picture->LoadPicture(file("notes.txt", encoded(QSize(5, 5), "PNG")));
    EXPECT_TRUE(picture->isEmpty); // unknown extension
    picture->LoadPicture(dir.filePath("missing.png"));
    EXPECT_TRUE(picture->isEmpty);
    picture->LoadPicture(file("small.jpeg", encoded(QSize(5, 6), "JPEG")));
    EXPECT_FALSE(picture->isEmpty);
    EXPECT_EQ(picture->FFileName, "small.jpeg");
    EXPECT_TRUE(picture->FImageIsChanged);

    picture->Clear();
    const QByteArray bytes = encoded(QSize(7, 7), "BMP");
    // With an unrecognised extension, the stream still marks the control as holding something;
    // with .bmp, it decodes to 7 by 7.
    picture->LoadPictureFromStream(&bytes, "any.txt");
    EXPECT_FALSE(picture->isEmpty); // marked as holding something all the same
    picture->Clear();
    picture->LoadPictureFromStream(&bytes, "any.bmp");
    EXPECT_EQ(picture->picture().size(), QSize(7, 7));

    TdbImage plain;
    EXPECT_TRUE(plain.LoadPicture(file("logo.png", encoded(QSize(3, 4), "PNG"))));
    EXPECT_EQ(plain.picture().size(), QSize(3, 4));
    EXPECT_FALSE(plain.LoadPicture(file("bad.png", "garbage")));
}

namespace
{

class PictureRecords : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        rt.setUi(&ui);
        rt.Lang.loadDefaults(false);
        // The inserts below also fill a photo_filename column that comes with the image column.
        openProject("[people]\n-name=TEXT\n_photo=IMAGE\n");
        // If opening the project stops the test, SetUp returns before building the form, and each
        // test checks stopped() again.
        if (stopped())
            return;
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmPerson");
        picture = new TdbImageDataBase(form->client());
        picture->setObjectName("imgPhoto");
    }
    platform::RecordingUiServices ui;
    std::unique_ptr<project::TAForm> form;
    TdbImageDataBase *picture = nullptr;
};

} // namespace

TEST_P(PictureRecords, StoredBytesOrALinkedPathBesideTheDatabase)
{
    if (stopped())
        return;
    const QByteArray png = encoded(QSize(11, 12), "PNG");
    // Binds the PNG bytes to the :photo placeholder of the insert.
    platform::BlobParams params{platform::BlobParam{"photo", png, false, {}}};
    ASSERT_TRUE(rt.db().exec("INSERT INTO people (name, photo, photo_filename) VALUES "
                             "('Ann', :photo, 'ann.png')",
                             params));
    // Bob has no stored bytes, only a backslash path, which is read relative to the project
    // directory m_dir. Loading returns false, yet his 13 by 14 picture is shown.
    ASSERT_TRUE(rt.db().exec("INSERT INTO people (name, photo_filename) VALUES ('Bob', " +
                             rt.dialect().textLiteral("\\pics\\bob.png") + ")"));
    testsupport::writeFile(m_dir.path(), "pics/bob.png", encoded(QSize(13, 14), "PNG"));

    EXPECT_TRUE(picture->LoadFromDatabase("people", "photo", 1));
    EXPECT_EQ(picture->FFileName, "ann.png");
    EXPECT_EQ(picture->picture().size(), QSize(11, 12));
    picture->Clear();
    EXPECT_FALSE(picture->LoadFromDatabase("people", "photo", 2));
    EXPECT_EQ(picture->picture().size(), QSize(13, 14));
    // An unknown column fails without a message box.
    EXPECT_FALSE(picture->LoadFromDatabase("people", "nothing", 1));
    EXPECT_TRUE(ui.messages.isEmpty());

    // A failing query shows its box and loads nothing.
    ASSERT_TRUE(rt.db().exec("DROP TABLE people"));
    ui.answers = {platform::No};
    picture->Clear();
    EXPECT_FALSE(picture->LoadFromDatabase("people", "photo", 1));
    EXPECT_TRUE(picture->isEmpty);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(
        "\r\rComponent: \rfrmPerson.imgPhoto\r\rScript:\rfunction LoadFromDatabase\r\r"));
}

// Pictures a script changes in an existing record are saved; bytes that are no picture leave
// the shown one in place, so that saving keeps it.
TEST_P(PictureRecords, ScriptChangesAreSavedAndBadBytesKeepThePicture)
{
    if (stopped())
        return;
    const QByteArray png = encoded(QSize(11, 12), "PNG");
    platform::BlobParams params{platform::BlobParam{"photo", png, false, {}}};
    ASSERT_TRUE(rt.db().exec("INSERT INTO people (name, photo, photo_filename) VALUES "
                             "('Ann', :photo, 'ann.png')",
                             params));
    // Table and field tie the control to Ann's column, so addSaveColumns adds it to the update.
    picture->FTable = "people";
    picture->FField = "photo";
    const struct {
        const char *name;
        std::function<void()> change;
        const char *nameColumn;
    } cases[] = {
        {"Clear", [&] { picture->Clear(); }, "NULL"},
        {"LoadFromDatabase", [&] { picture->LoadFromDatabase("people", "photo", 1); }, "'ann.png'"},
        {"dbFileName", [&] { picture->setProperty("dbFileName", "other.png"); }, "'other.png'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from Ann's freshly loaded picture. The last update column is the
        // filename: NULL after Clear, restored after a reload, and the new name after dbFileName.
        picture->clearBeforeLoad();
        picture->loadPictureData(png, "ann.png");
        c.change();
        SaveRequest update;
        update.insert = false;
        picture->addSaveColumns(RecordContext::of(rt), update);
        ASSERT_FALSE(update.columns.isEmpty());
        EXPECT_EQ(update.columns.last().literal, c.nameColumn);
    }

    picture->clearBeforeLoad();
    ASSERT_TRUE(picture->loadPictureData(png, "ann.png"));
    // A failed load keeps the shown picture, its name and its bytes.
    EXPECT_FALSE(picture->loadPictureData("not a picture at all", "x.png"));
    EXPECT_EQ(picture->picture().size(), QSize(11, 12));
    EXPECT_EQ(picture->FFileName, "ann.png");
    EXPECT_EQ(picture->pictureData(), png);
}

// Each PictureRecords test runs twice, named SQLite for false and MariaDB for true.
INSTANTIATE_TEST_SUITE_P(Engines, PictureRecords, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });
