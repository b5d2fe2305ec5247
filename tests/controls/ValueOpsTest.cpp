/*
 * Checks how bound data controls turn their contents into SQL literals and read them back, running
 * each ValueOps test once on SQLite and once on MySQL through the bool test parameter. Small
 * helpers reach each widget's DataControlOf interface to ask for save columns, emptiness, a
 * new-record reset, a pre-load clear or a row load. The fixture opens a project holding the notes
 * table and gives each test a fresh form. saveAndRead inserts the literals of several controls as
 * one row and selects that row back by its last insert id. Two plain tests at the end cover a date
 * picker and quoting for controls outside any form.
 */
#include "project/AForm.h"
#include "project/Schema.h"
#include "records/TableDefinitions.h"
#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "controls/DataControl.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbImageDataBase.h"
#include "db/SqlDialect.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbStringGridEx.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbEditCount.h"
#include "controls/dbMemo.h"
#include "controls/dbMonthCalendar.h"
#include "runtime/Runtime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// The record path's view of one control, the way saving, loading and resetting use it.
std::optional<SaveColumn> SaveLiteral(platform::Runtime &rt, QWidget *control)
{
    // Collects the columns the control would add to an insert. A control that adds none gives
    // nullopt. Only the first column is returned, so a control adding several is judged by its
    // first alone.
    SaveRequest request;
    DataControlOf(control)->addSaveColumns(RecordContext::of(rt), request);
    if (request.columns.isEmpty())
        return std::nullopt;
    return request.columns.first();
}

bool IsControlEmpty(QWidget *control)
{
    // Uses the control's own rule for emptiness. Tests call it where a control has no literal
    // worth comparing, such as a grid with no chosen row or a picture after a reset.
    return DataControlOf(control)->isEmptyValue();
}

void ResetForNewRecord(platform::Runtime &rt, QWidget *control)
{
    // Runs the reset a form performs before a new record, using the runtime's record context. The
    // tests below rely on it to let a counter read the database and to make pictures and files
    // drop the previous record.
    DataControlOf(control)->resetForNewRecord(RecordContext::of(rt));
}

void ClearBeforeLoad(QWidget *control)
{
    // Clears the control as a form does just before loading a row, so the tests can tell what the
    // load alone set.
    DataControlOf(control)->clearBeforeLoad();
}

// Loads the row into the control as a form of the table "notes" would; the load's error.
QString LoadRow(platform::Runtime &rt, QWidget *control, const platform::ResultSet &row)
{
    // The request carries the row and the table name. The control writes any conversion problem
    // into request.error, which is returned; an empty text means the load succeeded.
    LoadRequest request{row, QStringLiteral("notes")};
    DataControlOf(control)->loadRecord(RecordContext::of(rt), request);
    return request.error;
}

// Definitions of the notes table that every test uses, one field per value type. The grid and
// counter tests also write to record_count.
const char *TablesIni = "[notes]\n"
                        "*record_count=100\n"
                        "_title=TEXT\n"
                        "_qty=INTEGER\n"
                        "_price=REAL\n"
                        "_body=TEXT\n"
                        "_done=BOOLEAN\n"
                        "_due=DATE\n"
                        "_at=TIME\n"
                        "_stamp=DATETIME\n";

// A form of bound controls on a fresh database of either kind.
class ValueOps : public testsupport::ProjectDatabaseTest
{
protected:
    // openProject builds the schema from TablesIni on the database kind chosen by the parameter.
    // When it has stopped the test, no form is made.
    void SetUp() override
    {
        openProject(TablesIni);
        if (stopped())
            return;
        // Each test gets its own form tied to the fixture's runtime, so controls created on its
        // client area use that runtime's dialect and database.
        form = std::make_unique<project::TAForm>(rt);
    }

