/*
 * Runs a Qt grid bound to a project database through its main paths on both database engines.
 * These paths are query building, cell text and footers, selection and sorting, search and SQL
 * buttons with hostile input, cell and input-line editing, deletes and loads that are interrupted
 * while running. The fixture builds a small schema and a form holding one orders grid, and each
 * test changes that grid's field lists before calling dbExecute or dbSQLExecute. Every test then
 * reads the results back through the grid's model, the recorded UI messages and clipboard, and
 * direct scalar queries.
 */
#include "ProjectDatabaseTest.h"
#include "actions/ButtonActions.h"
#include "actions/FillDictionaries.h"
#include "actions/RecordActions.h"
#include "controls/GridParts.h"
#include "controls/dbButton.h"
#include "controls/dbEdit.h"
#include "controls/dbStringGridEx.h"
#include "db/SqliteDatabase.h"
#include "project/AForm.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QValidator>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace controls;

namespace
{

// Schema in the project's table notation. orders carries a column of each kind the tests edit
// (TEXT, CURRENCY, BOOLEAN, DATE, INTEGER, DATETIME, TIME) and a link to clients. items links to
// orders with a ^ line, which the delete test shows cascading. refs links to clients with a >
// line, which the delete test shows refusing. The 7 that the hidden-column test expects for qty
// matches the @qty=7 line.
const char *Tables = "[clients]\n-name=TEXT\n"
                     "[orders]\n-note=TEXT\n_amount=CURRENCY\n@3amount=2\n@4amount=1\n"
                     "@1amount=\"( $ )\"\n_paid=BOOLEAN\n_day=DATE\n_qty=INTEGER\n@qty=7\n"
                     "_at=DATETIME\n_starts=TIME\n"
                     ">id_clients=clients\n"
                     "[items]\n_text=TEXT\n^id_orders=orders\n"
                     "[refs]\n_text=TEXT\n>id_clients=clients\n";

// Fixture parameterised on the engine. Every test starts from two clients, three orders (the third
// has no amount, paid, day or qty), one item under order 1 and one ref to client 2.
class Grid : public testsupport::ProjectDatabaseTest
{
protected:
    // The order matters. The UI recorder is installed before the project opens so that any message
    // is captured, and the project must exist before rows are inserted and the form is registered.
    void SetUp() override
    {
        // Later assertions read back messages, hints, answers and the clipboard through this
        // recorder.
        rt.setUi(&ui);
        openProject(Tables);
        // The project could not be opened, for example because the engine is unavailable, so SetUp
        // stops and does not touch a database that is not there.
        if (stopped())
            return;
        if (!isMySQL()) {
            ASSERT_TRUE(rt.db().exec("PRAGMA foreign_keys = ON"));
        }
        // The ids come out as 1 to 3 for orders, and the tests rely on that. Amounts 1234.5 and 10
        // make the currency sum 1244.50, and qty values 3 and 12 make the maximum 12. The doubled
        // quote in 'it''s second' tests escaping all the way to the copied text.
        for (const char *sql :
             {"INSERT INTO clients (name) VALUES ('Ann')",
              "INSERT INTO clients (name) VALUES ('Bob')",
              "INSERT INTO orders (note, amount, paid, day, qty, id_clients) VALUES "
              "('first', 1234.5, 1, '2024-03-01', 3, 1)",
              "INSERT INTO orders (note, amount, paid, day, qty, id_clients) VALUES "
              "('it''s second', 10, 0, '2024-03-02', 12, 2)",
              "INSERT INTO orders (note, amount, qty, id_clients) VALUES ('third', NULL, NULL, 1)",
              "INSERT INTO items (text, id_orders) VALUES ('l1', 1)",
              "INSERT INTO refs (text, id_clients) VALUES ('r', 2)"})
            ASSERT_TRUE(rt.db().exec(sql)) << rt.db().errorText().toStdString();
        // The form is owned here, while the grid and any later widgets are its children and go
        // away with it.
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmMain");
        rt.addForm(form.get());
        // Lets dbExecute fill the lookup lists that foreign-key columns show, such as client
        // names.
        rt.fillDictionaries = [this](const QString &table) {
            actions::FillDictionaries(rt, table);
        };
        // Raw pointer owned by the form's client area. A test that deletes the grid sets this to
        // null afterwards.
        grid = new TdbStringGridEx(form->client());
        grid->setObjectName("gridOrders");
        grid->FGeneralTable = "orders";
        // "#" is the row-number column. Including the hidden key, this gives 7 columns: No, Note,
        // Client, Amount, Paid, Qty and KEY.
        grid->FListFields = "#,orders.note,clients.name,orders.amount,orders.paid,orders.qty";
        grid->FListFieldsNames = "No,Note,Client,Amount,Paid,Qty";
        // One footer per listed field, in the form Kind:text, with ^ marking where the value goes.
        // For example, "Sum:Total ^ net" renders as "Total 1.244,50 net".
        grid->FListFooters = "None:^,Count:n=^,None:^,Sum:Total ^ net,None:^,Maximum:^";
        // A fixed sort by id keeps row positions predictable, so row 0 is order 1.
        grid->FSortField = "orders.id";
    }

    // Quotes an identifier the way the current engine's dialect does.
    QString q(const char *name) const { return rt.dialect().quoteIdentifier(name); }
    QString scalar(const QString &sql)
    {
        auto rs = rt.db().query(sql);
        return rs && rs->next() ? rs->text(0) : QStringLiteral("<none>");
    }

    // Comma decimal and point thousands for the whole test, which is why amounts read " $
    // 1.234,50".
    testsupport::ScopedFormatSettings formats{testsupport::commaFormats()};
    platform::RecordingUiServices ui;
    std::unique_ptr<project::TAForm> form;
    TdbStringGridEx *grid = nullptr;
};

} // namespace

