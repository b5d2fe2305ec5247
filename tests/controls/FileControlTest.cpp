/*
 * Tests SafeStoredFileName and the file control TdbFileToDatabase against a project database. Each
 * test runs twice, once for each engine chosen by the suite parameter. The fixture opens a project
 * whose people table holds one record with stored bytes and a path-like file name, then puts the
 * control on a form, pointed at that table and field. Each test drives the control through its
 * buttons and popup menu actions. RecordingUiServices answers dialogs from answer lists the test
 * fills in beforehand, and it records messages, dialogs and opened files for the assertions.
 */
#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "controls/StoredFile.h"
#include "controls/dbFileToDatabase.h"
#include "project/AForm.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls;

TEST(StoredFileName, OnlyTheLastNameOfAStoredPathIsKept)
{
    struct Case {
        const char *stored, *safe;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"..\\..\\evil.sh", "evil.sh"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\win.ini", "win.ini"},
        {"C:boot.ini", "boot.ini"},
        {"\\\\server\\share\\cv.docx", "cv.docx"},
        {"docs/", "file"},
        {"..", "file"},
        {"", "file"},
    };
    // Backslash, slash and a drive colon all count as separators, so only the text after the last
    // one is kept; when nothing is left, as with a trailing separator, '..' or the empty text, the
    // result is 'file'.
    for (const Case &c : cases)
        EXPECT_EQ(SafeStoredFileName(c.stored).toStdString(), c.safe) << c.stored;
}

namespace
{

class FileControl : public testsupport::ProjectDatabaseTest
{
protected:
    // The recording UI is installed, and the default language texts are loaded, before anything
    // can show a message; the tests compare against those texts. When stopped() reports that the
    // fixture cannot go on, SetUp returns early, and every test checks stopped() again before
    // touching the control.
    void SetUp() override
    {
        rt.setUi(&ui);
        rt.Lang.loadDefaults(false);
        openProject("[people]\n-name=TEXT\n_cv=FILE\n");
        if (stopped())
            return;
        // The contents go in as a bound blob parameter, and the file name goes in as a
        // dialect-quoted literal with backslash parent-folder parts, so later tests can check that
        // only its last name reaches the disk.
        platform::BlobParams params{
            platform::BlobParam{"cv", "#!/bin/sh\necho owned\n", false, {}}};
        ASSERT_TRUE(rt.db().exec("INSERT INTO people (name, cv, cv_filename) VALUES ('Ann', :cv, " +
                                     rt.dialect().textLiteral("..\\..\\evil.sh") + ")",
                                 params));
        // The fixture owns the form and registers it with the runtime; the control is created with
        // the form's client area as its parent, so it goes away with the form.
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmPerson");
        rt.addForm(form.get());
        control = new TdbFileToDatabase(form->client());
        control->setObjectName("fileCv");
        control->FTable = "people";
        control->FField = "cv";
    }
    // Popping the menu up is what brings its captions and visibility into line with the current
    // FType, and MenuCaptionsFollowTheMode relies on this; the menu is hidden again at once.
    // Separators are skipped and hidden actions are listed as '(hidden)', so the list shows each
    // entry's position as well as its text.
    QStringList menuTexts()
    {
        control->PopupMenu()->popup(QPoint(0, 0));
        control->PopupMenu()->hide();
        QStringList texts;
        for (QAction *a : control->PopupMenu()->actions())
            if (!a->isSeparator())
                texts << (a->isVisible() ? a->text() : QStringLiteral("(hidden)"));
        return texts;
    }

    platform::RecordingUiServices ui;
    std::unique_ptr<project::TAForm> form;
    TdbFileToDatabase *control = nullptr;
};

} // namespace

TEST_P(FileControl, MenuCaptionsFollowTheMode)
{
    if (stopped())
        return;
    const platform::TLang &l = rt.Lang;
    control->FType = TTypeFileDatabase::tflStore;
    EXPECT_EQ(menuTexts(), (QStringList{l.Open_file, l.Save_file, l.Delete_file}));
    control->FType = TTypeFileDatabase::tflLinkFile;
    EXPECT_EQ(menuTexts(), (QStringList{l.Open_file, l.Open_folder_with_file, l.Clear}));
    // In folder mode the second entry keeps its place in the menu but is hidden.
    control->FType = TTypeFileDatabase::tflLinkFolder;
    EXPECT_EQ(menuTexts(), (QStringList{l.Open, "(hidden)", l.Clear}));
}

