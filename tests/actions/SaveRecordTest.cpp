/*
 * Tests of the save-record action and of button clicks, run once against SQLite and once against
 * MySQL. Each test starts from the same fixture: a project holding the customers, orders and
 * regions tables, and one form with four bound controls and a save button. BuildSaveStatement is
 * checked for the exact SQL text, and SaveRecord and OnButtonClick for what they write and return.
 * RecordingUiServices collects every hint and message, and it answers questions from a queued
 * list, so the tests can read what the user would have been told. Tests that do no database work
 * skip the MySQL run.
 */
#include "project/AForm.h"
#include "actions/ButtonActions.h"
#include "actions/FillDictionaries.h"
#include "actions/SaveRecord.h"
#include "project/Schema.h"
#include "records/TableDefinitions.h"
#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbEdit.h"
#include "controls/dbEditCount.h"
#include "controls/dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// The customers table links to orders and regions. Its name column is the one the save refuses to
// leave empty, and record_count is the column the TdbEditCount fills.
const char *TablesIni = "[orders]\n-number=TEXT\n"
                        "[customers]\n*record_count=10\n-name=TEXT\n_active=BOOLEAN\n"
                        "_qty=INTEGER\n>id_orders=orders\n>id_regions=regions\n"
                        "[regions]\nisdictionary=1\n-name=TEXT\n";

class Save : public testsupport::ProjectDatabaseTest
{
protected:
    // If stopped() is true, SetUp returns before seeding or building the form, so form and the
    // control pointers stay unset.
    void SetUp() override
    {
        rt.setUi(&ui);
        openProject(TablesIni);
        if (stopped())
            return;
        // These two rows are each the first in a fresh table, and the tests use 1 as their ids
        // (FParentTableId = 1, setItemID(1)).
        ASSERT_TRUE(rt.db().exec("INSERT INTO orders (number) VALUES ('A-1')"));
        ASSERT_TRUE(rt.db().exec("INSERT INTO regions (name) VALUES ('North')"));

        // The controls are parented to the form's client area, so destroying form destroys them
        // too.
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmCustomer");
        name = new TdbEdit(form->client());
        name->setObjectName("edName");
        name->FTable = "customers";
        name->FField = "name";
        active = new TdbCheckBox(form->client());
        active->setObjectName("chbActive");
        active->FTable = "customers";
        active->FField = "active";
        region = new TdbComboBox(form->client());
        region->setObjectName("cbRegion");
        region->FForeignKey = "customers.id_regions";
        // The leading item with id -1 is the unchosen state.
        region->addItem("", -1);
        region->addItem("North", 1);
        counter = new TdbEditCount(form->client());
        counter->setObjectName("cnt");
        counter->FTable = "customers";
        // This begin value is the 10 that appears as record_count in both the INSERT and the
        // UPDATE.
        counter->FBeginValue = 10;
        button = new TdbButton(form->client());
        button->FActionType = TActionDbType::adbSaveRecord;
        button->FGeneralTable = "customers";
        // An id of -1 makes the save build an INSERT; after a successful insert the button holds
        // the new id and the next save builds an UPDATE.
        button->FGeneralTableId = -1;
        // The irregular spacing after the commas is deliberate: all four controls are still found,
        // as the expected column list shows.
        button->FListControls = "edName, chbActive,cbRegion,cnt";
        button->FCloseFormAfterSave = false;
    }

    // The expected SQL is built with the active dialect's quoting, so the same strings hold for
    // both engines.
    QString q(const char *name) const { return rt.dialect().quoteIdentifier(name); }

    platform::RecordingUiServices ui;
    std::unique_ptr<project::TAForm> form;
    TdbEdit *name;
    TdbCheckBox *active;
    TdbComboBox *region;
    TdbEditCount *counter;
    TdbButton *button;
};

} // namespace