    // Creates a control on the form's client area, so the form owns it through its Qt parent, and
    // binds it to notes. TdbEditCount is left without FField, which is why the counter tests pass
    // an empty name.
    template <typename T> T *add(const char *field)
    {
        auto *c = new T(form->client());
        c->FTable = "notes";
        if constexpr (!std::is_same_v<T, TdbEditCount>)
            c->FField = field;
        return c;
    }

    // Saves the literals of every control as one record and reads it back.
    std::unique_ptr<platform::ResultSet> saveAndRead(const QList<QWidget *> &controls)
    {
        // Column names are quoted with the active dialect's identifier quoting, while literals go
        // in exactly as the controls wrote them, so the insert tests the controls' own text.
        // Controls that give no column are skipped. If every control is skipped, the statement has
        // empty lists and the exec expectation fails with the SQL printed.
        QStringList columns, values;
        for (QWidget *c : controls)
            if (auto v = SaveLiteral(rt, c)) {
                columns << rt.dialect().quoteIdentifier(v->column);
                values << v->literal;
            }
        const QString sql = QStringLiteral("INSERT INTO notes (%1) VALUES (%2)")
                                .arg(columns.join(", "), values.join(", "));
        EXPECT_TRUE(rt.db().exec(sql)) << sql.toStdString() << rt.db().errorText().toStdString();
        // The row is read back by lastInsertId, so it is the one just written even when earlier
        // cases of the same test inserted others.
        auto rs = rt.db().query(QStringLiteral("SELECT * FROM notes WHERE id = %1")
                                    .arg(rt.db().lastInsertId()));
        // EXPECT rather than ASSERT lets the helper still return. If the query fails, next() is
        // not called because of the &&. On success the cursor already stands on the row, and
        // callers ASSERT on the returned pointer.
        EXPECT_TRUE(rs && rs->next());
        return rs;
    }

    // Destroyed at fixture teardown, taking every control created on it with it.
    std::unique_ptr<project::TAForm> form;
};

} // namespace

TEST_P(ValueOps, TextEscapingRoundTrips)
{
    auto *title = add<TdbEdit>("title");
    auto *body = add<TdbMemo>("body");
    // Holds a single quote, a backslash, double quotes and a non-ASCII character, which the two
    // dialects escape differently.
    const QString tricky = QStringLiteral("O'Brien \\ \"quoted\" ✓");
    title->setText(tricky);
    body->setPlainText("line one\nline 'two'");
    const QString literal = SaveLiteral(rt, title)->literal;
    // With MySQL, backslashes and double quotes also get a backslash in front, besides the doubled
    // single quote. With SQLite, only the single quote is doubled.
    if (GetParam())
        EXPECT_EQ(literal, "'O''Brien \\\\ \\\"quoted\\\" ✓'");
    else
        EXPECT_EQ(literal, "'O''Brien \\ \"quoted\" ✓'");
    auto rs = saveAndRead({title, body});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->text(rs->columnIndex("title")), tricky);
    // The memo stores its line breaks as CR LF. The load further down turns them back into plain
    // newlines.
    EXPECT_EQ(rs->text(rs->columnIndex("body")), "line one\r\nline 'two'");

    title->clear();
    // An emptied edit saves NULL rather than an empty quoted string.
    EXPECT_EQ(SaveLiteral(rt, title)->literal, "NULL");
    auto *loaded = add<TdbMemo>("body");
    LoadRow(rt, loaded, *rs);
    EXPECT_EQ(loaded->toPlainText(), "line one\nline 'two'");
}