TEST_P(FileControl, StoredFileOpensFromAPrivateFolderUnderItsBareName)
{
    if (stopped())
        return;
    // The menu is opened through the right button and closed again. Running the file before FID
    // names a record shows There_is_no_file_to_save as an error.
    control->rightButton()->trigger();
    control->PopupMenu()->hide();
    control->mniRunFile()->trigger(); // no record yet
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, rt.Lang.There_is_no_file_to_save);
    EXPECT_EQ(ui.messages[0].caption, rt.Lang.Error);

    // With FID 1 the inserted row is read. The bytes are written under the bare name evil.sh, into
    // a fresh folder directly inside the system temp folder whose name has the expected prefix.
    // The file is not executable and cannot be read by group or others, while FFileName keeps the
    // stored text unchanged.
    control->FID = 1;
    control->mniRunFile()->trigger();
    ASSERT_EQ(ui.openedFiles.size(), 1);
    const QFileInfo opened(ui.openedFiles[0]);
    EXPECT_EQ(opened.fileName(), "evil.sh");
    EXPECT_EQ(opened.absolutePath(),
              QFileInfo(QDir::tempPath()).absoluteFilePath() + "/" + opened.dir().dirName());
    EXPECT_TRUE(opened.dir().dirName().startsWith("orvane-"));
    EXPECT_FALSE(opened.isExecutable());
    EXPECT_EQ(opened.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(testsupport::readFile(opened.filePath()), "#!/bin/sh\necho owned\n");
    EXPECT_EQ(control->FFileName, "..\\..\\evil.sh");
    // The test removes the temp folder itself.
    QDir(opened.absolutePath()).removeRecursively();

    // Saving takes the target from the queued file answer; the recorded dialog offers the bare
    // name evil.sh, not the stored path.
    const QString target = m_dir.filePath("saved.sh");
    ui.fileAnswers = {target};
    control->mniSaveFile()->trigger();
    EXPECT_EQ(testsupport::readFile(target), "#!/bin/sh\necho owned\n");
    EXPECT_EQ(ui.dialogs.last(), "|evil.sh|");
}

TEST_P(FileControl, ARecordThatComesBackTwiceHasNoStoredFile)
{
    if (stopped())
        return;
    // Two rows share id 4 and no row has id 5, and storedBytes returns false in both cases, while
    // the single row with id 1 opens in the other tests.
    ASSERT_TRUE(rt.db().exec("CREATE TABLE twice (id INTEGER, cv BLOB, cv_filename TEXT)"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO twice VALUES (4, 'a', 'a.txt')"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO twice VALUES (4, 'b', 'b.txt')"));
    control->FTable = "twice";
    control->FID = 4;
    EXPECT_FALSE(control->storedBytes());
    control->FID = 5;
    EXPECT_FALSE(control->storedBytes());
}

TEST_P(FileControl, ChoosingClearingAndLinkedFolders)
{
    if (stopped())
        return;
    const QString cv = m_dir.filePath("cv.odt");
    testsupport::writeFile(m_dir.path(), "cv.odt", "text");
    ui.fileAnswers = {cv};
    // The left button opens the file dialog, which takes the queued answer. The control then keeps
    // the full path in FFileName, shows only the file name and marks the file as changed.
    control->leftButton()->trigger();
    EXPECT_EQ(control->FFileName, cv);
    EXPECT_EQ(control->text(), "cv.odt");
    EXPECT_TRUE(control->FFileIsChanged);

    control->FID = 1;
    // A No to the confirmation leaves everything as it was. A Yes clears the text and the name,
    // sets FID back to -1, still marks a change for the next save, and disables the right button.
    ui.answers = {platform::No};
    control->mniDeleteFile()->trigger();
    EXPECT_EQ(control->text(), "cv.odt");
    ui.answers = {platform::Yes};
    control->mniDeleteFile()->trigger();
    EXPECT_EQ(ui.messages.last().text,
              rt.Lang.Do_you_really_want_to_delete_the_file_from_the_database);
    EXPECT_EQ(ui.messages.last().caption, rt.Lang.Confirm);
    EXPECT_TRUE(control->text().isEmpty());
    EXPECT_TRUE(control->FFileName.isEmpty());
    EXPECT_EQ(control->FID, -1);
    EXPECT_TRUE(control->FFileIsChanged);
    EXPECT_FALSE(control->rightButton()->isEnabled());

    // A linked file relative to the database: its folder is shown by the file manager.
    control->FType = TTypeFileDatabase::tflLinkFile;
    // A leading backslash makes the linked name relative to the database folder, here m_dir.
    // Saving a linked file opens its folder and running it opens the file itself, and they are
    // recorded in that order.
    control->FFileName = "\\docs\\a.pdf";
    control->mniSaveFile()->trigger();
    control->mniRunFile()->trigger();
    ASSERT_EQ(ui.openedFiles.size(), 2);
    EXPECT_EQ(QDir::cleanPath(ui.openedFiles[0]), QDir::cleanPath(m_dir.filePath("docs")));
    EXPECT_EQ(QDir::cleanPath(ui.openedFiles[1]), QDir::cleanPath(m_dir.filePath("docs/a.pdf")));

    // In folder mode the left button asks for a folder, starting at FInitialDir, and stores the
    // chosen folder as both the name and the text.
    control->FType = TTypeFileDatabase::tflLinkFolder;
    control->FInitialDir = m_dir.path();
    ui.fileAnswers = {m_dir.path()};
    control->leftButton()->trigger();
    EXPECT_EQ(ui.dialogs.last(), "Select Folder|" + m_dir.path() + "|");
    EXPECT_EQ(control->FFileName, m_dir.path());
    EXPECT_EQ(control->text(), m_dir.path());
    // Without a folder of its own, the next choice starts in the one chosen last.
    control->FInitialDir.clear();
    control->leftButton()->trigger();
    EXPECT_EQ(ui.dialogs.last(), "Select Folder|" + m_dir.path() + "|");
}