// Covers the plain path: column typing, cell text, footers, selection, copying, sorting and find.
TEST_P(Grid, StandardQueryFillsColumnsCellsFootersAndCopies)
{
    grid->dbExecute();
    // 3 rows, one per order. On failure the recorded UI texts show why.
    ASSERT_EQ(grid->rowCount(), 3) << ui.texts().join('|').toStdString();
    ASSERT_EQ(grid->columnCount(), 7);
    // The "#" column is typed AUTOINC and clients.name is typed FK, resolved through
    // orders.id_clients.
    EXPECT_EQ(grid->gridColumn(0).FFieldType, "AUTOINC");
    EXPECT_EQ(grid->gridColumn(2).FFieldType, "FK");
    EXPECT_EQ(grid->gridColumn(2).FForeignKeyFull, "orders.id_clients");
    // The seventh column holds the record id and stays hidden.
    EXPECT_EQ(grid->gridColumn(6).FFieldName, "KEY");
    EXPECT_TRUE(grid->isColumnHidden(6));
    // Cells takes (column, row), so this is the row number of the second row.
    EXPECT_EQ(grid->Cells(0, 1), "2");
    EXPECT_EQ(grid->Cells(2, 1), "Bob");
    EXPECT_EQ(grid->Cells(3, 0), " $ 1.234,50"); // currency mask with its text before
    // The boolean column shows Yes and No. Order 3 has NULL paid and NULL qty, so both cells are
    // empty.
    EXPECT_EQ(grid->Cells(4, 0), "Yes");
    EXPECT_EQ(grid->Cells(4, 1), "No");
    EXPECT_EQ(grid->Cells(4, 2), "");
    EXPECT_EQ(grid->Cells(5, 2), "");
    // The row count is 3, the amount sum is 1234.50 + 10 + nothing = 1244.50, and the qty maximum
    // is max(3, 12) = 12.
    EXPECT_EQ(grid->gridModel()->footerText(1), "n=3");
    EXPECT_EQ(grid->gridModel()->footerText(3), "Total 1.244,50 net");
    EXPECT_EQ(grid->gridModel()->footerText(5), "12");
    EXPECT_TRUE(grid->FIsUsed);
    // The generated statement reads the id column under the alias $autoinc first.
    EXPECT_TRUE(grid->FGetSqlStatement.startsWith("SELECT DISTINCT \"$autoinc\","));

    // The selection is kept by position across queries; an id selects its row.
    grid->setItemID(2);
    // Id 2 is the second row when sorting by id, so the current row becomes index 1.
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->itemID(), 2);
    EXPECT_EQ(grid->sqlValue(), "2");
    // Copying joins cells with tabs and skips the hidden id. Quotes come out unescaped and the
    // currency keeps its mask.
    grid->copySelectedRow();
    EXPECT_EQ(ui.clipboard, "2\tit's second\tBob\t $ 10,00\tNo\t12");
    // Copying all rows ends every row with CR LF, and the empty cells of order 3 still leave their
    // tab separators.
    grid->copyAllRows();
    EXPECT_EQ(ui.clipboard, "1\tfirst\tAnn\t $ 1.234,50\tYes\t3\r\n"
                            "2\tit's second\tBob\t $ 10,00\tNo\t12\r\n"
                            "3\tthird\tAnn\t\t\t\r\n");
    // Re-running the query keeps id 2 selected.
    grid->dbExecute();
    EXPECT_EQ(grid->itemID(), 2);

    // Sorting by a header keeps the ids with their rows.
    grid->sortByColumn(5, Qt::DescendingOrder);
    EXPECT_EQ(grid->dbIndexToID(0), 2);
    EXPECT_EQ(grid->itemID(), 2);

    // Finding: every hit in turn, then from the beginning again.
    EXPECT_TRUE(grid->findNext("I", false));
    const int firstHit = grid->FFindRow;
    while (grid->findNext("i", false)) {
    }
    // After the last hit, the next search wraps and returns the first hit found in this sequence.
    EXPECT_TRUE(grid->findNext("i", false));
    EXPECT_EQ(grid->FFindRow, firstHit);
}

// An empty cell is not counted, not averaged and not a distinct value.
TEST_P(Grid, FootersLookAtCellsThatHoldSomething)
{
    // Adds order 4 with an empty note, qty 3, client 2 and no amount or paid. This gives 4 rows.
    ASSERT_TRUE(rt.db().exec("INSERT INTO orders (note, qty, id_clients) VALUES ('', 3, 2)"));
    grid->FListFooters = "Distinct:^,Count:^,Count:^,Count:^,Count:^,Average:^";
    grid->dbExecute();
    ASSERT_EQ(grid->rowCount(), 4);
    // Distinct row numbers: 4. Notes counted: 3, because '' is not counted. Clients: 4. Amounts:
    // 2. Paid values: 2. Average qty: (3 + 12 + 3) / 3 = 6, with the NULL left out.
    const QStringList expected = {"4", "3", "4", "2", "2", "6"};
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(grid->gridModel()->footerText(c), expected[c]) << c;
    grid->FListFooters = "None:^,Distinct:^,Distinct:^,Distinct:^,Distinct:^,Distinct:^";
    grid->dbExecute();
    // Distinct notes are first, it's second and third, so 3, and the empty note is not a value.
    // Clients: Ann and Bob. Amounts: 1234.5 and 10. Paid: Yes and No. Qty: 3 and 12.
    const QStringList distinct = {"", "3", "2", "2", "2", "2"};
    for (int c = 0; c < distinct.size(); ++c)
        EXPECT_EQ(grid->gridModel()->footerText(c), distinct[c]) << c;
}

TEST_P(Grid, EmptyResultAndFailingQuery)
{
    // A filter that matches nothing still builds the columns.
    grid->FFilter = "orders.id < 0";
    grid->dbExecute();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->columnCount(), 7);
    // With no rows there is no current record, so itemID reports -1.
    EXPECT_EQ(grid->itemID(), -1);
    // An empty sum still renders through the footer template as zero.
    EXPECT_EQ(grid->gridModel()->footerText(3), "Total 0,00 net");

    // The last good statement is kept so that it can be compared after a failure.
    const QString before = grid->FGetSqlStatement;
    // An unknown column makes the query fail. The grid is cleared to no columns, keeps the
    // previous statement and shows an error message.
    grid->FListFields = "orders.nosuchcolumn";
    grid->dbExecute();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->columnCount(), 0);
    EXPECT_EQ(grid->FGetSqlStatement, before);
    EXPECT_TRUE(ui.texts().join('|').contains("Error message: \r"))
        << ui.texts().join('|').toStdString();
}