TEST_P(ValueOps, NumbersFollowTheColumnType)
{
    struct Case {
        QChar separator;
        const char *field, *text, *literal;
    };
    // INTEGER columns drop the fraction towards zero, so 12.9 gives 12 and -12.9 gives -12, and
    // unreadable text gives 0. The REAL column reads the text with the current decimal separator
    // and writes a point, so 1,5 gives 1.5. A TEXT column quotes the text unchanged.
    const Case cases[] = {
        {u'.', "qty", "12.9", "12"},  {u'.', "qty", "-12.9", "-12"},
        {u'.', "qty", "letters", "0"}, {u',', "price", "1,5", "1.5"},
        {u'.', "price", "2.25", "2.25"}, {u'.', "title", "12.9", "'12.9'"},
    };
    for (const Case &c : cases) {
        pascal::FormatSettings f = pascal::formatSettings();
        f.decimalSeparator = c.separator;
        // Scoped to one iteration, so the old settings come back before the next case sets its own
        // separator.
        testsupport::ScopedFormatSettings formats(f);
        auto *edit = add<TdbEdit>(c.field);
        edit->setText(c.text);
        EXPECT_EQ(SaveLiteral(rt, edit)->literal, c.literal) << c.text;
        // Each literal must also be accepted by the database, not only match the expected text.
        ASSERT_TRUE(saveAndRead({edit}));
    }
}

TEST_P(ValueOps, CurrencyMasksAndMonths)
{
    auto *price = add<TdbEdit>("price");
    price->FCurrencyEnabled = true;
    // sqlValue writes the currency value in short form: 0.000001 becomes 1E-6. With
    // FFormatAccuracy at 9, 1234567.891234567 still saves 15 significant digits, 1234567.89123457.
    price->FFormatAccuracy = 10;
    price->setValue(0.000001);
    EXPECT_EQ(price->sqlValue(), "1E-6");
    price->FFormatAccuracy = 9;
    price->setValue(1234567.891234567);
    EXPECT_EQ(price->sqlValue(), "1234567.89123457");
    ASSERT_TRUE(saveAndRead({price}));

    struct Mask {
        const char *mask, *typed, *saved;
    };
    // When the mask's middle field is 1, the mask's own characters (parentheses, space and dash)
    // are saved along with the digits. When it is 0, only the typed digits are saved.
    for (const Mask &m : {Mask{"(000) 000-0000;1;_", "5551234567", "'(555) 123-4567'"},
                          Mask{"(000) 000-0000;0;_", "5551234567", "'5551234567'"}}) {
        auto *phone = add<TdbEdit>("title");
        phone->setEditMask(m.mask);
        // An untouched masked edit counts as empty and saves NULL, not the blank mask.
        EXPECT_EQ(SaveLiteral(rt, phone)->literal, "NULL") << m.mask;
        phone->setCursorPosition(0);
        phone->insert(m.typed);
        EXPECT_EQ(SaveLiteral(rt, phone)->literal, m.saved) << m.mask;
        auto rs = saveAndRead({phone});
        ASSERT_TRUE(rs);
        // The stored text is wrapped in single quotes only so it can be compared with the expected
        // literal.
        EXPECT_EQ(u'\'' + rs->text(rs->columnIndex("title")) + u'\'', m.saved);
    }

    auto *month = add<TdbDateTimePicker>("due");
    // A month-and-year picker saves the first day of the chosen month, so 17 March 2025 is read
    // back as 2025-03-01.
    month->setKind("dtkMonthYear");
    month->setDateTime(QDateTime(QDate(2025, 3, 17), QTime(9, 0)));
    // A picker saves NULL while its box is unticked, so it is ticked before saving.
    month->setChecked(true);
    auto rs = saveAndRead({month});
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->text(rs->columnIndex("due")).startsWith("2025-03-01"));
}

