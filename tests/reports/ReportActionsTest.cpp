/*
 * Checks the report actions of database buttons on a form over a project database, once on SQLite
 * and once on MariaDB. The ReportButton fixture opens a project with a people table, copies the
 * report fixtures into the project's Report folder, and builds a form with two edits and a button.
 * A hook counts the button's after-click calls. Each test sets the button's action, clicks it
 * through OnButtonClick, and reads the output named by rt.reports.LastOutputFile or the messages
 * the recording UI collected. SampleReports runs the sample project's own templates over its
 * schema. Tests return at once when stopped() is true.
 */
#include "ReportTestSupport.h"

#include "ProjectDatabaseTest.h"
#include "actions/ButtonActions.h"
#include "actions/ReportActions.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbEdit.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace controls;

namespace
{

// The export and the empty temporary file it was named after.
void removeOutput(const QString &file)
{
    QFile::remove(file);
    // completeBaseName drops only the last suffix, so "out.pdf" pairs with "out.tmp" in the same
    // folder.
    QFile::remove(QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() + ".tmp");
}

const char *TablesIni = "[people]\n-name=TEXT\n_company=TEXT\n_amount=REAL\n";

// Counts after-click hook calls, which shows whether a click went on to its end.
class AfterClickCounter : public platform::ScriptHooks
{
public:
    int afterClicks = 0;
    void onButtonAfterClick(QObject *) override { ++afterClicks; }
};

class ReportButton : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        rt.setUi(&ui);
        rt.setScriptHooks(&hooks);
        rt.flags.Unattended = true;
        openProject(TablesIni);
        // Returning from SetUp does not skip the test body, so each test checks stopped() again
        // itself.
        if (stopped())
            return;
        ASSERT_TRUE(rt.db().exec("INSERT INTO people (name, company, amount) VALUES "
                                 "('Ann', 'Acme', 10.5), ('Bob', 'Acme', 20), "
                                 "('Иван', 'Zeta', 1234.56)"));
        QDir().mkpath(m_dir.path() + "/Report");
        for (const char *name : {"people.fr3", "search.fr3"})
            QFile::copy(reporttest::fixture(name), m_dir.path() + "/Report/" + name);
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmSearch");
        // The controls get the form's client area as parent and are kept as plain pointers, not
        // deleted here.
        company = new TdbEdit(form->client());
        company->setObjectName("edCompany");
        company->FTable = "people";
        company->FField = "company";
        name = new TdbEdit(form->client());
        name->setObjectName("edName");
        name->FTable = "people";
        name->FField = "name";
        button = new TdbButton(form->client());
        button->setObjectName("bReport");
        button->FReportOpenIn = TReportOpenIn::rpoPDF;
        // Naming an after-click handler is what makes the click reach onButtonAfterClick.
        button->FOnAfterClick = "AfterClick";
        rt.addForm(form.get());
    }
    // The hooks object is a member that goes before the runtime of the base fixture, so the
    // runtime must stop pointing at it.
    void TearDown() override { rt.setScriptHooks(nullptr); }

    QString producedText()
    {
        const QString file = rt.reports.LastOutputFile;
        // With no file written, the text returned is the messages, so a failed expectation shows
        // why.
        if (file.isEmpty())
            return "no file written; messages: " + ui.texts().join(" | ");
        const QString text = reporttest::pdfText(file).simplified();
        removeOutput(file);
        return text;
    }

    platform::RecordingUiServices ui;
    AfterClickCounter hooks;
    std::unique_ptr<project::TAForm> form;
    TdbEdit *company = nullptr;
    TdbEdit *name = nullptr;
    TdbButton *button = nullptr;
};