// A search button passes the edit's text into the grid query through the edit's "%s%" filter. No
// text changes the statement's structure, and the table survives.
TEST_P(Grid, SearchButtonRunsTheGridWithHostileText)
{
    auto *edit = new TdbEdit(form->client());
    edit->setObjectName("edNote");
    edit->FTable = "orders";
    edit->FField = "note";
    edit->FFilter = "%s%";
    auto *search = new TdbButton(form->client());
    search->FActionType = TActionDbType::adbSearch;
    search->FResultControl = "gridOrders";
    search->FGeneralTable = "orders";
    search->FListFields = "orders.note,clients.name";
    search->FListControls = "edNote";
    // Each pair is the typed text and the expected row count. "it's" matches one note. The
    // injection attempts match nothing. "%" matches all 3 notes, because it acts as a wildcard
    // inside "%s%".
    for (const auto &[text, found] :
         std::initializer_list<std::pair<const char *, int>>{{"it's", 1},
                                                             {"x' OR '1'='1", 0},
                                                             {"%", 3},
                                                             {"\\", 0},
                                                             {"'); DROP TABLE orders; --", 0}}) {
        edit->setText(text);
        ASSERT_TRUE(actions::OnButtonClick(rt, *search));
        EXPECT_EQ(grid->rowCount(), found) << text;
    }
    // Still three orders, so the DROP TABLE text never ran as SQL.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders"), "3");
}

// A grid with its own SQL and no general table. The general table is taken from the FROM clause, a
// caption named delete_col drops its column, and the id column becomes the hidden key.
TEST_P(Grid, CustomQueryDropsDeleteColumnsAndTakesTheId)
{
    grid->FGeneralTable.clear();
    grid->FListFieldsNames = "Note,delete_col,Amount";
    grid->FListFooters = "Count:^,None:^,Sum:^";
    // Odd spacing and a CR LF inside the select list must still be parsed.
    grid->FSQL = "SELECT note,\r\n  id ,  amount FROM  orders ORDER BY id";
    grid->dbSQLExecute();
    EXPECT_EQ(grid->FGeneralTable, "orders");
    ASSERT_EQ(grid->rowCount(), 3);
    // Three columns: note, amount and the hidden id. The caption list maps Note, dropped, Amount
    // onto the note, id and amount columns.
    ASSERT_EQ(grid->columnCount(), 3); // note, amount, the hidden id
    EXPECT_EQ(grid->gridColumn(1).caption, "Amount");
    EXPECT_EQ(grid->Cells(0, 1), "it's second");
    // Row 1 is order 2, so the hidden id gives 2.
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(grid->itemID(), 2);
}

// The input line inserts a new record linked to the parent. Fields left blank are stored as NULL.
TEST_P(Grid, InputLineInsertsWithTheParentLinkAndNulls)
{
    grid->FListFields = "orders.note,clients.name,orders.paid,orders.amount";
    grid->FListFieldsNames = "Note,Client,Paid,Amount";
    grid->FListFooters.clear();
    grid->FParentTable = "clients";
    // With parent client 2, only Bob's order shows, so there is 1 row.
    grid->FParentTableId = 2;
    grid->setAllowCreate(true);
    grid->dbExecute();
    ASSERT_EQ(grid->rowCount(), 1);
    GridInputLine *input = grid->inputLine();
    ASSERT_NE(input, nullptr);
    // The note is required: nothing is inserted without it.
    input->setInputText(3, "2,5");
    EXPECT_FALSE(grid->insertFromInputLine());
    EXPECT_EQ(ui.hints.size(), 1);
    input->setInputText(0, "new 'one'");
    // Item 1 of the paid column's choices is Yes.
    input->setInputItem(2, 1); // Yes
    ASSERT_TRUE(grid->insertFromInputLine()) << ui.texts().join('|').toStdString();
    // New row id 4. The quotes in the note are stored as typed, and the "2,5" typed under comma
    // formats is stored as 2.5.
    EXPECT_EQ(scalar("SELECT note FROM orders WHERE id=4"), "new 'one'");
    EXPECT_EQ(scalar("SELECT id_clients FROM orders WHERE id=4"), "2");
    EXPECT_EQ(scalar("SELECT paid FROM orders WHERE id=4"), "1");
    EXPECT_EQ(scalar("SELECT amount FROM orders WHERE id=4"), "2.5");
    // day was never typed, so it is NULL rather than an empty or zero date.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders WHERE id=4 AND day IS NULL"), "1");
    // The new row appears under the parent and becomes the current item.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->itemID(), 4);
}

// A column of a table the grid reaches through another one can neither be edited nor typed
// into the input line: the grid could only write it into its own table.
TEST_P(Grid, ColumnsOfOtherTablesAreReadOnly)
{
    grid->FListFields = "orders.note,items.text";
    grid->FListFieldsNames = "Note,Item";
    grid->FListFooters.clear();
    grid->setAllowEdit(true);
    grid->setAllowCreate(true);
    grid->dbExecute();
    // The grid must build both columns. Otherwise the recorded UI texts explain the failure.
    ASSERT_EQ(grid->columnCount() >= 2, true) << ui.texts().join('|').toStdString();
    EXPECT_TRUE(grid->gridColumn(0).editable);
    EXPECT_FALSE(grid->gridColumn(1).editable);
    // The items column's input is present but read-only.
    auto *item = qobject_cast<QLineEdit *>(grid->inputLine()->input(1));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isReadOnly());
    auto *note = qobject_cast<QLineEdit *>(grid->inputLine()->input(0));
    ASSERT_NE(note, nullptr);
    QTest::keyClicks(note, "fourth");
    // Typing into the read-only field adds nothing. Return in the note field inserts, and it must
    // do so without any message about the items column.
    QTest::keyClicks(item, "l9");
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders WHERE note='fourth'"), "1");
}

// Widths kept from one start to the next (hidden columns kept as 0) never hide a column that
// shows, also when the grid lists more fields than captions.
TEST_P(Grid, KeptWidthsNeverHideAColumn)
{
    // Three fields but only two captions, so one column shows with no caption.
    grid->FListFields = "orders.note,orders.qty,orders.amount";
    grid->FListFieldsNames = "Note,Qty";
    grid->FListFooters.clear();
    QList<int> kept;
    // Three simulated starts. Each one builds a fresh grid, applies the widths saved by the
    // previous start, runs the query and saves the widths again.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        auto *next = new TdbStringGridEx(form->client());
        next->setObjectName(QString("gridNext%1").arg(start));
        next->FGeneralTable = "orders";
        next->FListFields = grid->FListFields;
        next->FListFieldsNames = grid->FListFieldsNames;
        next->FSortField = "orders.id";
        next->setTextColumns(next->FListFieldsNames.split(u','));
        // As the settings file gives them back at start-up.
        if (!kept.isEmpty())
            next->addLayoutColumns(int(kept.size()) - next->columnCount());
        for (int c = 0; c < kept.size() && c < next->columnCount(); ++c)
            if (!next->isColumnHidden(c))
                next->setColumnWidth(c, kept[c]);
        next->dbExecute();
        kept.clear();
        for (int c = 0; c < next->columnCount(); ++c) {
            // Hidden columns are saved as 0. Every visible column must come out of dbExecute wider
            // than 0.
            kept << (next->isColumnHidden(c) ? 0 : next->columnWidth(c));
            if (!next->isColumnHidden(c)) {
                EXPECT_GT(next->columnWidth(c), 0) << c;
            }
        }
        delete next;
    }
}

