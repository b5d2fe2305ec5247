/*
 * Clicks a form button through actions::OnButtonClick and checks what its report and grid exports
 * leave behind: the file named in rt.reports.LastOutputFile, that file as reporttest's reader sees
 * it, and the dialogs, messages and opened files recorded by the ui object. SetUp opens a
 * one-table project, inserts two people, copies the people.fr3 fixture into the project's Report
 * folder and wires a report button on a form registered with the runtime. Each test then changes
 * the button's fields before clicking. File dialogs are answered by queueing paths in
 * ui.fileAnswers before the click. Every test returns early while stopped() is true, as SetUp does
 * after openProject.
 */
#include "ExportReader.h"
#include "ReportTestSupport.h"

#include "ProjectDatabaseTest.h"
#include "actions/ButtonActions.h"
#include "actions/ReportActions.h"
#include "controls/dbButton.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "reports/ReportPreview.h"
#include "ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

using namespace controls;

namespace
{

class ReportExportButton : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        rt.setUi(&ui);
        // Declares the people table whose three columns the INSERT and the button's SQL below use.
        openProject("[people]\n-name=TEXT\n_company=TEXT\n_amount=REAL\n");
        if (stopped())
            return;
        // Two rows, one with a Cyrillic name, so each export can be searched for non-ASCII text;
        // ORDER BY company puts Acme's Ann before Zeta's Иван.
        ASSERT_TRUE(rt.db().exec("INSERT INTO people (name, company, amount) VALUES "
                                 "('Ann', 'Acme', 10.5), ('Иван', 'Zeta', 1234.56)"));
        // The button names the template without a folder, so the fixture is copied into the
        // project's Report subfolder.
        QDir().mkpath(m_dir.path() + "/Report");
        QFile::copy(reporttest::fixture("people.fr3"), m_dir.path() + "/Report/people.fr3");
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmList");
        // Parented to the form's client area, so the form deletes it along with itself; the
        // fixture keeps only a raw pointer.
        button = new TdbButton(form->client());
        button->setObjectName("bExport");
        button->FActionType = TActionDbType::adbReport;
        button->FReportFile = "people.fr3";
        button->FSQL = "SELECT name, company, amount FROM people ORDER BY company";
        rt.addForm(form.get());
    }

    // Records dialogs, messages and opened files, and hands out the queued file-dialog answers.
    platform::RecordingUiServices ui;
    // Destroyed with the fixture, taking the button and any grid parented to its client area with
    // it.
    std::unique_ptr<project::TAForm> form;
    TdbButton *button = nullptr;
};

TEST_P(ReportExportButton, EachExportValueWritesItsFormatAndOpensIt)
{
    if (stopped())
        return;
    struct Case {
        TReportOpenIn value;
        const char *extension;
        bool opened; // picture exports open nothing
    };
    // Only the picture formats ask where to save; every other format goes to a private temporary
    // file that is then opened.
    const Case cases[] = {
        {TReportOpenIn::rpoExcel, ".xlsx", true}, {TReportOpenIn::rpoWord, ".rtf", true},
        {TReportOpenIn::rpoPDF, ".pdf", true},    {TReportOpenIn::rpoHTML, ".html", true},
        {TReportOpenIn::rpoODT, ".odt", true},    {TReportOpenIn::rpoODS, ".ods", true},
        {TReportOpenIn::rpoJPEG, ".jpg", false},  {TReportOpenIn::rpoTIFF, ".tif", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extension);
        button->FReportOpenIn = c.value;
        const QString chosen = m_dir.path() + "/chosen" + c.extension;
        if (!c.opened)
            ui.fileAnswers = {chosen}; // the picture export's own dialog
        // Counted before the click so only files opened by this case are compared.
        const qsizetype openedBefore = ui.openedFiles.size();
        ASSERT_TRUE(actions::OnButtonClick(rt, *button)) << ui.texts().join(" | ").toStdString();
        const QString file = rt.reports.LastOutputFile;
        ASSERT_TRUE(file.endsWith(c.extension))
            << file.toStdString() << " " << ui.texts().join(" | ").toStdString();
        if (c.opened) {
            // A private file in the temporary folder beside the empty one it was named after.
            EXPECT_EQ(QFileInfo(file).path(), QDir::tempPath());
            // The output must not be readable by other users.
            EXPECT_FALSE(QFileInfo(file).permissions().testFlag(QFileDevice::ReadOther));
            EXPECT_TRUE(QFile::exists(QFileInfo(file).path() + "/" +
                                      QFileInfo(file).completeBaseName() + ".tmp"));
            // Exactly one file is opened by this click, and it is the exported one.
            ASSERT_EQ(ui.openedFiles.size(), openedBefore + 1);
            EXPECT_EQ(ui.openedFiles.last(), file);
        } else {
            EXPECT_EQ(file, chosen);
            EXPECT_EQ(ui.openedFiles.size(), openedBefore);
            // The picture export's dialog record starts with its title, the fields joined by '|'.
            EXPECT_TRUE(ui.dialogs.last().startsWith("Export|"));
        }
        // PDF is checked through its extracted text; every other format goes through the Python
        // reader.
        if (c.value == TReportOpenIn::rpoPDF) {
            EXPECT_TRUE(reporttest::pdfText(file).contains("Иван"));
        } else {
            const QJsonObject read = reporttest::readExport(file);
            EXPECT_FALSE(read.contains("error")) << read["error"].toString().toStdString();
            const QString all = QString::fromUtf8(QJsonDocument(read).toJson());
            // Pictures hold no text, so only the opened formats are searched for the Cyrillic
            // name.
            if (c.opened) {
                EXPECT_TRUE(all.contains("Иван")) << all.left(2000).toStdString();
            }
        }
        // Removes the output and its empty .tmp companion so the temporary folder does not fill up
        // across cases.
        QFile::remove(file);
        QFile::remove(QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + ".tmp");
    }
}

TEST_P(ReportExportButton, PictureFileInAFolderThatIsNotThereIsNamed)
{
    if (stopped())
        return;
    // TIFF asks for its file through a dialog, answered here with a path inside a folder that does
    // not exist.
    button->FReportOpenIn = TReportOpenIn::rpoTIFF;
    const QString chosen = m_dir.path() + "/absent/pages.tif";
    ui.fileAnswers = {chosen};
    // The click still returns true; the failure shows only as an empty LastOutputFile and a
    // message naming the path in native separators.
    EXPECT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_TRUE(rt.reports.LastOutputFile.isEmpty());
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().text.contains(QDir::toNativeSeparators(chosen)))
        << ui.messages.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(chosen));
    // Cancelling the dialog writes nothing and says nothing.
    const qsizetype shown = ui.messages.size();
    EXPECT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_TRUE(rt.reports.LastOutputFile.isEmpty());
    // No further message may appear for a cancelled dialog.
    EXPECT_EQ(ui.messages.size(), shown);
}

// The preview's own export asks where the file goes, with a name taken from the template,
// writes it there and nowhere else, and says where it went.
TEST_P(ReportExportButton, PreviewExportAsksForTheFileAndSaysWhereItWent)
{
    if (stopped())
        return;
    button->FReportOpenIn = TReportOpenIn::rpoPreview;
    const QString chosen = m_dir.path() + "/list"; // typed without its extension
    ui.fileAnswers = {chosen};
    // Snapshot of the temporary folder's files under this prefix, compared at the end to show the
    // preview's export leaves none behind.
    const QStringList temporaryBefore =
        QDir(QDir::tempPath()).entryList({"orvane-*"}, QDir::Files, QDir::Name);
    // The user presses the preview's button, then closes the preview.
    bool pressed = false;
    // OnButtonClick blocks while the preview is modal, so the user's steps run from a
    // zero-interval timer inside that modal loop.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<reports::ReportPreview *>(QApplication::activeModalWidget());
        // Keeps firing until the preview is the active modal widget.
        if (!preview)
            return;
        // Stopped before acting so the handler's steps run only once.
        user.stop();
        QToolButton *exportButton = nullptr;
        // Finds the tool button by its action's text; if none matches, pressed stays false and the
        // ASSERT after the click fails.
        for (QToolButton *b : preview->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->text() == "Export to PDF")
                exportButton = b;
        if (exportButton) {
            exportButton->click();
            pressed = true;
        }
        // Closing the preview ends its modal loop and lets OnButtonClick return.
        preview->reject();
    });
    user.start(0);
    ASSERT_TRUE(actions::OnButtonClick(rt, *button)) << ui.texts().join(" | ").toStdString();
    ASSERT_TRUE(pressed);
    ASSERT_EQ(ui.dialogs.size(), 1);
    // The dialog record holds the title, the suggested file (home folder plus the template's base
    // name with .pdf), the filter text and the pattern, joined by '|'.
    EXPECT_EQ(ui.dialogs[0],
              "Export to PDF|" + QDir::homePath() + "/people.pdf|PDF files (*.pdf)|*.pdf");
    // The answer was typed without an extension, so .pdf is appended to it.
    const QString written = chosen + ".pdf";
    EXPECT_TRUE(reporttest::pdfText(written).contains("Иван"));
    ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join(" | ").toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(written)) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_TRUE(ui.openedFiles.isEmpty());
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"orvane-*"}, QDir::Files, QDir::Name),
              temporaryBefore);
    // Only list.pdf exists in the test folder, so no extensionless "list" file was written.
    EXPECT_EQ(QDir(m_dir.path()).entryList({"list*"}, QDir::Files), QStringList{"list.pdf"});
}