TEST_P(Save, InsertThenUpdateWithTheExactStatements)
{
    name->setText("O'Brien");
    active->setChecked(true);
    region->setItemID(1);
    button->FParentTable = "orders";
    button->FParentTableId = 1;
    // Columns from the listed controls come first and are quoted, followed by the bare counter
    // column and the parent link id_orders. The quote in O'Brien is doubled, and the checked box
    // becomes 1.
    const auto insert = actions::BuildSaveStatement(rt, *button, *form);
    EXPECT_EQ(insert.sql, "INSERT INTO " + q("customers") + " (" + q("name") + "," + q("active") +
                              "," + q("id_regions") + ",record_count,id_orders) VALUES " +
                              "('O''Brien',1,1,10,1);");

    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form)) << ui.texts().join('|').toStdString();
    const int id = button->FGeneralTableId;
    EXPECT_GT(id, 0);
    EXPECT_EQ(rt.saved.LastSavedId, id);
    EXPECT_EQ(rt.saved.LastSavedTable, "customers");
    EXPECT_EQ(form->Hint, "customers");
    EXPECT_EQ(button->FParentTableId, -1); // the parent link is cleared after the insert

    // Editing the record: a plain list of assignments, lookup column bare, counter kept.
    name->setText("O'Neil");
    // id_orders is missing here because the parent link was cleared by the insert above.
    const auto update = actions::BuildSaveStatement(rt, *button, *form);
    EXPECT_EQ(update.sql, "UPDATE " + q("customers") + " SET " + q("name") + "='O''Neil'," +
                              q("active") + "=1,id_regions=1,record_count=10 WHERE id = " +
                              QString::number(id));
    // The record keeps id_orders = 1 from the insert, because the UPDATE does not touch that
    // column.
    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form));
    auto rs = rt.db().query("SELECT name, active, id_regions, record_count, id_orders FROM customers");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->text(0), "O'Neil");
    EXPECT_EQ(rs->integer(1), 1);
    EXPECT_EQ(rs->integer(2), 1);
    EXPECT_EQ(rs->integer(3), 10);
    EXPECT_EQ(rs->integer(4), 1);
}

TEST_P(Save, RequiredFieldsAndNothingToAdd)
{
    // name is required and empty: a hint, nothing written.
    EXPECT_FALSE(actions::SaveRecord(rt, *button, *form));
    ASSERT_EQ(ui.hints.size(), 1);
    EXPECT_EQ(ui.hints[0], "|This field is required. Please enter a value for the field.");

    // None of the listed names matches a control, so the save reports that there is nothing to
    // add, even though a parent link is set.
    button->FListControls = "nosuchcontrol";
    button->FParentTable = "orders";
    button->FParentTableId = 1;
    EXPECT_FALSE(actions::SaveRecord(rt, *button, *form));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, "No data to add.");
    EXPECT_EQ(ui.messages[0].caption, "Error");

    // A multi-select combo refuses saving, and the message names the control as form.control.
    region->FMultiSelect = true;
    button->FListControls = "cbRegion";
    EXPECT_FALSE(actions::SaveRecord(rt, *button, *form));
    EXPECT_EQ(ui.messages.last().text,
              "Component: frmCustomer.cbRegion\r\rNot permitted to use ComboBox with the "
              "property MultiSelect=True for saving record.");
    // None of the three failed attempts wrote a row.
    auto rs = rt.db().query("SELECT COUNT(*) FROM customers");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->integer(0), 0);
}

TEST_P(Save, FailingStatementStopsTheAction)
{
    name->setText("x");
    // The statement fails because the table does not exist.
    button->FGeneralTable = "missing_table";
    // Answering No to the question leaves the error message as the only recorded message.
    ui.answers = {platform::No}; // no need to see the statement
    EXPECT_FALSE(actions::SaveRecord(rt, *button, *form));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith("Error message: \r"));
    // After a failed save, the form hint and the button id both stay as they were.
    EXPECT_TRUE(form->Hint.isEmpty());
    EXPECT_EQ(button->FGeneralTableId, -1);
}

TEST_P(Save, SearchHandsItsSettingsToTheGrid)
{
    // The test does no database work, so it runs only in the SQLite instance.
    if (GetParam())
        GTEST_SKIP() << "no database work here";
    auto *grid = new TdbStringGridEx(form->client());
    grid->setObjectName("gridResult");
    grid->FCustomOrderBy = "name DESC";
    grid->FParentTableId = 5;
    auto *search = new TdbButton(form->client());
    search->FActionType = TActionDbType::adbSearch;
    // The grid is found under "gridResult" although the name is given in capitals.
    search->FResultControl = "GRIDRESULT";
    search->FGeneralTable = "customers";
    search->FListFields = "customers.name";
    // The search button copies its table, fields and ordering into the result grid, resets the
    // grid's parent id and runs the grid once.
    ASSERT_TRUE(actions::OnButtonClick(rt, *search));
    EXPECT_EQ(grid->FGeneralTable, "customers");
    EXPECT_EQ(grid->FListFields, "customers.name");
    EXPECT_TRUE(grid->FCustomOrderBy.isEmpty()); // an empty ordering is copied too
    EXPECT_EQ(grid->FParentTableId, -1);
    EXPECT_EQ(grid->ExecuteCount, 1);
}