// Expressions and aggregates of a grid's own statement are numbers where their values are:
// they sum in the footer and sort as numbers.
TEST_P(Grid, CalculatedColumnsOfAStatementAreNumbers)
{
    // Groups are (client 2, 10), (client 1, 1234.5) and (client 1, NULL). The totals are 12, 3 and
    // NULL, and the doubled amounts are 20, 2469 and NULL.
    grid->FSQL = "SELECT id_clients, SUM(qty) AS total, amount * 2 AS twice FROM orders "
                 "GROUP BY id_clients, amount ORDER BY id_clients DESC, amount DESC";
    grid->FListFieldsNames = "Client,Total,Twice";
    grid->FListFooters = "None:^,Sum:S=^,Sum:T=^";
    grid->dbSQLExecute();
    ASSERT_EQ(grid->rowCount(), 3) << ui.texts().join('|').toStdString();
    EXPECT_EQ(grid->gridColumn(1).kind, GridColumnKind::Number);
    EXPECT_EQ(grid->gridColumn(2).kind, GridColumnKind::Number);
    // Sum of totals: 12 + 3 = 15. Sum of doubled amounts: 20 + 2469 = 2489. Both columns are
    // treated as numbers, not text.
    EXPECT_EQ(grid->gridModel()->footerText(1), "S=15");
    EXPECT_EQ(grid->gridModel()->footerText(2), "T=2489");
}

// A "None" footer leaves the column's number format alone; the highest and lowest dates show
// as dates.
TEST_P(Grid, FootersKeepFormatsAndShowDates)
{
    // orders.day is listed twice so that one column can show a maximum and the other a minimum.
    grid->FListFields = "orders.amount,orders.day,orders.day";
    grid->FListFieldsNames = "Amount,Last,First";
    grid->FListFooters = "None:^,Maximum:^,Minimum:from ^";
    grid->dbExecute();
    grid->setItemID(1);
    // The amount cell keeps its currency mask even though its footer is None.
    EXPECT_EQ(grid->Cells(0, grid->currentRow()), " $ 1.234,50");
    // The latest day is 2024-03-02 and the earliest is 2024-03-01, both shown in the dd.mm.yyyy
    // form, and the text around ^ still applies.
    EXPECT_EQ(grid->gridModel()->footerText(1), "02.03.2024");
    EXPECT_EQ(grid->gridModel()->footerText(2), "from 01.03.2024");
}

// A column the script hid takes nothing from the input line: the table's default fills it.
TEST_P(Grid, InputLineLeavesColumnsTheScriptHidToTheirDefault)
{
    grid->FListFields = "orders.note,orders.qty";
    grid->FListFieldsNames = "Note,Qty";
    grid->FListFooters.clear();
    grid->setAllowCreate(true);
    grid->dbExecute();
    // Hidden after the query, the way a script would hide it, so the inserted row must not carry
    // an empty qty.
    grid->setColumnHidden(1, true); // Columns[1].Visible := False
    QLineEdit *note = qobject_cast<QLineEdit *>(grid->inputLine()->input(0));
    ASSERT_NE(note, nullptr);
    QTest::keyClicks(note, "defaulted");
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_EQ(scalar("SELECT qty FROM orders WHERE note='defaulted'"), "7");
}

// A cell edit writes straight through to the record, and the cell then shows the stored text.
TEST_P(Grid, CellEditUpdatesTheRecord)
{
    grid->setAllowEdit(true);
    grid->dbExecute();
    grid->setItemID(3);
    const int row = grid->currentRow();
    // The row-number column cannot be edited.
    EXPECT_FALSE(grid->gridColumn(0).editable); // row numbers
    ASSERT_TRUE(
        grid->gridModel()->setData(grid->gridModel()->index(row, 1), "edited", Qt::EditRole));
    EXPECT_EQ(scalar("SELECT note FROM orders WHERE id=3"), "edited");
    EXPECT_EQ(grid->Cells(1, row), "edited");
    // A list column writes its reference; an empty required column is refused.
    ASSERT_TRUE(grid->gridModel()->setData(grid->gridModel()->index(row, 2), 2, Qt::EditRole));
    EXPECT_EQ(scalar("SELECT id_clients FROM orders WHERE id=3"), "2");
    // Clearing the required note is refused and the stored value stays.
    EXPECT_FALSE(grid->gridModel()->setData(grid->gridModel()->index(row, 1), "", Qt::EditRole));
    EXPECT_EQ(scalar("SELECT note FROM orders WHERE id=3"), "edited");
}

// Each column kind gets its editor, in a cell and on the input line: numbers take only what
// reads as a number of their kind, dates are picked in the user's format and may be emptied.
TEST_P(Grid, EditorsFollowTheColumnKind)
{
    grid->FListFields = "orders.note,orders.qty,orders.amount,orders.day,orders.paid";
    grid->FListFooters.clear();
    grid->setAllowEdit(true);
    grid->setAllowCreate(true);
    grid->dbExecute();
    grid->setItemID(1);
    const int row = grid->currentRow();
    GridModel *model = grid->gridModel();
    QAbstractItemDelegate *delegate = grid->itemDelegate();
    const auto editorOf = [&](int c) {
        return delegate->createEditor(grid->viewport(), QStyleOptionViewItem(),
                                      model->index(row, c));
    };
    // For each numeric column, one text that must be accepted and one that must be refused. Under
    // comma formats, qty (INTEGER) refuses "1,5", and amount (CURRENCY) takes "-12,75" but refuses
    // "12.5".
    const struct {
        int column;
        QString accepted, refused;
    } numbers[] = {{1, "-12", "1,5"}, {2, "-12,75", "12.5"}};
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.column);
        // The same checks apply to the cell editor and to the input-line editor of that column.
        for (QWidget *editor : {editorOf(n.column), grid->inputLine()->input(n.column)}) {
            auto *edit = qobject_cast<QLineEdit *>(editor);
            ASSERT_NE(edit, nullptr);
            ASSERT_NE(edit->validator(), nullptr);
            QString text = n.accepted;
            int at = 0;
            EXPECT_NE(edit->validator()->validate(text, at), QValidator::Invalid);
            text = n.refused;
            EXPECT_EQ(edit->validator()->validate(text, at), QValidator::Invalid);
            text = "abc";
            EXPECT_EQ(edit->validator()->validate(text, at), QValidator::Invalid);
        }
    }

    // The date editor starts from the cell, and what is picked is written.
    QWidget *editor = editorOf(3);
    auto *day = qobject_cast<QDateEdit *>(editor);
    ASSERT_NE(day, nullptr);
    delegate->setEditorData(editor, model->index(row, 3));
    EXPECT_EQ(day->date(), QDate(2024, 3, 1));
    day->setDate(QDate(2024, 5, 6));
    delegate->setModelData(editor, model, model->index(row, 3));
    // Only the first ten characters are compared, since an engine may add a time part.
    EXPECT_EQ(scalar("SELECT day FROM orders WHERE id=1").left(10), "2024-05-06");
    EXPECT_EQ(model->dateValue(row, 3).date(), QDate(2024, 5, 6));
    // Picking the editor's minimum date means "no date". The column is written as NULL and the
    // cell shows empty.
    day->setDate(day->minimumDate());
    delegate->setModelData(editor, model, model->index(row, 3));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders WHERE id=1 AND day IS NULL"), "1");
    EXPECT_EQ(grid->Cells(3, row), "");
    // The editor was created by hand for this test, so it is deleted by hand.
    delete editor;

    // The input line's date editor gives the date picked.
    auto *inputDay = qobject_cast<QDateEdit *>(grid->inputLine()->input(3));
    ASSERT_NE(inputDay, nullptr);
    // The input line's date starts empty until a date is picked.
    EXPECT_EQ(grid->inputLine()->inputText(3), "");
    grid->inputLine()->setInputText(0, "dated");
    inputDay->setDate(QDate(2023, 12, 31));
    ASSERT_TRUE(grid->insertFromInputLine()) << ui.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT day FROM orders WHERE note='dated'").left(10), "2023-12-31");
}

// Date and time cells are edited through their editors under day-month and month-day
// formats with two-digit years and a morning/afternoon marker: what is left unchanged stays as
// stored, what is typed is written with its century and hour, an empty time stays empty.
TEST_P(Grid, DateAndTimeEditorsWriteTheValuesTheyShow)
{
    // MySQL keeps a DATETIME without fractions and a TIME without a date. SQLite keeps text, with
    // milliseconds, and the time on the 1899-12-30 date.
    const bool my = isMySQL();
    const QString at = my ? "2024-03-01 17:48:02" : "2024-03-01 17:48:02.000";
    const QString starts = my ? "17:48:02" : "1899-12-30 17:48:02.000";
    ASSERT_TRUE(rt.db().exec("UPDATE orders SET at = '" + at + "', starts = '" + starts +
                             "' WHERE id = 1"));
    grid->FListFields = "orders.note,orders.day,orders.at,orders.starts";
    grid->FListFieldsNames = "Note,Day,At,Starts";
    grid->FListFooters.clear();
    grid->setAllowEdit(true);
    grid->setAllowCreate(true);
    const QString columns = "SELECT day, at, starts FROM orders WHERE id=";
    // Reads day, at and starts of one order as "a|b|c", with NULL spelled out, so whole rows can
    // be compared.
    const auto row = [&](int id) {
        auto rs = rt.db().query(columns + QString::number(id));
        QStringList values;
        if (rs && rs->next())
            for (int c = 0; c < 3; ++c)
                values << (rs->isNull(c) ? QStringLiteral("NULL") : rs->text(c));
        return values.join(u'|').toStdString();
    };
    QString shown;
    // Opens the cell's editor as a double click does, types into one section, leaves with Enter.
    const auto edit = [&](int id, int c, QDateTimeEdit::Section section, const char *typed) {
        grid->setItemID(id);
        const QModelIndex index = grid->gridModel()->index(grid->currentRow(), c);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *editor = grid->viewport()->findChild<QDateTimeEdit *>();
        ASSERT_NE(editor, nullptr);
        shown = editor->text();
        // With empty typing the editor is left untouched before Return.
        if (*typed) {
            editor->setSelectedSection(section);
            QTest::keyClicks(editor, typed);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits and closes its editor through queued events, and the deferred deletion
        // has to run before checking that no editor is left.
        QCoreApplication::processEvents(); // the view commits and closes the editor queued
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(grid->viewport()->findChild<QDateTimeEdit *>(), nullptr);
    };
    // A day-month locale with a 24-hour clock, and a month-day locale with a two-digit year and
    // a/p markers. timeShown is what the editor of order 1's starts cell must display.
    const struct {
        const char *locale, *shortDate, *longTime;
        char16_t separator;
        const char *timeShown;
    } formats[] = {{"de_DE", "dd/mm/yy", "hh:nn:ss", u'.', "17:48:02"},
                   {"en_US", "m/d/yy", "h:nn:ss am/pm", u'/', "5:48:02 pm"}};
    const std::string before1 = row(1), before3 = row(3);
    for (const auto &f : formats) {
        SCOPED_TRACE(f.locale);
        // QLocale's default and the project's format settings are both switched for this pass and
        // put back when scoped leaves the block.
        QLocale::setDefault(QLocale(f.locale));
        pascal::FormatSettings settings = testsupport::commaFormats();
        settings.shortDateFormat = f.shortDate;
        settings.longTimeFormat = f.longTime;
        settings.dateSeparator = f.separator;
        testsupport::ScopedFormatSettings scoped(settings);
        // Order 1 is reset on each pass so that the unchanged check compares against the same
        // stored values.
        ASSERT_TRUE(rt.db().exec("UPDATE orders SET day = '2024-03-01', at = '" + at +
                                 "', starts = '" + starts + "' WHERE id = 1"));
        grid->dbExecute();
        // Each date and time cell of order 3 (all NULL) and order 1 is opened and committed
        // without typing. The last one opened is order 1's starts cell, which is what shown holds.
        for (int id : {3, 1})
            for (int c : {1, 2, 3})
                edit(id, c, QDateTimeEdit::NoSection, "");
        EXPECT_EQ(shown, f.timeShown);
        EXPECT_EQ(row(1), before1);
        EXPECT_EQ(row(3), before3);
        EXPECT_EQ(row(3), "NULL|NULL|NULL");

        // Typing 05 in the day, 30 in the minute and 09 in the second changes only that part. For
        // example, at becomes 17:30:02, so the hour and date survive the two-digit-year and am/pm
        // formats.
        edit(1, 1, QDateTimeEdit::DaySection, "05");
        edit(1, 2, QDateTimeEdit::MinuteSection, "30");
        edit(1, 3, QDateTimeEdit::SecondSection, "09");
        EXPECT_EQ(row(1), my ? "2024-03-05|2024-03-01 17:30:02|17:48:09"
                             : "2024-03-05 00:00:00.000|2024-03-01 17:30:02.000|"
                               "1899-12-30 17:48:09.000");
    }
    // Puts the process-wide locale back for later code.
    QLocale::setDefault(QLocale::c());

    // The input line leaves a time that is not typed empty.
    grid->inputLine()->setInputText(0, "timeless");
    // Return in the input line inserts a row whose time was never typed, so starts stays NULL.
    QTest::keyClick(grid->inputLine()->input(0), Qt::Key_Return);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders WHERE note='timeless' AND starts IS NULL"), "1");
}

// A text longer than a line edit takes by default survives an edit in its cell, unchanged or
// lengthened, and the input line.
TEST_P(Grid, LongTextsAreEditedWhole)
{
    // 4001 repeats of ten digits plus "ab" gives 40012 characters, longer than a QLineEdit accepts
    // by default.
    const QString longText = QString("0123456789").repeated(4001) + "ab";
    ASSERT_EQ(longText.size(), 40012);
    ASSERT_TRUE(rt.db().exec("UPDATE orders SET note = '" + longText + "' WHERE id = 1"));
    grid->setAllowEdit(true);
    grid->setAllowCreate(true);
    grid->dbExecute();
    // The first pass commits unchanged, and the second appends "!" after End. Both must store the
    // full text.
    for (const char *typed : {"", "!"}) {
        grid->setItemID(1);
        const QModelIndex index = grid->gridModel()->index(grid->currentRow(), 1);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits and closes the editor queued
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(scalar("SELECT note FROM orders WHERE id=1"), longText + typed);
    }
    // Column 1 of the input line is the note field.
    QLineEdit *input = qobject_cast<QLineEdit *>(grid->inputLine()->input(1));
    ASSERT_NE(input, nullptr);
    input->setText(longText);
    QTest::keyClicks(input, "?");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders WHERE note = '" + longText + "?'"), "1");
}

// A value the grid refuses (an empty required cell) or the database refuses stays in the
// open editor as typed; Escape then drops it.
TEST_P(Grid, RefusedEditsStayInTheirEditor)
{
    // Two refusals: blank text, which the grid rejects as an empty required note, and any text
    // once the note column has been renamed, so the database rejects the UPDATE.
    grid->setAllowEdit(true);
    grid->dbExecute();
    const struct {
        const char *typed;
        bool breakTable;
    } cases[] = {{"   ", false}, {"kept text", true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.typed);
        if (k.breakTable) {
            // The schema is broken only for the second case and restored at the end of that case.
            ASSERT_TRUE(rt.db().exec("ALTER TABLE orders RENAME COLUMN note TO remark"));
        }
        ui.messages.clear();
        ui.hints.clear();
        grid->setItemID(1);
        const QModelIndex index = grid->gridModel()->index(grid->currentRow(), 1);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, k.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits and closes the editor queued
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each refusal must produce a hint or a message, and a failed UPDATE is reported at most
        // once.
        EXPECT_FALSE(ui.hints.isEmpty() && ui.messages.isEmpty());
        EXPECT_LE(ui.texts().join('|').count("UPDATE "), 1); // told once
        // The same editor stays open and still holds the typed text.
        ASSERT_EQ(grid->viewport()->findChild<QLineEdit *>(), editor);
        EXPECT_EQ(editor->text(), k.typed);
        // Escape closes the editor without writing, and the cell shows "first" again.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(grid->viewport()->findChild<QLineEdit *>(), nullptr);
        EXPECT_EQ(grid->Cells(1, grid->currentRow()), "first");
        if (k.breakTable) {
            ASSERT_TRUE(rt.db().exec("ALTER TABLE orders RENAME COLUMN remark TO note"));
        }
    }
    EXPECT_EQ(scalar("SELECT note FROM orders WHERE id=1"), "first");
}

// A click on a header sorts: the script hears the column and direction first (the header's
// indicator), then that the rows are in order; each once, also after a new query.
TEST_P(Grid, HeaderClickSortsAndTellsTheScriptOnce)
{
    // The form is shown with a real size so the header has section positions to click.
    form->resize(600, 300);
    grid->setGeometry(0, 0, 580, 280);
    form->show();
    grid->dbExecute();
    QHeaderView *header = grid->horizontalHeader();
    QStringList heard;
    // heard records, in order, the header's sort-indicator change and the model's layoutChanged.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, [&](int c, Qt::SortOrder o) {
        heard << QStringLiteral("sort %1 %2").arg(c).arg(o == Qt::AscendingOrder ? "up" : "down");
    });
    QObject::connect(grid->gridModel(), &QAbstractItemModel::layoutChanged,
                     [&] { heard << QStringLiteral("sorted"); });
    // Sends a press and a release a few pixels inside section c, then returns what was heard and
    // clears it for the next click.
    const auto click = [&](int c) {
        const QPointF at(header->sectionViewportPosition(c) + 5, header->height() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(header->viewport(), &event);
        }
        return std::exchange(heard, {}).join(" | ");
    };
    // The first click sorts qty ascending and an empty qty sorts first, so order 3 leads.
    EXPECT_EQ(click(5), "sort 5 up | sorted");
    EXPECT_EQ(grid->dbIndexToID(0), 3); // the empty quantity first
    // The second click reverses the order, and order 2 with qty 12 leads.
    EXPECT_EQ(click(5), "sort 5 down | sorted");
    EXPECT_EQ(grid->dbIndexToID(0), 2);
    // After a new query, the next click must start ascending again and report each event only
    // once.
    grid->dbExecute();
    heard.clear();
    EXPECT_EQ(click(5), "sort 5 up | sorted");
}

TEST_P(Grid, DeleteActionAsksDeletesCascadesAndRefuses)
{
    auto *del = new TdbButton(form->client());
    del->FActionType = TActionDbType::adbDelete;
    del->FResultControl = "gridOrders";
    del->FConfirmDelete = true;
    grid->dbExecute();
    // With no selected record the delete fails with the "not selected" message.
    ASSERT_FALSE(actions::OnButtonClick(rt, *del)); // nothing chosen
    EXPECT_EQ(ui.messages.last().text, rt.Lang.Entry_to_be_deleted_is_not_selected);
    grid->setItemID(1);
    // Answering No to the confirmation keeps all three orders.
    ui.answers = {platform::No};
    EXPECT_FALSE(actions::OnButtonClick(rt, *del));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders"), "3");
    ui.answers = {platform::Yes};
    // Yes deletes order 1. The button takes that id, and the item under order 1 goes with it
    // through the ^ link.
    ASSERT_TRUE(actions::OnButtonClick(rt, *del)) << ui.texts().join('|').toStdString();
    EXPECT_EQ(del->FGeneralTableId, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders"), "2");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), "0"); // the cascading reference
    EXPECT_EQ(grid->rowCount(), 2);

    // A client that another table refers to plainly is refused; nothing changes.
    grid->FGeneralTable = "clients";
    grid->FListFields = "clients.name";
    grid->FListFooters.clear();
    grid->dbExecute();
    grid->setItemID(2);
    del->FConfirmDelete = false;
    const qsizetype messages = ui.messages.size();
    EXPECT_FALSE(actions::OnButtonClick(rt, *del));
    EXPECT_GT(ui.messages.size(), messages);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM clients"), "2");
}

TEST_P(Grid, SqlActionFillsPlaceholders)
{
    auto *edit = new TdbEdit(form->client());
    edit->setObjectName("Edit1");
    auto *sql = new TdbButton(form->client());
    sql->FActionType = TActionDbType::adbSQL;
    // {EDIT1} names the edit Edit1 in another case, and $id takes the button's FGeneralTableId.
    sql->FSQL = "UPDATE orders SET note='{EDIT1}' WHERE id=$id";
    sql->FGeneralTableId = 2;
    // The stored value must keep its quote and its backslash exactly.
    edit->setText("a'b\\c");
    ASSERT_TRUE(actions::OnButtonClick(rt, *sql)) << ui.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT note FROM orders WHERE id=2"), "a'b\\c");
    // "$id" of no record stays as written; a bare text placeholder is one quoted value.
    sql->FGeneralTableId = -1;
    EXPECT_EQ(actions::ReplacePlaceholders(rt, *sql, form.get(), "x $ID {edit1} {nosuch}",
                                           actions::PlaceholderRules::Sql),
              "x $ID " + rt.dialect().textLiteral("a'b\\c") + " {nosuch}");
    // Into a result grid.
    sql->FResultControl = "gridOrders";
    sql->FSQL = "SELECT note, id FROM orders WHERE note LIKE '{Edit1}%'";
    edit->setText("fir");
    ASSERT_TRUE(actions::OnButtonClick(rt, *sql));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->FGetSqlStatement, "SELECT note, id FROM orders WHERE note LIKE 'fir%'");
}

