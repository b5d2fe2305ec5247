/*
 * Tests how a picture control and a file control carry binary data through a save button, once on
 * SQLite and once on MySQL. The tests cover the INSERT they build, the exact bytes stored and
 * loaded back, an UPDATE that leaves unchanged data out, and what a failed save leaves behind.
 * SetUp makes a single frmDoc form over the docs table. A failed save is caused by naming a
 * missing table, and a queued No answers the question it raises.
 */
#include "project/AForm.h"
#include "actions/ButtonActions.h"
#include "actions/FillForm.h"
#include "actions/SaveRecord.h"
#include "project/Schema.h"
#include "records/TableDefinitions.h"
#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "controls/dbButton.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbImageDataBase.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// A single docs table; each picture or file field also gets a companion _filename column, as the
// expected INSERT shows with scan_filename and doc_filename.
const char *TablesIni = "[docs]\n_title=TEXT\n_scan=IMAGE\n_doc=FILE\n";

class Blobs : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        rt.setUi(&ui);
        openProject(TablesIni);
        // When openProject has stopped the test, no form is made, and TearDown then deletes a null
        // pointer, which does nothing.
        if (stopped())
            return;
        form = new project::TAForm(rt);
        form->setObjectName("frmDoc");
        rt.addForm(form);
    }
    void TearDown() override { delete form; }

    platform::RecordingUiServices ui;
    project::TAForm *form = nullptr;
};

} // namespace

TEST_P(Blobs, PictureAndFileRoundTripByteForByte)
{
    // A tiny semi-transparent picture saved as PNG; the stored blob is compared with these PNG
    // bytes, not with the decoded image.
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QByteArray fileBytes;
    // 200000 bytes of a repeating pattern: for i = 0, 1, 2 the bytes are 3, 10, 17. Since 7 and
    // 256 share no factor, every byte value occurs, so any text conversion or truncation would
    // show.
    for (int i = 0; i < 200000; ++i)
        fileBytes.append(char((i * 7 + 3) % 256));
    testsupport::writeFile(m_dir.path(), "in/report.bin", fileBytes);

    auto *scan = new TdbImageDataBase(form->client());
    scan->setObjectName("imgScan");
    scan->FTable = "docs";
    scan->FField = "scan";
    ASSERT_TRUE(scan->loadPictureData(png, "scan.png"));
    auto *doc = new TdbFileToDatabase(form->client());
    doc->setObjectName("fileDoc");
    doc->FTable = "docs";
    doc->FField = "doc";
    doc->FFileName = m_dir.filePath("in/report.bin");
    auto *save = new TdbButton(form->client());
    save->FActionType = TActionDbType::adbSaveRecord;
    save->FGeneralTable = "docs";
    // -1 means no record yet, so the statement is an INSERT.
    save->FGeneralTableId = -1;
    save->FListControls = "imgScan,fileDoc";
    save->FCloseFormAfterSave = false;

    // The blobs go in as the :scan and :doc parameters, while the file names are written as
    // literals; the file control stores its full path.
    const auto st = actions::BuildSaveStatement(rt, *save, *form);
    const QString q(rt.dialect().identifierQuote());
    EXPECT_EQ(st.sql, "INSERT INTO " + q + "docs" + q + " (" + q + "scan" + q + "," + q +
                          "scan_filename" + q + "," + q + "doc" + q + "," + q + "doc_filename" +
                          q + ") VALUES (:scan,'scan.png',:doc,'" + doc->FFileName + "');");
    ASSERT_TRUE(actions::SaveRecord(rt, *save, *form)) << ui.texts().join('|').toStdString();
    auto rs = rt.db().query("SELECT doc, scan FROM docs");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->blob(0), fileBytes);
    EXPECT_EQ(rs->blob(1), png);

    // An unchanged picture stays out of an UPDATE.
    save->FGeneralTableId = int(rt.saved.LastSavedId);
    doc->FFileIsChanged = false;
    scan->FImageIsChanged = false;
    EXPECT_TRUE(actions::BuildSaveStatement(rt, *save, *form).sql.isEmpty());

    // Loading the record brings the very same bytes back into the controls.
    scan->clearPicture();
    TdbButton caller(form->client());
    caller.FFormName = "frmDoc";
    // FillForm shows frmDoc; the zero-delay timer closes it as soon as events are processed, so
    // the call returns without a user.
    QTimer::singleShot(0, form, [this] { form->close(); });
    actions::FillForm(rt, int(rt.saved.LastSavedId), caller, "docs");
    EXPECT_EQ(scan->pictureData(), png);
    EXPECT_EQ(scan->FFileName, "scan.png");
    // The file control shows only the file name and keeps the loaded row's id in FID.
    EXPECT_EQ(doc->text(), "report.bin");
    EXPECT_EQ(doc->FID, int(rt.saved.LastSavedId));
}