TEST_P(ValueOps, DatesAndStates)
{
    auto *due = add<TdbDateTimePicker>("due");
    auto *at = add<TdbDateTimePicker>("at");
    auto *stamp = add<TdbDateTimePicker>("stamp");
    auto *done = add<TdbCheckBox>("done");
    // Date literals are expected in single quotes with MySQL and in double quotes with SQLite.
    const QChar q = GetParam() ? u'\'' : u'"';

    at->setDateTime(QDateTime(QDate(2025, 3, 4), QTime(14, 5, 9)));
    at->setChecked(false);
    // sqlDateTime respects the unticked box and gives NULL. dbStringDateTime formats the value
    // anyway, with milliseconds.
    EXPECT_EQ(at->sqlDateTime(), "NULL");
    EXPECT_EQ(at->dbStringDateTime(), QString(q) + "2025-03-04 14:05:09.000" + q);
    at->setChecked(true);
    // A time value is saved on the fixed date 1899-12-30, together with the picker's time.
    EXPECT_EQ(at->sqlTime(), QString(q) + "1899-12-30 14:05:09.000" + q);

    due->setDateTime(QDateTime(QDate(2025, 3, 4), QTime(10, 30)));
    due->setChecked(true);
    stamp->setChecked(false);
    done->setTristate(true);
    // A partially checked box saves NULL into the BOOLEAN column and loads back as partially
    // checked.
    done->setCheckState(Qt::PartiallyChecked);
    auto rs = saveAndRead({due, at, stamp, done});
    ASSERT_TRUE(rs);
    // The date column keeps whole days only, and the picker shows what was saved.
    EXPECT_EQ(due->dateTime().time(), QTime(0, 0));
    EXPECT_TRUE(rs->text(rs->columnIndex("due")).startsWith("2025-03-04"));
    // The unticked stamp picker saved NULL.
    EXPECT_TRUE(rs->isNull(rs->columnIndex("stamp")));
    EXPECT_TRUE(rs->isNull(rs->columnIndex("done")));

    auto *back = add<TdbDateTimePicker>("due");
    // Cleared first, so the ticked state checked next comes from the load.
    ClearBeforeLoad(back);
    LoadRow(rt, back, *rs);
    EXPECT_TRUE(back->isChecked());
    EXPECT_EQ(back->dateTime().date(), QDate(2025, 3, 4));
    auto *box = add<TdbCheckBox>("done");
    LoadRow(rt, box, *rs);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
}

TEST_P(ValueOps, ChosenRecordsGiveTheirIds)
{
    auto *combo = new TdbComboBox(form->client());
    // FForeignKey has the form table.column. The saved column is the part after the point, qty,
    // and the literal is the chosen item's id, not its text.
    combo->FForeignKey = "notes.qty";
    // The blank item carries id -1. While it is current, the combo saves NULL.
    combo->addItem("", -1);
    combo->addItem("seven", 7);
    auto *grid = new TdbStringGridEx(form->client());
    // The grid saves the id of its chosen row into record_count. Before a row is chosen, it counts
    // as empty.
    grid->FGeneralTable = "notes.record_count";
    grid->setTextColumns({"Row"});
    grid->AddRow(2);
    for (int row = 0; row < 2; ++row) {
        grid->setCells(0, row, QString::number(row));
        // The rows get ids 40 and 41, separate from their positions, so choosing id 41 picks the
        // second row.
        grid->setRowID(row, 40 + row);
    }
    EXPECT_EQ(SaveLiteral(rt, combo)->literal, "NULL");
    EXPECT_TRUE(IsControlEmpty(grid));
    combo->setItemID(7);
    grid->setItemID(41);
    EXPECT_EQ(SaveLiteral(rt, combo)->column, "qty");
    EXPECT_EQ(SaveLiteral(rt, combo)->literal, "7");
    EXPECT_EQ(SaveLiteral(rt, grid)->column, "record_count");
    EXPECT_EQ(SaveLiteral(rt, grid)->literal, "41");
    auto rs = saveAndRead({combo, grid});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->integer(rs->columnIndex("qty")), 7);
    EXPECT_EQ(rs->integer(rs->columnIndex("record_count")), 41);
}

TEST_P(ValueOps, CounterTakesTheNextValue)
{
    auto *counter = add<TdbEditCount>("");
    counter->FBeginValue = 100;
    // With no stored rows, the counter shows FBeginValue once reset for a new record.
    ResetForNewRecord(rt, counter);
    EXPECT_EQ(counter->text(), "100");
    // Once a row holds 250, the literal is one above the largest stored value: 251.
    ASSERT_TRUE(rt.db().exec("INSERT INTO notes (record_count) VALUES (250)"));
    EXPECT_EQ(SaveLiteral(rt, counter)->literal, "251");
    // With FBeginValue raised to 300, above the stored maximum, the literal becomes 300.
    counter->FBeginValue = 300;
    EXPECT_EQ(SaveLiteral(rt, counter)->literal, "300");
}