// A typed placeholder takes the form of where it stands: inside a string of either quote, bare
// (a list of numbers stays one), never inside a comment; quotes in strings and comments before
// it do not count. A REAL edit's number reads with either decimal separator.
TEST_P(Grid, SqlPlaceholdersFollowTheStatementsQuotesAndComments)
{
    auto *edit = new TdbEdit(form->client());
    edit->setObjectName("edText");
    // A button on the stack is used only as the placeholder context, so it has no action yet.
    TdbButton button(form->client());
    const struct {
        const char *typed, *sql, *expected;
    } cases[] = {
        {"say \"hi\"", "SELECT \"{edText}\"", "SELECT \"say \"\"hi\"\"\""},
        {"1,2", "DELETE FROM t WHERE id IN ({edText})", "DELETE FROM t WHERE id IN (1,2)"},
        {" 1, -2 ,3.5", "IN ({edText})", "IN ( 1, -2 ,3.5)"},
        {"1,2) OR (1=1", "IN ({edText})", "IN ('1,2) OR (1=1')"},
        {"a'b", "SELECT \"it's\", '{edText}'", "SELECT \"it's\", 'a''b'"},
        {"a'b", "-- it's\nSELECT '{edText}'", "-- it's\nSELECT 'a''b'"},
        {"a'b", "/* it's */ SELECT {edText}", "/* it's */ SELECT 'a''b'"},
        {"x", "SELECT 1 -- {edText}", "SELECT 1 -- {edText}"},
        {"x", "SELECT 1 /* {edText} */, {edText}", "SELECT 1 /* {edText} */, 'x'"},
        {"a'b", "SELECT 'it''s', '{edText}'", "SELECT 'it''s', 'a''b'"},
        {"inf", "SELECT {edText}", "SELECT 'inf'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        edit->setText(c.typed);
        EXPECT_EQ(actions::ReplacePlaceholders(rt, button, form.get(), c.sql,
                                               actions::PlaceholderRules::Sql)
                      .toStdString(),
                  c.expected);
    }

    // Run: the list of ids updates both records.
    button.FActionType = TActionDbType::adbSQL;
    button.FSQL = "UPDATE orders SET note='listed' WHERE id IN ({edText})";
    edit->setText("1,2");
    ASSERT_TRUE(actions::OnButtonClick(rt, button)) << ui.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders WHERE note='listed'"), "2");

    // "2,5" in a REAL edit is 2.5 under a point, as under a comma.
    edit->FTable = "orders";
    edit->FField = "amount";
    edit->setText("2,5");
    // "2,5" must become 2.5 whether the decimal separator is a point, with comma thousands, or a
    // comma.
    for (QChar separator : {u'.', u','}) {
        pascal::FormatSettings f = testsupport::commaFormats();
        f.decimalSeparator = separator;
        f.thousandSeparator = separator == u'.' ? u',' : u'.';
        testsupport::ScopedFormatSettings scoped(f);
        EXPECT_EQ(actions::ReplacePlaceholders(rt, button, form.get(), "SET amount={edText}",
                                               actions::PlaceholderRules::Sql),
                  "SET amount=2.5");
    }
}

// While rows arrive the window keeps painting, but a click waits until the grid is full, and
// Esc ends the load with the rows so far.
TEST_P(Grid, ClicksWaitForTheLoadAndEscapeStopsIt)
{
    // Only the SQLite path is exercised here.
    if (isMySQL())
        GTEST_SKIP() << "the engine plays no part here";
    // Adds 5000 orders, giving 5003 rows, so that loading takes several progress steps.
    ASSERT_TRUE(rt.db().exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c "
                             "WHERE n < 5000) INSERT INTO orders (note, qty) SELECT 'n' || n, n "
                             "FROM c"));
    grid->FListFields = "orders.note,orders.qty";
    grid->FListFooters = "Count:^,Sum:^";
    // 0 so progress events, and the event processing they allow, start at once.
    grid->LoadQuietMsecs = 0;
    form->resize(400, 300);
    grid->setGeometry(0, 0, 380, 200);
    form->show();
    auto *button = new QPushButton("x", form->client());
    button->setGeometry(0, 220, 60, 24);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    bool posted = false;
    // On the first progress step, a click on the button is posted. It must not run during the
    // load.
    const auto connection = QObject::connect(grid, &TdbStringGridEx::loadProgress, [&] {
        if (posted)
            return;
        posted = true;
        const QPointF at(10, 10);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, at,
                                                            Qt::LeftButton, Qt::LeftButton,
                                                            Qt::NoModifier));
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, at, at,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    grid->dbExecute();
    EXPECT_TRUE(posted);
    EXPECT_EQ(clicks, 0);
    // The click did not run and all rows loaded. It runs on the next processEvents.
    EXPECT_EQ(grid->rowCount(), 5003);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    QObject::disconnect(connection);

    bool escaped = false;
    // This time an Escape is posted to the grid during the load. The load stops with some rows,
    // and the first footer ends with " …" to show it is partial.
    QObject::connect(grid, &TdbStringGridEx::loadProgress, [&] {
        if (escaped)
            return;
        escaped = true;
        QCoreApplication::postEvent(
            grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    grid->dbExecute();
    EXPECT_GT(grid->rowCount(), 0);
    EXPECT_LT(grid->rowCount(), 5003);
    EXPECT_TRUE(grid->gridModel()->footerText(0).endsWith(QString::fromUtf8(" …")));

    // Stopped while the statement waits for the file (another program writes): no rows, but
    // the grid keeps its columns.
    auto headers = [&] {
        QStringList h;
        for (int c = 0; c < grid->gridModel()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                h << grid->gridModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return h;
    };
    const QStringList shown = headers();
    ASSERT_EQ(shown.size(), 2);
    // A second SQLite connection holds an exclusive lock for 300 ms, so the grid's statement waits
    // on the database file.
    platform::SqliteDatabase writer;
    writer.setDatabaseFile(rt.paths.DatabaseFile);
    ASSERT_TRUE(writer.exec("BEGIN EXCLUSIVE"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.exec("COMMIT");
    });
    // Escape is posted before the query starts. The wait ends with no rows, and the columns stay
    // as they were.
    QCoreApplication::postEvent(grid,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    grid->dbExecute();
    release.join();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(headers(), shown);
}

// Rows are read on a connection of their own; a statement that needs what only the project's
// connection sees (its temporary table, its open transaction) still finds it.
TEST_P(Grid, RowsShowWhatTheProjectConnectionSees)
{
    // A temporary table exists only on the project's own connection, so the grid must see it even
    // though rows are read on another connection.
    ASSERT_TRUE(rt.db().exec(isMySQL() ? "CREATE TEMPORARY TABLE scratch (id INTEGER, v TEXT)"
                                       : "CREATE TEMP TABLE scratch (id INTEGER, v TEXT)"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO scratch VALUES (7, 'seven')"));
    grid->FSQL = "SELECT id, v FROM scratch";
    grid->dbSQLExecute();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->Cells(1, 0), "seven");
    // The id column of the custom SQL is taken as the key, so row 0 has id 7.
    EXPECT_EQ(grid->dbIndexToID(0), 7);
    EXPECT_TRUE(ui.messages.isEmpty());

    // A row inserted inside an open transaction is not committed, yet the grid shows it: 3 + 1 = 4
    // rows, with the new one last.
    ASSERT_TRUE(rt.db().exec(isMySQL() ? "START TRANSACTION" : "BEGIN"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO orders (note) VALUES ('not yet committed')"));
    grid->FSQL.clear();
    grid->dbExecute();
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 3), "not yet committed");
    // The rollback removes the uncommitted row for the tests that follow.
    ASSERT_TRUE(rt.db().exec("ROLLBACK"));
}

// A load that a newer query overtakes, or whose grid goes away, stops and leaves the grid to
// the newer query.
TEST_P(Grid, NewQueryOrDeletedGridEndsTheLoad)
{
    // Doubling 11 times turns 3 orders into 3 × 2048 = 6144 rows.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(rt.db().exec("INSERT INTO orders (note, qty) SELECT note, qty FROM orders"));
    grid->FListFields = "orders.note,orders.qty";
    grid->LoadQuietMsecs = 0;
    form->show();
    bool started = false;
    // On the first progress step, a newer query with a filter is queued. The running load must
    // give way, and the grid ends with that query's result.
    QObject::connect(grid, &TdbStringGridEx::loadProgress, grid, [&] {
        if (started)
            return;
        started = true;
        QTimer::singleShot(0, grid, [&] {
            grid->FFilter = "orders.note = 'first'";
            grid->dbExecute();
        });
    });
    grid->dbExecute();
    EXPECT_TRUE(started);
    // Notes were copied on every doubling, so "first" occurs 2048 times.
    EXPECT_EQ(grid->rowCount(), 2048);
    EXPECT_EQ(grid->Cells(0, 2047), "first");

    grid->FFilter.clear();
    // QPointer lets the test see the grid disappear when it is deleted from a queued callback
    // during the load.
    QPointer<TdbStringGridEx> watched(grid);
    QObject::connect(grid, &TdbStringGridEx::loadProgress, grid,
                     [&] { QTimer::singleShot(0, form.get(), [&] { delete watched.data(); }); });
    grid->dbExecute();
    EXPECT_TRUE(watched.isNull());
    // The grid is gone. The null pointer keeps later code from touching it, and the interrupted
    // load must not have changed the data.
    grid = nullptr;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders"), "6144");
}

TEST_P(Grid, GridMenuDeleteAsksAndNeedsARow)
{
    grid->setAllowDelete(true);
    grid->dbExecute();
    // With no current row, deleting reports that the record id cannot be found, and shows nothing
    // else.
    grid->setCurrentCell(-1, 0);
    grid->deleteRecord();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, rt.Lang.Unable_to_determine_the_record_ID);
    grid->setItemID(3);
    // Yes to the confirmation deletes order 3 and removes its row.
    ui.answers = {platform::Yes};
    grid->deleteRecord();
    EXPECT_EQ(ui.messages.last().caption, rt.Lang.Confirm);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orders"), "2");
    EXPECT_EQ(grid->rowCount(), 2);
}

// Each test runs once per engine: false for SQLite and true for MySQL, named after the engine.
INSTANTIATE_TEST_SUITE_P(Engines, Grid, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySql" : "Sqlite"; });