// Files a script changes in an existing record are saved; a file that cannot be read fails the
// save; "/" copies linked files beside the database.
TEST_P(FileControl, ScriptChangesUnreadableFilesAndCopiesBesideTheDatabase)
{
    if (stopped())
        return;
    QTemporaryDir elsewhere;
    testsupport::writeFile(elsewhere.path(), "cv.odt", "text");
    const QString cv = elsewhere.filePath("cv.odt");
    // Builds an update request (insert false) as a record save would, and lets the control add its
    // columns, parameters or error to it.
    const auto update = [&] {
        SaveRequest request;
        request.insert = false;
        control->addSaveColumns(RecordContext::of(rt), request);
        return request;
    };
    control->FID = 1;
    // Clearing the stored file of an existing record writes two columns, the first of them NULL.
    control->clearFile();
    SaveRequest cleared = update();
    ASSERT_EQ(cleared.columns.size(), 2);
    EXPECT_EQ(cleared.columns[0].literal, "NULL");

    // ClearEx resets the control between steps. Setting the dbFileName property, as a script
    // would, makes the save read the named file and bind its contents as the only parameter.
    control->ClearEx();
    control->setProperty("dbFileName", cv);
    SaveRequest chosen = update();
    EXPECT_TRUE(chosen.error.isEmpty());
    ASSERT_EQ(chosen.params.size(), 1);
    EXPECT_EQ(chosen.params[0].data, "text");

    control->ClearEx();
    // A named file that does not exist leaves an error in the request, and that error mentions the
    // file.
    control->setProperty("dbFileName", elsewhere.filePath("gone.odt"));
    EXPECT_TRUE(update().error.contains("gone.odt"));

    control->ClearEx();
    // With FCopyTo '/', a linked file is copied into the database's folder, and only one column is
    // written: the name as a backslash-relative literal.
    control->FType = TTypeFileDatabase::tflLinkFile;
    control->FCopyTo = "/";
    control->setProperty("dbFileName", cv);
    SaveRequest linked = update();
    ASSERT_EQ(linked.columns.size(), 1);
    EXPECT_EQ(linked.columns[0].literal, rt.dialect().textLiteral("\\cv.odt"));
    EXPECT_TRUE(QFileInfo::exists(
        QFileInfo(RecordContext::of(rt).databaseFile).absoluteDir().filePath("cv.odt")));
}

// Opening or saving the stored file from the menu keeps a file chosen since, which the next
// save stores.
TEST_P(FileControl, MenuOpenAndSaveKeepANewlyChosenFile)
{
    if (stopped())
        return;
    const QString cv = m_dir.filePath("new.odt");
    testsupport::writeFile(m_dir.path(), "new.odt", "new");
    // A new file is chosen first. Running the stored file still opens evil.sh, and saving the
    // stored file elsewhere leaves FFileName at new.odt and FFileIsChanged set.
    control->FID = 1;
    ui.fileAnswers = {cv};
    control->leftButton()->trigger();
    ASSERT_EQ(control->FFileName, cv);
    control->mniRunFile()->trigger();
    ASSERT_EQ(ui.openedFiles.size(), 1);
    EXPECT_TRUE(ui.openedFiles[0].endsWith("/evil.sh")) << ui.openedFiles[0].toStdString();
    ui.fileAnswers = {m_dir.filePath("copy.sh")};
    control->mniSaveFile()->trigger();
    EXPECT_EQ(control->FFileName, cv);
    EXPECT_TRUE(control->FFileIsChanged);
}

// The parameter false names the SQLite instance of each test and true names the MariaDB one.
INSTANTIATE_TEST_SUITE_P(Engines, FileControl, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });
