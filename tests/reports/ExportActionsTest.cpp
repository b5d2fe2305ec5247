#include "ExportReader.h"
#include "ReportTestSupport.h"

#include "ProjectDatabaseTest.h"
#include "actions/ButtonActions.h"
#include "actions/ReportActions.h"
#include "controls/dbButton.h"
#include "project/AForm.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace controls;

namespace
{

class ReportExportButton : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        rt.setUi(&ui);
        openProject("[people]\n-name=TEXT\n_company=TEXT\n_amount=REAL\n");
        if (stopped())
            return;
        ASSERT_TRUE(rt.db().exec("INSERT INTO people (name, company, amount) VALUES "
                                 "('Ann', 'Acme', 10.5), ('Иван', 'Zeta', 1234.56)"));
        QDir().mkpath(m_dir.path() + "/Report");
        QFile::copy(reporttest::fixture("people.fr3"), m_dir.path() + "/Report/people.fr3");
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmList");
        button = new TdbButton(form->client());
        button->setObjectName("bExport");
        button->FActionType = TActionDbType::adbReport;
        button->FReportFile = "people.fr3";
        button->FSQL = "SELECT name, company, amount FROM people ORDER BY company";
        rt.addForm(form.get());
    }

    platform::RecordingUiServices ui;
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
        const qsizetype openedBefore = ui.openedFiles.size();
        ASSERT_TRUE(actions::OnButtonClick(rt, *button)) << ui.texts().join(" | ").toStdString();
        const QString file = actions::LastReportFile();
        ASSERT_TRUE(file.endsWith(c.extension))
            << file.toStdString() << " " << ui.texts().join(" | ").toStdString();
        if (c.opened) {
            // A private file in the temporary folder beside the empty one it was named after.
            EXPECT_EQ(QFileInfo(file).path(), QDir::tempPath());
            EXPECT_FALSE(QFileInfo(file).permissions().testFlag(QFileDevice::ReadOther));
            EXPECT_TRUE(QFile::exists(QFileInfo(file).path() + "/" +
                                      QFileInfo(file).completeBaseName() + ".tmp"));
            ASSERT_EQ(ui.openedFiles.size(), openedBefore + 1);
            EXPECT_EQ(ui.openedFiles.last(), file);
        } else {
            EXPECT_EQ(file, chosen);
            EXPECT_EQ(ui.openedFiles.size(), openedBefore);
            EXPECT_TRUE(ui.dialogs.last().startsWith("Export|"));
        }
        if (c.value == TReportOpenIn::rpoPDF) {
            EXPECT_TRUE(reporttest::pdfText(file).contains("Иван"));
        } else {
            const QJsonObject read = reporttest::readExport(file);
            EXPECT_FALSE(read.contains("error")) << read["error"].toString().toStdString();
            const QString all = QString::fromUtf8(QJsonDocument(read).toJson());
            if (c.opened) {
                EXPECT_TRUE(all.contains("Иван")) << all.left(2000).toStdString();
            }
        }
        QFile::remove(file);
        QFile::remove(QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + ".tmp");
    }
}

TEST_P(ReportExportButton, PictureFileInAFolderThatIsNotThereIsNamed)
{
    if (stopped())
        return;
    button->FReportOpenIn = TReportOpenIn::rpoTIFF;
    const QString chosen = m_dir.path() + "/absent/pages.tif";
    ui.fileAnswers = {chosen};
    EXPECT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_TRUE(actions::LastReportFile().isEmpty());
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().text.contains(QDir::toNativeSeparators(chosen)))
        << ui.messages.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(chosen));
    // Cancelling the dialog writes nothing and says nothing.
    const qsizetype shown = ui.messages.size();
    EXPECT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_TRUE(actions::LastReportFile().isEmpty());
    EXPECT_EQ(ui.messages.size(), shown);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportExportButton, ::testing::Values(false),
                         [](const auto &) { return "SQLite"; });

} // namespace