TEST_P(ReportButton, StatementPlaceholdersIdFirstThenNamesInAnyCase)
{
    if (stopped())
        return;
    testsupport::ScopedFormatSettings formats(pascal::FormatSettings::invariant());
    button->FActionType = TActionDbType::adbReport;
    button->FReportFile = "people.fr3";
    company->setText("Acme");
    // "$id" goes first, so a value holding the token is not replaced again.
    name->setText("$id");
    button->FGeneralTableId = 2;
    button->FSQL = "SELECT name, company, amount FROM people WHERE company = '{EDCOMPANY}' "
                   "AND (id <> $id OR name = '{edname}') ORDER BY id";
    // The placeholders are matched to control names whatever their case. $id takes FGeneralTableId
    // 2 before the names are replaced, so the edit's text "$id" stays as it is. Only id 1 of that
    // company passes, which gives the 10.5 subtotal over 1 row.
    EXPECT_EQ(actions::ReportStatement(rt, *button, *form),
              "SELECT name, company, amount FROM people WHERE company = 'Acme' AND (id <> 2 OR "
              "name = '$id') ORDER BY id");
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    const QString text = producedText();
    EXPECT_TRUE(text.contains("Ann")) << text.toStdString();
    EXPECT_FALSE(text.contains("Bob")) << text.toStdString();
    EXPECT_FALSE(text.contains("Иван")) << text.toStdString();
    EXPECT_TRUE(text.contains("Subtotal 10.5 in 1 rows")) << text.toStdString();
    // The after-click hook runs once after a report that succeeded.
    EXPECT_EQ(hooks.afterClicks, 1);
}

TEST_P(ReportButton, SearchReportGetsTheSearchValuesAsVariables)
{
    if (stopped())
        return;
    button->FActionType = TActionDbType::adbReportNoSQL;
    button->FReportFile = "search.fr3";
    button->FGeneralTable = "people";
    button->FListFields = "people.name,people.company";
    button->FListControls = "edCompany,edName";
    button->FSortField = "people.name";
    company->setText("Ac'me");
    // The company now holds a quote, so the search value must match it and print back unchanged as
    // the report variable.
    ASSERT_TRUE(rt.db().exec("UPDATE people SET company = 'Ac''me' WHERE company = 'Acme'"));
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    const QString text = producedText();
    EXPECT_TRUE(text.contains("Company asked: Ac'me /")) << text.toStdString();
    EXPECT_TRUE(text.contains("Row Ann at Ac'me")) << text.toStdString();
    EXPECT_TRUE(text.contains("Row Bob at Ac'me")) << text.toStdString();
    EXPECT_FALSE(text.contains("Иван")) << text.toStdString();
    // The statement the action built is kept on the button, and search reports select DISTINCT
    // rows.
    EXPECT_TRUE(button->FGetSqlStatement.startsWith("SELECT DISTINCT "));
}

