#include "ReportTestSupport.h"

#include "ProjectDatabaseTest.h"
#include "actions/ButtonActions.h"
#include "actions/ReportActions.h"
#include "controls/dbButton.h"
#include "controls/dbEdit.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>

using namespace controls;

namespace
{

const char *TablesIni = "[people]\n-name=TEXT\n_company=TEXT\n_amount=REAL\n";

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
        button->FOnAfterClick = "AfterClick";
        rt.addForm(form.get());
    }
    void TearDown() override { rt.setScriptHooks(nullptr); }

    QString producedText()
    {
        const QString file = actions::LastReportFile();
        if (file.isEmpty())
            return "no file written; messages: " + ui.texts().join(" | ");
        const QString text = reporttest::pdfText(file).simplified();
        QFile::remove(file);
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
    EXPECT_EQ(actions::ReportStatement(rt, *button, *form),
              "SELECT name, company, amount FROM people WHERE company = 'Acme' AND (id <> 2 OR "
              "name = '$id') ORDER BY id");
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    const QString text = producedText();
    EXPECT_TRUE(text.contains("Ann")) << text.toStdString();
    EXPECT_FALSE(text.contains("Bob")) << text.toStdString();
    EXPECT_FALSE(text.contains("Иван")) << text.toStdString();
    EXPECT_TRUE(text.contains("Subtotal 10.5 in 1 rows")) << text.toStdString();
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
    ASSERT_TRUE(rt.db().exec("UPDATE people SET company = 'Ac''me' WHERE company = 'Acme'"));
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    const QString text = producedText();
    EXPECT_TRUE(text.contains("Company asked: Ac'me /")) << text.toStdString();
    EXPECT_TRUE(text.contains("Row Ann at Ac'me")) << text.toStdString();
    EXPECT_TRUE(text.contains("Row Bob at Ac'me")) << text.toStdString();
    EXPECT_FALSE(text.contains("Иван")) << text.toStdString();
    EXPECT_TRUE(button->FGetSqlStatement.startsWith("SELECT DISTINCT "));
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
    EXPECT_EQ(ui.messages[0].text,
              "Report file not found:\r" + m_dir.path() + "/Report/Sub/absent.fr3");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(hooks.afterClicks, 1);
    EXPECT_TRUE(actions::LastReportFile().isEmpty());
}

TEST_P(ReportButton, GridWithoutRowsOrChoiceStopsTheClick)
{
    if (stopped())
        return;
    auto *grid = new TdbStringGridEx(form->client());
    grid->setObjectName("grPeople");
    button->FActionType = TActionDbType::adbReport;
    button->FReportFile = "people.fr3";
    button->FResultControl = "GRPEOPLE";
    EXPECT_FALSE(actions::OnButtonClick(rt, *button));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, "Please, select record in grid.");
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_EQ(hooks.afterClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportButton, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

} // namespace