// Numbers come from the database with a point and are shown with the user's separator, so a
// record loaded and saved unchanged keeps its numbers under a decimal comma.
TEST_P(ValueOps, NumbersSurviveALoadAndSaveUnderADecimalComma)
{
    testsupport::ScopedFormatSettings formats(testsupport::commaFormats());
    // The database returns 1.5 with a point. Under comma settings it must be shown with a comma
    // and saved again with a point.
    ASSERT_TRUE(rt.db().exec("INSERT INTO notes (price, qty) VALUES (1.5, 42)"));
    auto rs = rt.db().query("SELECT * FROM notes");
    ASSERT_TRUE(rs && rs->next());
    auto *price = add<TdbEdit>("price");
    auto *amount = add<TdbEdit>("price");
    amount->FCurrencyEnabled = true;
    amount->FThousandSeparator = true;
    auto *qty = add<TdbEdit>("qty");
    // An empty error means the stored number was read without trouble.
    EXPECT_EQ(LoadRow(rt, price, *rs), "");
    LoadRow(rt, amount, *rs);
    LoadRow(rt, qty, *rs);
    rs.reset();
    EXPECT_EQ(price->text(), "1,5");
    // The currency edit shows two decimals and, with FThousandSeparator, the user's grouping: 1.5
    // appears as 1,50 and 1234.5 as 1.234,50. Both save with a point and no grouping.
    EXPECT_EQ(amount->text(), "1,50");
    EXPECT_EQ(qty->text(), "42");
    EXPECT_EQ(SaveLiteral(rt, price)->literal, "1.5");
    EXPECT_EQ(SaveLiteral(rt, amount)->literal, "1.5");
    EXPECT_EQ(SaveLiteral(rt, qty)->literal, "42");

    ASSERT_TRUE(rt.db().exec("UPDATE notes SET price = 1234.5"));
    rs = rt.db().query("SELECT * FROM notes");
    ASSERT_TRUE(rs && rs->next());
    LoadRow(rt, amount, *rs);
    EXPECT_EQ(amount->text(), "1.234,50");
    EXPECT_EQ(SaveLiteral(rt, amount)->literal, "1234.5");
}