TEST_P(ReportButton, WithoutAUserPreviewWritesPdfAndHtmlExportsItsText)
{
    if (stopped())
        return;
    button->FActionType = TActionDbType::adbReport;
    button->FReportFile = "people.fr3";
    button->FSQL = "SELECT name, company, amount FROM people ORDER BY company, id";
    // Asked for a preview while unattended, the action writes a PDF instead.
    button->FReportOpenIn = TReportOpenIn::rpoPreview;
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_TRUE(rt.reports.LastOutputFile.endsWith(".pdf"));
    EXPECT_TRUE(producedText().contains("Subtotal 30.5 in 2 rows"));
    button->FReportOpenIn = TReportOpenIn::rpoHTML;
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    const QString html = rt.reports.LastOutputFile;
    ASSERT_TRUE(html.endsWith(".html"));
    // The HTML export is readable by its owner but not by others.
    EXPECT_TRUE(QFileInfo(html).permissions().testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(QFileInfo(html).permissions().testFlag(QFileDevice::ReadOther));
    EXPECT_TRUE(QString::fromUtf8(testsupport::readFile(html)).contains("Subtotal 30.5 in 2 rows"));
    removeOutput(html);
    button->FReportOpenIn = TReportOpenIn::rpoJPEG;
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    const QString jpeg = rt.reports.LastOutputFile;
    ASSERT_TRUE(jpeg.endsWith(".jpg"));
    // A4 at 150 dots per inch: 210 / 25.4 × 150 ≈ 1240 and 297 / 25.4 × 150 ≈ 1754.
    EXPECT_EQ(QImage(jpeg).size(), QSize(1240, 1754)); // A4 at 150 dots per inch
    removeOutput(jpeg);
    button->FReportOpenIn = TReportOpenIn::rpoODS;
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_TRUE(rt.reports.LastOutputFile.endsWith(".ods"));
    removeOutput(rt.reports.LastOutputFile);
    EXPECT_TRUE(ui.openedFiles.isEmpty()); // nothing opens without a user
}

TEST_P(ReportButton, RecordOfARecordFormIsSavedFirstAndGivesTheId)
{
    if (stopped())
        return;
    // The report form is not the main form: its record is saved before the report runs.
    project::TAForm main(rt);
    main.setObjectName("frmMain");
    // Putting another form first makes the report form not the main form. This is the case in
    // which the record is saved before the report.
    rt.forms.prepend(&main);
    auto *save = new TdbButton(form->client());
    save->setObjectName("bSave");
    save->FActionType = TActionDbType::adbSaveRecord;
    save->FGeneralTable = "people";
    save->FListControls = "edName,edCompany";
    name->setText("Dora");
    company->setText("Initech");
    button->FActionType = TActionDbType::adbReport;
    button->FReportFile = "people.fr3";
    button->FSQL = "SELECT name, company, amount FROM people WHERE id = $id";
    ASSERT_TRUE(actions::OnButtonClick(rt, *button)) << ui.texts().join(" | ").toStdString();
    // The three fixture rows take ids 1 to 3, so the saved record gets id 4. Both the save button
    // and the report button take it, and $id resolves to it.
    EXPECT_EQ(button->FGeneralTableId, 4);
    EXPECT_EQ(save->FGeneralTableId, 4);
    const QString text = producedText();
    EXPECT_TRUE(text.contains("Company: Initech")) << text.toStdString();
    EXPECT_TRUE(text.contains("Dora")) << text.toStdString();
    // The local main form is removed before it goes out of scope, so the runtime keeps no pointer
    // to it.
    rt.forms.removeFirst();
}

TEST_P(ReportButton, MissingTemplateIsNamedWithItsPathAndTheClickGoesOn)
{
    if (stopped())
        return;
    button->FActionType = TActionDbType::adbReport;
    button->FReportFile = "Sub\\absent.fr3";
    button->FSQL = "SELECT name FROM people";
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    ASSERT_EQ(ui.messages.size(), 1);
    // The backslash in the template name becomes a slash under the project's Report folder, and
    // the text breaks with a carriage return before the path. The icon is Information even though
    // the caption is Error.
    EXPECT_EQ(ui.messages[0].text,
              "Report file not found:\r" + m_dir.path() + "/Report/Sub/absent.fr3");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Information);
    // A missing template still lets the click finish, so the after-click hook runs.
    EXPECT_EQ(hooks.afterClicks, 1);
    EXPECT_TRUE(rt.reports.LastOutputFile.isEmpty());
    // Without a template the designer would open; until there is one, a message says so.
    button->FReportFile.clear();
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[1].text.contains("report designer"))
        << ui.messages[1].text.toStdString();
    EXPECT_TRUE(ui.messages[1].text.contains("bReport"));
    EXPECT_EQ(hooks.afterClicks, 2);
}

TEST_P(ReportButton, GridWithoutRowsOrChoiceStopsTheClick)
{
    if (stopped())
        return;
    auto *grid = new TdbStringGridEx(form->client());
    grid->setObjectName("grPeople");
    button->FActionType = TActionDbType::adbReport;
    button->FReportFile = "people.fr3";
    // The result control is named in capitals, yet it is still found as grPeople.
    button->FResultControl = "GRPEOPLE";
    // The grid has no rows to choose from, so the click returns false and never reaches the
    // after-click hook.
    EXPECT_FALSE(actions::OnButtonClick(rt, *button));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, "Please, select record in grid.");
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_EQ(hooks.afterClicks, 0);
}

// The parameter selects the engine: false runs on SQLite, true on MariaDB, and the lambda names
// each instance after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, ReportButton, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

} // namespace