// The picture stays in its control until the record holds it: a failed save keeps it, so the
// user can try again.
TEST_P(Blobs, AFailedSaveKeepsThePicture)
{
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    auto *scan = new TdbImageDataBase(form->client());
    scan->setObjectName("imgScan");
    scan->FTable = "docs";
    scan->FField = "scan";
    scan->setPicture(picture);
    scan->FFileName = "blue.png";
    auto *save = new TdbButton(form->client());
    save->FActionType = TActionDbType::adbSaveRecord;
    save->FGeneralTable = "no_such_table";
    save->FListControls = "imgScan";
    // The save against the missing table raises a question, and this queued No answers it.
    ui.answers = {platform::No};
    EXPECT_FALSE(actions::SaveRecord(rt, *save, *form));
    EXPECT_FALSE(scan->picture().isNull());
    EXPECT_EQ(scan->FFileName, "blue.png");

    save->FGeneralTable = "docs";
    ASSERT_TRUE(actions::SaveRecord(rt, *save, *form)) << ui.texts().join('|').toStdString();
    // FCloseFormAfterSave keeps its default here, so the successful save closes the form, and that
    // clears the picture.
    EXPECT_TRUE(scan->picture().isNull()); // the form closed after the save
}

// A linked file is copied into the copy-to folder once; a retry after a failed save stores
// the copy it already made.
TEST_P(Blobs, ALinkedFileIsCopiedOnlyOnce)
{
    testsupport::writeFile(m_dir.path(), "in/letter.txt", "hello");
    auto *doc = new TdbFileToDatabase(form->client());
    doc->setObjectName("fileDoc");
    doc->FTable = "docs";
    doc->FField = "doc";
    // Linked mode stores a path instead of the file's bytes; FCopyTo names a folder beside the
    // database file that first receives a copy.
    doc->FType = TTypeFileDatabase::tflLinkFile;
    doc->FCopyTo = "copies";
    doc->FFileName = m_dir.filePath("in/letter.txt");
    doc->FFileIsChanged = true;
    auto *save = new TdbButton(form->client());
    save->FActionType = TActionDbType::adbSaveRecord;
    save->FGeneralTable = "no_such_table";
    save->FListControls = "fileDoc";
    save->FCloseFormAfterSave = false;
    ui.answers = {platform::No};
    EXPECT_FALSE(actions::SaveRecord(rt, *save, *form));
    save->FGeneralTable = "docs";
    ASSERT_TRUE(actions::SaveRecord(rt, *save, *form)) << ui.texts().join('|').toStdString();
    // A single entry shows that the retry reused the first copy rather than making a second one.
    const QDir copies(QFileInfo(rt.paths.DatabaseFile).absolutePath() + "/copies");
    EXPECT_EQ(copies.entryList(QDir::Files), QStringList{"letter.txt"});
    auto rs = rt.db().query("SELECT doc_filename FROM docs");
    ASSERT_TRUE(rs && rs->next());
    // The stored name is relative to the database's folder and uses backslashes.
    EXPECT_EQ(rs->text(0), "\\copies\\letter.txt");
}

// Each test runs twice: false runs it on SQLite and true on MySQL, and the lambda names the runs.
INSTANTIATE_TEST_SUITE_P(Engines, Blobs, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySql" : "Sqlite"; });