// The grid copied into a workbook, read back cell by cell.
TEST_P(ReportExportButton, GridToSpreadsheetKeepsTextsNumbersAndTheGreyHeader)
{
    if (stopped())
        return;
    auto *grid = new TdbStringGridEx(form->client());
    grid->setObjectName("grPeople");
    grid->setTextColumns({"Name", "Secret", "Formula", "Amount"});
    // Hiding column 1 (Secret) leaves three exported columns: 0 Name, 1 Formula, 2 Amount.
    grid->setColumnHidden(1, true);
    grid->AddRow(2);
    // "=1+2" must stay text, "1,234.50" becomes the number 1234.5, "007" keeps its zeros as text,
    // and the empty cell becomes a blank.
    const QStringList rows[2] = {{"Ann", "x", "=1+2", "1,234.50"}, {"Иван", "y", "", "007"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            grid->setCells(c, r, rows[r][c]);
    button->FActionType = TActionDbType::adbGridToExcel;
    // Upper-cased on purpose: the grid is named grPeople and must still be found.
    button->FResultControl = "GRPEOPLE";
    button->FOnAfterClick = "AfterClick";

    struct Expected {
        int row, col;
        const char *type;
        QJsonValue value;
    };
    // Row 0 is the header; the hidden column is absent and row 2's empty cell is a blank without a
    // value.
    const QList<Expected> full = {
        {0, 0, "text", "Name"}, {0, 1, "text", "Formula"}, {0, 2, "text", "Amount"},
        {1, 0, "text", "Ann"},  {1, 1, "text", "=1+2"},    {1, 2, "number", 1234.5},
        {2, 0, "text", "Иван"}, {2, 1, "blank", {}},       {2, 2, "text", "007"},
    };
    // The second pass clears the rows, so only the first three entries of full, the header, are
    // expected.
    for (bool withRows : {true, false}) {
        SCOPED_TRACE(withRows ? "rows" : "no rows");
        if (!withRows)
            grid->ClearRows();
        ASSERT_TRUE(actions::OnButtonClick(rt, *button)) << ui.texts().join(" | ").toStdString();
        ASSERT_FALSE(ui.openedFiles.isEmpty());
        // takeLast empties the record, so the next pass reads only its own file.
        const QString file = ui.openedFiles.takeLast();
        EXPECT_TRUE(file.endsWith(".xlsx"));
        EXPECT_FALSE(QFileInfo(file).permissions().testFlag(QFileDevice::ReadOther));
        const QJsonObject sheet = reporttest::readExport(file);
        QFile::remove(file);
        const QJsonArray cells = sheet["cells"].toArray();
        const qsizetype count = withRows ? full.size() : 3;
        ASSERT_EQ(cells.size(), count) << QJsonDocument(sheet).toJson().toStdString();
        for (qsizetype i = 0; i < count; ++i) {
            const QJsonObject cell = cells[i].toObject();
            SCOPED_TRACE(i);
            EXPECT_EQ(cell["row"].toInt(), full[i].row);
            EXPECT_EQ(cell["col"].toInt(), full[i].col);
            EXPECT_EQ(cell["type"].toString(), full[i].type);
            EXPECT_EQ(cell["value"], full[i].value);
            EXPECT_FALSE(cell["formula"].toBool());
            EXPECT_TRUE(cell["border"].toBool());
            EXPECT_TRUE(cell["shrink"].toBool());
            // Only the header row carries the grey fill.
            EXPECT_EQ(cell["fill"].toString(), full[i].row == 0 ? "FFC8C8C8" : "");
        }
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_P(ReportExportButton, GridToSpreadsheetWithoutProgramOrColumnsGivesNothing)
{
    if (stopped())
        return;
    auto *grid = new TdbStringGridEx(form->client());
    grid->setObjectName("grPeople");
    grid->setTextColumns({"Name"});
    button->FActionType = TActionDbType::adbGridToExcel;
    button->FResultControl = "grPeople";
    // Says no program opens .xlsx, so the action refuses with a message and writes nothing.
    ui.typesWithoutProgram = {".xlsx"};
    EXPECT_FALSE(actions::OnButtonClick(rt, *button));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, "Your computer does not have Excel");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Information);
    ui.typesWithoutProgram.clear();
    grid->setColumnHidden(0, true); // the KEY column is hidden already
    // With the only column hidden there is nothing to export; the click fails without a second
    // message or an opened file.
    EXPECT_FALSE(actions::OnButtonClick(rt, *button));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.openedFiles.isEmpty());
}

// One instance with the single parameter value false, named SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, ReportExportButton, ::testing::Values(false),
                         [](const auto &) { return "SQLite"; });

} // namespace