namespace
{

// The sample project's two report templates over its own schema.
class SampleReports : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        rt.setUi(&ui);
        rt.flags.Unattended = true;
        const QString sample = testsupport::sourceFolder() + "/examples/contacts";
        const QByteArray tables = testsupport::readFile(sample + "/tables.ini");
        // The table layout comes from the sample's tables.ini, so the inserts below follow the
        // sample schema.
        openProject(tables.constData());
        if (stopped())
            return;
        QDir().mkpath(m_dir.path() + "/Report");
        for (const char *name : {"people.fr3", "person.fr3"})
            ASSERT_TRUE(QFile::copy(sample + "/Report/" + name, m_dir.path() + "/Report/" + name));
        // The second company has a NULL revenue.
        ASSERT_TRUE(rt.db().exec("INSERT INTO companies (name, revenue) VALUES ('Acme', 1234.5), "
                                 "('Globex', NULL)"));
        ASSERT_TRUE(rt.db().exec(
            "INSERT INTO people (lastname, firstname, email, phone, id_companies, active) VALUES "
            "('Adams', 'Ann', 'ann@acme.example', '555-1', 1, 1), "
            "('Baker', 'Bob', 'bob@acme.example', '555-2', 1, 1), "
            "('Петров', 'Иван', 'ivan@globex.example', '555-3', 2, 1)"));
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmContacts");
        search = new TdbEdit(form->client());
        search->setObjectName("edSearchName");
        search->FTable = "people";
        search->FField = "lastname";
        search->FFilter = "s%";
        auto *company = new TdbComboBox(form->client());
        company->setObjectName("cbSearchCompany");
        company->FForeignKey = "people.id_companies";
        company->FField = "name";
        auto *active = new TdbCheckBox(form->client());
        active->setObjectName("chbSearchActive");
        active->FTable = "people";
        active->FField = "active";
        active->setTristate(true);
        active->setCheckState(Qt::PartiallyChecked);
        button = new TdbButton(form->client());
        button->setObjectName("btnPrintList");
        button->FReportOpenIn = TReportOpenIn::rpoPDF;
        rt.addForm(form.get());
    }

    platform::RecordingUiServices ui;
    std::unique_ptr<project::TAForm> form;
    TdbEdit *search = nullptr;
    TdbButton *button = nullptr;
};

TEST_P(SampleReports, ListGroupsByCompanyAndCardShowsOnePerson)
{
    if (stopped())
        return;
    testsupport::ScopedFormatSettings formats(pascal::FormatSettings::invariant());
    button->FActionType = TActionDbType::adbReportNoSQL;
    button->FReportFile = "people.fr3";
    button->FGeneralTable = "people";
    button->FListControls = "edSearchName,cbSearchCompany,chbSearchActive";
    button->FListFields =
        "people.lastname,people.firstname,people.email,people.phone,companies.name";
    // The custom order sorts companies by name, which puts the first company's group before the
    // second's.
    button->FCustomOrderBy = "companies.name, people.lastname";
    ASSERT_TRUE(actions::OnButtonClick(rt, *button)) << ui.texts().join(" | ").toStdString();
    ASSERT_FALSE(rt.reports.LastOutputFile.isEmpty()) << ui.texts().join(" | ").toStdString();
    QString text = reporttest::pdfText(rt.reports.LastOutputFile).simplified();
    removeOutput(rt.reports.LastOutputFile);
    for (const char *expected :
         {"People by company", "Acme", "Adams Ann", "ann@acme.example", "Baker Bob",
          "People in this company: 2", "Globex", "Петров Иван", "People in this company: 1",
          "People listed: 3 (Three)", "Page 1 of 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_LT(text.indexOf("Acme"), text.indexOf("Globex"));

    button->FActionType = TActionDbType::adbReport;
    button->FReportFile = "person.fr3";
    button->FSQL = "SELECT p.lastname, p.firstname, p.email, p.phone, c.name AS company, "
                   "c.revenue FROM people p LEFT JOIN companies c ON c.id = p.id_companies "
                   "WHERE p.id = $id";
    // Id 1 is the first person inserted above. Their company's revenue of 1234.5 is printed in
    // words, with 50 cents.
    button->FGeneralTableId = 1;
    ASSERT_TRUE(actions::OnButtonClick(rt, *button)) << ui.texts().join(" | ").toStdString();
    text = reporttest::pdfText(rt.reports.LastOutputFile).simplified();
    removeOutput(rt.reports.LastOutputFile);
    for (const char *expected :
         {"Adams Ann", "E-mail: ann@acme.example", "Company: Acme",
          "Company revenue: One thousand two hundred thirty four dollars and 50 cents"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_EQ(reporttest::pdfPages(text), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SampleReports, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

} // namespace