// The parameter selects the engine; the lambda gives each instance a readable name.
INSTANTIATE_TEST_SUITE_P(Engines, Save, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySql" : "Sqlite"; });

TEST_P(Save, ClickingSavesAndResetsTheIdUnlessKept)
{
    name->setText("First");
    // After a save from a click the id is reset to -1, unless FDontResetID is set.
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_EQ(button->FGeneralTableId, -1); // a second click inserts another record
    name->setText("Second");
    button->FDontResetID = true;
    // FDontResetID keeps the saved id for this one click and is cleared afterwards, so the next
    // click resets as usual.
    ASSERT_TRUE(actions::OnButtonClick(rt, *button));
    EXPECT_EQ(button->FGeneralTableId, rt.saved.LastSavedId);
    EXPECT_FALSE(button->FDontResetID);
    auto rs = rt.db().query("SELECT COUNT(*) FROM customers");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->integer(0), 2);
}

// An UPDATE of a record that someone deleted meanwhile saves nothing: the user is told and
// the form stays open.
TEST_P(Save, SavingADeletedRecordSaysSo)
{
    name->setText("Gone");
    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form));
    ASSERT_TRUE(rt.db().exec("DELETE FROM customers"));
    button->FCloseFormAfterSave = true;
    rt.addForm(form.get());
    form->show();
    name->setText("Gone again");
    // The UPDATE finds no row, so the save fails and tells the user; FCloseFormAfterSave does not
    // close the form.
    EXPECT_FALSE(actions::SaveRecord(rt, *button, *form));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().text.contains("deleted"));
    EXPECT_TRUE(form->isVisible());
    // Saving the same values again still finds an existing record.
    ASSERT_TRUE(rt.db().exec("INSERT INTO customers (name) VALUES ('Same')"));
    // The row now exists, and an UPDATE that changes no value must still count as finding the
    // record.
    button->FGeneralTableId = int(rt.db().lastInsertId());
    button->FCloseFormAfterSave = false;
    name->setText("Same");
    button->FListControls = "edName";
    EXPECT_TRUE(actions::SaveRecord(rt, *button, *form)) << ui.texts().join('|').toStdString();
}

// Grids that show their own SQL text re-run that text when a save refreshes them.
TEST_P(Save, RefreshedGridsRunTheirOwnSqlText)
{
    if (GetParam())
        GTEST_SKIP() << "no database work here";
    auto *grid = new TdbStringGridEx(form->client());
    grid->FGeneralTable = "customers";
    grid->FAutoExecute = true;
    grid->FSQL = "SELECT * FROM customers";
    rt.addForm(form.get());
    form->show();
    // Refreshing the customers dictionaries reaches the open form's grid. Because FSQL is set, the
    // grid re-runs that SQL text instead of its usual execute.
    actions::FillDictionaries(rt, "customers");
    EXPECT_EQ(grid->SQLExecuteCount, 1);
    EXPECT_EQ(grid->ExecuteCount, 0);
}

// A form that is already open is not shown modally a second time.
TEST_P(Save, ShowingAnOpenFormDoesNotNestAModalLoop)
{
    if (GetParam())
        GTEST_SKIP() << "no database work here";
    rt.addForm(form.get());
    auto *other = new project::TAForm(rt);
    other->setObjectName("frmOther");
    rt.addForm(other);
    // The other form is already visible before the show action runs.
    other->show();
    auto *show = new TdbButton(form->client());
    show->FActionType = TActionDbType::adbShowForm;
    show->FFormName = "frmOther";
    ASSERT_TRUE(actions::OnButtonClick(rt, *show)); // returns at once
    EXPECT_TRUE(other->isVisible());
    delete other;
}

// The show action opens frmOther modally. The close button's click has to run inside that modal
// loop, so it is posted through a zero-delay timer before the show.
TEST_P(Save, ShowAndCloseForms)
{
    if (GetParam())
        GTEST_SKIP() << "no database work here";
    rt.addForm(form.get());
    auto *other = new project::TAForm(rt);
    other->setObjectName("frmOther");
    rt.addForm(other);
    auto *closeButton = new TdbButton(other->client());
    closeButton->FActionType = TActionDbType::adbCloseForm;
    auto *show = new TdbButton(form->client());
    show->FActionType = TActionDbType::adbShowForm;
    show->FFormName = "frmOther";
    // The form is modal: close it from inside, as a user would.
    QTimer::singleShot(0, closeButton, [&] { actions::OnButtonClick(rt, *closeButton); });
    ASSERT_TRUE(actions::OnButtonClick(rt, *show));
    // Closing the form records the action name and which form opened it.
    EXPECT_EQ(other->dbAction, "CloseForm");
    EXPECT_EQ(other->CalledForm, form.get());
    EXPECT_FALSE(other->isVisible());
    // The name differs only in case, so it matches no form; the click still returns true and opens
    // no modal loop.
    show->FFormName = "frmother"; // form names are exact
    EXPECT_TRUE(actions::OnButtonClick(rt, *show));
    // other is not owned by the fixture, so the test deletes it itself.
    delete other;
}
