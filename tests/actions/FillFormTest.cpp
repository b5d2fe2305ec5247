/*
 * Tests how a Show Record button on frmMain opens frmOrder for the grid's chosen row, and how the
 * Save and New Record buttons on that form then behave, on both SQLite and MySQL. SetUp makes
 * customer Ann and her order A-5, and a grid whose single row carries that order's id. It also
 * puts edits, a date picker and a tristate check box on frmOrder, bound to orders, customers and
 * suppliers. Tests close shown forms with zero-delay timers and check the messages that
 * RecordingUiServices records; its queued answers supply the user's replies.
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
#include "controls/dbCheckBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// The >id_customers line links orders to customers, which lets a load join in the customer's name;
// suppliers has no such link.
const char *TablesIni = "[customers]\n-name=TEXT\n"
                        "[orders]\n-number=TEXT\n>id_customers=customers\n_due=DATE\n"
                        "_paid=BOOLEAN\n_starts=TIME\n"
                        "[suppliers]\n-name=TEXT\n";

class Load : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        rt.setUi(&ui);
        openProject(TablesIni);
        if (stopped())
            return;
        // On fresh tables these rows take id 1, and the grid row, the expected statements and the
        // later id 2 all rely on that.
        ASSERT_TRUE(rt.db().exec("INSERT INTO customers (name) VALUES ('Ann')"));
        ASSERT_TRUE(rt.db().exec("INSERT INTO orders (number, id_customers) VALUES ('A-5', 1)"));

        main = new project::TAForm(rt);
        main->setObjectName("frmMain");
        rt.addForm(main);
        order = new project::TAForm(rt);
        order->setObjectName("frmOrder");
        rt.addForm(order);
        number = bound<TdbEdit>("orders", "number");
        customer = bound<TdbEdit>("customers", "name");
        supplier = bound<TdbEdit>("suppliers", "name");
        due = bound<TdbDateTimePicker>("orders", "due");
        paid = bound<TdbCheckBox>("orders", "paid");
        // Tristate lets an unset paid value load as partially checked instead of unchecked.
        paid->setTristate(true);
        save = new TdbButton(order->client());
        save->FActionType = TActionDbType::adbSaveRecord;
        save->FGeneralTable = "orders";
        // A New Record button on the order form; loading or saving an order gives it its parent
        // table and id.
        child = new TdbButton(order->client());
        child->FActionType = TActionDbType::adbNewRecord;

        grid = new TdbStringGridEx(main->client());
        grid->setObjectName("gridOrders");
        grid->FGeneralTable = "orders";
        grid->setTextColumns({"Number"});
        grid->AddRow();
        grid->setCells(0, 0, "A-5");
        // The row carries id 1, the order inserted above; the open button finds the chosen row in
        // the grid named by its FResultControl.
        grid->setRowID(0, 1);
        grid->setCurrentCell(0, 0);
        open = new TdbButton(main->client());
        open->FActionType = TActionDbType::adbShowRecord;
        open->FFormName = "frmOrder";
        open->FResultControl = "gridOrders";
    }
    void TearDown() override
    {
        // Both forms are deleted even when openProject stopped the test, since deleting a null
        // pointer does nothing.
        delete order;
        delete main;
    }

    // Makes a control of type T on the order form, bound to table.field. It has no name, so it can
    // join a save list only after a test names it.
    template <typename T> T *bound(const char *table, const char *field)
    {
        auto *c = new T(order->client());
        c->FTable = table;
        c->FField = field;
        return c;
    }

    platform::RecordingUiServices ui;
    project::TAForm *main = nullptr, *order = nullptr;
    TdbEdit *number, *customer, *supplier;
    TdbDateTimePicker *due;
    TdbCheckBox *paid;
    TdbButton *save = nullptr, *child = nullptr, *open = nullptr;
    TdbStringGridEx *grid;
};

} // namespace

TEST_P(Load, ShowRecordLoadsJoinedValuesAndBindsTheButtons)
{
    // Text in a control whose table the load does not reach is cleared, not kept.
    supplier->setText("left over");
    // Closing frmOrder once events run lets the click return instead of waiting with the form
    // open.
    QTimer::singleShot(0, order, [this] { order->close(); });
    ASSERT_TRUE(actions::OnButtonClick(rt, *open)) << ui.texts().join('|').toStdString();
    EXPECT_EQ(number->text(), "A-5");
    EXPECT_EQ(customer->text(), "Ann");     // through the join on id_customers
    EXPECT_TRUE(supplier->text().isEmpty()); // orders does not refer to suppliers
    EXPECT_FALSE(due->isChecked());
    // paid was never set in the row, so the tristate box shows a partial check.
    EXPECT_EQ(paid->checkState(), Qt::PartiallyChecked);
    // The load binds the save button to record 1, which makes its next save an UPDATE.
    EXPECT_EQ(save->FGeneralTableId, 1);
    EXPECT_EQ(child->FParentTable, "orders");
    EXPECT_EQ(child->FParentTableId, 1);
    EXPECT_EQ(order->dbAction, "ShowRecord");
    EXPECT_EQ(order->CalledForm, main);
    EXPECT_EQ(open->FGeneralTable, "orders");

    // Changing the loaded record and saving it updates that record.
    number->setObjectName("edNumber");
    save->FListControls = "edNumber";
    save->FCloseFormAfterSave = false;
    number->setText("A-6");
    const QString q(rt.dialect().identifierQuote());
    // Only the listed control's field is set, and the row is picked by the id the load bound.
    EXPECT_EQ(actions::BuildSaveStatement(rt, *save, *order).sql,
              "UPDATE " + q + "orders" + q + " SET " + q + "number" + q + "='A-6' WHERE id = 1");
    ASSERT_TRUE(actions::OnButtonClick(rt, *save));
    auto rs = rt.db().query("SELECT number FROM orders WHERE id = 1");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->text(0), "A-6");
    // After a successful save the button drops the id, so its next save would insert again.
    EXPECT_EQ(save->FGeneralTableId, -1);
}

TEST_P(Load, NothingChosenAndBrokenStatements)
{
    // With no selection and no rows, the button has no record to open: it reports this and leaves
    // its table as it was.
    grid->setCurrentCell(-1, -1);
    grid->clearSelection();
    grid->ClearRows();
    open->FGeneralTable = "before";
    EXPECT_FALSE(actions::OnButtonClick(rt, *open));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, "No record selected for editing.");
    EXPECT_EQ(open->FGeneralTable, "before");

    // A table that does not exist: the form is not shown and nothing is changed.
    ui.answers = {platform::No};
    TdbButton caller(main->client());
    caller.FFormName = "frmOrder";
    EXPECT_TRUE(actions::FillForm(rt, 1, caller, "nosuch").isEmpty());
    // Message parts are joined with \r; the text names the action and the form.
    EXPECT_TRUE(ui.messages.last().text.contains("\r\rAction (Show Record): \rfrmOrder\r\r"));
    EXPECT_FALSE(order->isVisible());
}

TEST_P(Load, NewChildRecordSavesTheUnsavedParentFirst)
{
    number->setObjectName("edNumber");
    number->setText("B-1");
    save->FListControls = "edNumber";
    // The order is not saved yet (-1), so New must save it before the child form can refer to it.
    save->FGeneralTableId = -1;
    child->FFormName = "frmLine";
    auto *line = new project::TAForm(rt);
    line->setObjectName("frmLine");
    rt.addForm(line);
    auto *lineSave = new TdbButton(line->client());
    lineSave->FActionType = TActionDbType::adbSaveRecord;
    lineSave->FGeneralTable = "lines";

    // frmLine is the form New opens; closing it once events run lets the click finish.
    QTimer::singleShot(0, line, [line] { line->close(); });
    ASSERT_TRUE(actions::OnButtonClick(rt, *child)) << ui.texts().join('|').toStdString();
    EXPECT_EQ(rt.saved.LastSavedTable, "orders");
    // Order A-5 already holds id 1, so the saved B-1 becomes id 2.
    EXPECT_EQ(rt.saved.LastSavedId, 2);
    EXPECT_FALSE(order->dbAction == "SaveRecord"); // the order form stayed open
    EXPECT_EQ(child->FParentTable, "orders");
    EXPECT_EQ(child->FParentTableId, 2);
    // The child form's save button receives the parent's table and id, and starts with no record
    // of its own (-1).
    EXPECT_EQ(lineSave->FParentTable, "orders");
    EXPECT_EQ(lineSave->FParentTableId, 2);
    EXPECT_EQ(lineSave->FGeneralTableId, -1);
    EXPECT_EQ(line->dbAction, "NewRecord");
    delete line;
}

// A save started by New that fails leaves the save button closing its form again afterwards.
TEST_P(Load, AFailedSaveBeforeANewChildKeepsTheButtonClosing)
{
    number->setObjectName("edNumber");
    save->FListControls = "edNumber";
    save->FGeneralTableId = -1;
    save->FCheckNotNull = true; // number is required and empty: the save stops
    child->FFormName = "frmLine";
    EXPECT_FALSE(actions::OnButtonClick(rt, *child));
    // FDoCloseForm is set back to true even though the save failed, so a later plain save still
    // closes the form.
    EXPECT_TRUE(save->FDoCloseForm);
}

// A stored date that cannot be shown ends the load with the conversion error.
TEST_P(Load, AnUnreadableDateEndsTheLoad)
{
    // Skipped on MySQL, the true parameter, where the column cannot hold this text; SQLite keeps
    // whatever text it is given.
    if (GetParam())
        GTEST_SKIP() << "the server keeps only valid dates";
    ASSERT_TRUE(rt.db().exec("UPDATE orders SET due = '31/12/2024'"));
    actions::OnButtonClick(rt, *open);
    ASSERT_FALSE(ui.messages.isEmpty());
    // The message is the conversion error itself; the picker stays unchecked and the form is never
    // shown.
    EXPECT_EQ(ui.messages.last().text, "'31/12/2024' is not a valid date and time");
    EXPECT_FALSE(due->isChecked());
    EXPECT_FALSE(order->isVisible());
}

// A time the user types into a time picker is saved and opens again, as do stored times.
TEST_P(Load, ATimePickerOpensTheTimesThatAreStored)
{
    // A time-only picker on orders.starts, named so that a save list can include it.
    auto *starts = bound<TdbDateTimePicker>("orders", "starts");
    starts->setKind("dtkTime");
    starts->setObjectName("dtpStarts");
    starts->setDisplayFormat("HH:mm:ss");
    // The hours selected as a click selects them, then the digits typed over the sections.
    starts->editor()->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(starts->editor(), "174802");
    ASSERT_EQ(starts->editor()->text(), "17:48:02");
    ASSERT_TRUE(starts->isChecked());
    save->FListControls = "dtpStarts";
    save->FGeneralTableId = 1;
    save->FCloseFormAfterSave = false;
    ASSERT_TRUE(actions::OnButtonClick(rt, *save)) << ui.texts().join('|').toStdString();
    auto rs = rt.db().query("SELECT starts FROM orders WHERE id = 1");
    ASSERT_TRUE(rs && rs->next());
    // MySQL keeps a TIME value; SQLite stores the time as text on the date 1899-12-30, with
    // milliseconds.
    EXPECT_EQ(rs->text(0), GetParam() ? "17:48:02" : "1899-12-30 17:48:02.000");

    // The empty entry leaves the value just saved in place, so the picker must show 17:48:02. The
    // other entries cover midnight, the last second of the day and a time with leading zeros.
    for (const char *stored : {"", "00:00:00", "23:59:59", "08:05:00"}) {
        SCOPED_TRACE(stored);
        if (*stored) {
            // Builds each value in the engine's own form, for example 1899-12-30 08:05:00.000 on
            // SQLite and 08:05:00 on MySQL, made into a literal by the dialect.
            const QString literal =
                rt.dialect().dateLiteral((GetParam() ? QString() : QStringLiteral("1899-12-30 ")) +
                                         stored + (GetParam() ? "" : ".000"));
            ASSERT_TRUE(rt.db().exec("UPDATE orders SET starts = " + literal));
        }
        ui.messages.clear();
        // Unchecking first shows that the load, not an earlier value, checks the picker.
        starts->setChecked(false);
        QTimer::singleShot(0, order, [this] { order->close(); });
        ASSERT_TRUE(actions::OnButtonClick(rt, *open)) << ui.texts().join('|').toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join('|').toStdString();
        EXPECT_TRUE(starts->isChecked());
        EXPECT_EQ(starts->dateTime().time().toString("HH:mm:ss"), *stored ? stored : "17:48:02");
    }
}

// Runs every test twice: false on SQLite and true on MySQL.
INSTANTIATE_TEST_SUITE_P(Engines, Load, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySql" : "Sqlite"; });