// A currency edit opened on numbers its digits cannot show saves them unchanged.
TEST_P(ValueOps, CurrencyEditsKeepVeryLargeAndVerySmallNumbers)
{
    testsupport::ScopedFormatSettings formats(testsupport::commaFormats());
    auto *amount = add<TdbEdit>("price");
    amount->FCurrencyEnabled = true;
    amount->FThousandSeparator = true;
    // Two decimals cannot show 1.5E-6 or 5E-8, and the large values are far beyond the usual
    // range. Each stored number must still save back as the same double.
    amount->FFormatAccuracy = 2;
    for (const char *stored : {"2E15", "1E18", "1.5E-6", "5E-8", "-3.25E16", "1234.5"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(rt.db().exec(QStringLiteral("DELETE FROM notes")));
        ASSERT_TRUE(
            rt.db().exec(QStringLiteral("INSERT INTO notes (price) VALUES (%1)").arg(stored)));
        auto rs = rt.db().query("SELECT * FROM notes");
        ASSERT_TRUE(rs && rs->next());
        EXPECT_EQ(LoadRow(rt, amount, *rs), "");
        // Refreshed after loading, so the check also covers a redraw of the shown text.
        amount->Refresh();
        EXPECT_EQ(SaveLiteral(rt, amount)->literal.toDouble(), QString(stored).toDouble())
            << amount->text().toStdString();
    }
    // The loop ends on 1234.5, which the edit shows in full with grouping.
    EXPECT_EQ(amount->text(), "1.234,50");
    amount->setText("7,25"); // typed: the number typed
    // Once the user types, the saved value follows the typed text, read with the comma.
    EXPECT_EQ(SaveLiteral(rt, amount)->literal, "7.25");
}

TEST_P(ValueOps, IntegersBeyondSixtyFourBitsAreRefused)
{
    // Each text lies outside the signed 64-bit range, about ±9.22e18, whether written with an
    // exponent or in digits. The save adds no column and sets an error.
    for (const char *text : {"1e30", "99999999999999999999", "-9.3e18"}) {
        auto *qty = add<TdbEdit>("qty");
        qty->setText(text);
        SaveRequest request;
        qty->addSaveColumns(RecordContext::of(rt), request);
        EXPECT_TRUE(request.columns.isEmpty()) << text;
        EXPECT_FALSE(request.error.isEmpty()) << text;
    }
    auto *qty = add<TdbEdit>("qty");
    // -9e18 is still inside the range and is written out in full digits.
    qty->setText("-9000000000000000000");
    EXPECT_EQ(SaveLiteral(rt, qty)->literal, "-9000000000000000000");
}

// Only a number ever reaches the statement from a counter, whatever text it holds.
TEST_P(ValueOps, CounterTextIsNeverSqlText)
{
    auto *counter = add<TdbEditCount>("");
    // Read-only mode and the validator are removed, so text a user could not type reaches the
    // save.
    counter->setReadOnly(false);
    counter->setValidator(nullptr);
    counter->setText("2; DELETE FROM notes");
    SaveRequest request;
    request.insert = false;
    counter->addSaveColumns(RecordContext::of(rt), request);
    // Text that is not a number adds no column and sets an error. Surrounding spaces, as in " 17
    // ", are accepted.
    EXPECT_TRUE(request.columns.isEmpty());
    EXPECT_FALSE(request.error.isEmpty());
    counter->setText(" 17 ");
    EXPECT_EQ(SaveLiteral(rt, counter)->literal, "17");
}

// An unreadable stored date ends the load with the conversion error; the picker invents no
// value, and dates far in the past are shown as they are rather than clamped.
TEST_P(ValueOps, UnreadableDatesAreReportedNotReplaced)
{
    if (GetParam())
        GTEST_SKIP() << "the server refuses such dates itself";
    struct Case {
        const char *stored;
        bool readable;
    };
    // Day-first text, hour 25, an all-zero date and year 50 must be refused. Year 1500 and an
    // ordinary date-time must load exactly as written.
    for (const Case &c : {Case{"31/12/2024", false}, Case{"2024-01-01 25:00", false},
                          Case{"0000-00-00", false}, Case{"0050-06-01", false},
                          Case{"1500-06-01", true}, Case{"2024-03-31 02:30:00", true}}) {
        ASSERT_TRUE(rt.db().exec("DELETE FROM notes"));
        ASSERT_TRUE(rt.db().exec(QStringLiteral("INSERT INTO notes (stamp) VALUES ('%1')").arg(c.stored)));
        auto rs = rt.db().query("SELECT * FROM notes");
        ASSERT_TRUE(rs && rs->next());
        auto *stamp = add<TdbDateTimePicker>("stamp");
        // Cleared first, so an unticked picker after a failed load shows that the load set
        // nothing.
        ClearBeforeLoad(stamp);
        const QString error = LoadRow(rt, stamp, *rs);
        EXPECT_EQ(error.isEmpty(), c.readable) << c.stored;
        EXPECT_EQ(stamp->isChecked(), c.readable) << c.stored;
        if (c.readable) {
            const QDateTime stored = QDateTime::fromString(c.stored, Qt::ISODate);
            EXPECT_EQ(stamp->dateTime().date(), stored.date()) << c.stored;
            EXPECT_EQ(stamp->dateTime().time(), stored.time()) << c.stored;
        } else {
            EXPECT_EQ(error, QStringLiteral("'%1' is not a valid date and time").arg(c.stored));
            // A refused value leaves the picker unticked, so it saves NULL rather than a made-up
            // date.
            EXPECT_EQ(SaveLiteral(rt, stamp)->literal, "NULL") << c.stored;
        }
    }
}

TEST_P(ValueOps, NewRecordsStartWithoutTheLastRecordsPictureAndFile)
{
    // A picture and a file are left over from the previous record, and a grid is set to run
    // automatically.
    auto *picture = new TdbImageDataBase(form->client());
    picture->FTable = "notes";
    picture->FField = "title";
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture->setPicture(image);
    picture->FFileName = "red.png";
    auto *file = new TdbFileToDatabase(form->client());
    file->FTable = "notes";
    file->FField = "body";
    file->FFileName = "/tmp/a.pdf";
    file->setText("a.pdf");
    auto *grid = new TdbStringGridEx(form->client());
    grid->FListFieldsNames = "One,Two";
    grid->FAutoExecute = true;
    // Resetting for a new record must drop the picture and the file and empty the file's shown
    // name. It must also give the grid its columns from FListFieldsNames and run the
    // auto-executing grid exactly once.
    for (QWidget *w : QList<QWidget *>{picture, file, grid})
        ResetForNewRecord(rt, w);
    EXPECT_TRUE(picture->picture().isNull());
    EXPECT_TRUE(IsControlEmpty(picture));
    EXPECT_TRUE(IsControlEmpty(file));
    EXPECT_TRUE(file->text().isEmpty());
    EXPECT_EQ(grid->gridColumn(1).caption, "Two");
    EXPECT_EQ(grid->ExecuteCount, 1);
}

// Runs every ValueOps test twice: false selects SQLite and true selects MySQL. The name function
// adds the matching readable suffix.
INSTANTIATE_TEST_SUITE_P(Engines, ValueOps, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySql" : "Sqlite"; });

// Picking a date is a value: the tick box ticks itself, so that the date is not saved as NULL.
TEST(DatePicker, ChoosingADateTicksTheBox)
{
    TdbDateTimePicker picker;
    picker.setShowCheckbox(true);
    picker.setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // Setting the value from code leaves the box unticked, and so does Now(). Only an edit made
    // through the editor ticks it.
    EXPECT_FALSE(picker.isChecked());
    picker.Now();
    EXPECT_FALSE(picker.isChecked());
    picker.editor()->setDate(QDate(2025, 2, 3)); // as the user's typing or the calendar does
    EXPECT_TRUE(picker.isChecked());
    EXPECT_NE(picker.sqlDateTime(), "NULL");
}

// A control that sits on no form writes literals in its own application's dialect.
TEST(Quoting, ControlsOutsideFormsAndNamesWithQuotes)
{
    // The runtime is set to MySQL and attached directly, so these edits quote in MySQL style
    // without a form or an open database.
    platform::Runtime rt;
    rt.setDatabaseKind(platform::Dialect::MySql);
    TdbEdit edit;
    edit.attachRuntime(&rt);
    edit.setText("a\\b");
    EXPECT_EQ(edit.sqlValue(), "'a\\\\b'");
    TdbMemo memo;
    memo.attachRuntime(&rt);
    memo.setPlainText("\"x\"");
    EXPECT_EQ(memo.sqlValue(), "'\\\"x\\\"'");
    // Identifier quoting doubles any quote character inside the name: a backtick for MySQL and a
    // double quote for SQLite. quoteQualified quotes each dotted part on its own, so t".f becomes
    // "t""" and "f" joined by a point.
    EXPECT_EQ(platform::SqlDialect::mysql().quoteIdentifier("a`b"), "`a``b`");
    EXPECT_EQ(platform::SqlDialect::sqlite().quoteQualified("t\".f"), "\"t\"\"\".\"f\"");
}

