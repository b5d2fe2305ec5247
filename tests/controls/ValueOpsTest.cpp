#include "AForm.h"
#include "Schema.h"
#include "TableDefinitions.h"
#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "ValueOps.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "dbCheckBox.h"
#include "dbComboBox.h"
#include "dbStringGridEx.h"
#include "dbDateTimePicker.h"
#include "dbEdit.h"
#include "dbEditCount.h"
#include "dbMemo.h"
#include "dbMonthCalendar.h"
#include "runtime/Runtime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls;

namespace {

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
    void SetUp() override
    {
        openProject(TablesIni);
        if (stopped())
            return;
        form = std::make_unique<project::TAForm>(rt);
    }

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
        QStringList columns, values;
        for (QWidget *c : controls)
            if (auto v = SaveLiteral(rt, c)) {
                columns << QString(rt.QuoteChar) + v->column + rt.QuoteChar;
                values << v->literal;
            }
        const QString sql = QStringLiteral("INSERT INTO notes (%1) VALUES (%2)")
                                .arg(columns.join(", "), values.join(", "));
        EXPECT_TRUE(rt.db().exec(sql)) << sql.toStdString() << rt.db().errorText().toStdString();
        auto rs = rt.db().query(QStringLiteral("SELECT * FROM notes WHERE id = %1")
                                    .arg(rt.db().lastInsertId()));
        EXPECT_TRUE(rs && rs->next());
        return rs;
    }

    std::unique_ptr<project::TAForm> form;
};

} // namespace

TEST_P(ValueOps, TextEscapingRoundTrips)
{
    auto *title = add<TdbEdit>("title");
    auto *body = add<TdbMemo>("body");
    const QString tricky = QStringLiteral("O'Brien \\ \"quoted\" ✓");
    title->setText(tricky);
    body->setPlainText("line one\nline 'two'");
    const QString literal = SaveLiteral(rt, title)->literal;
    if (GetParam())
        EXPECT_EQ(literal, "'O''Brien \\\\ \\\"quoted\\\" ✓'");
    else
        EXPECT_EQ(literal, "'O''Brien \\ \"quoted\" ✓'");
    auto rs = saveAndRead({title, body});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->text(rs->columnIndex("title")), tricky);
    EXPECT_EQ(rs->text(rs->columnIndex("body")), "line one\r\nline 'two'");

    title->clear();
    EXPECT_EQ(SaveLiteral(rt, title)->literal, "NULL");
    auto *loaded = add<TdbMemo>("body");
    LoadColumnValue(rt, loaded, *rs, rs->columnIndex("body"));
    EXPECT_EQ(loaded->toPlainText(), "line one\nline 'two'");
}

TEST_P(ValueOps, NumbersFollowTheColumnType)
{
    struct Case {
        QChar separator;
        const char *field, *text, *literal;
    };
    const Case cases[] = {
        {u'.', "qty", "12.9", "12"},  {u'.', "qty", "-12.9", "-12"},
        {u'.', "qty", "letters", "0"}, {u',', "price", "1,5", "1.5"},
        {u'.', "price", "2.25", "2.25"}, {u'.', "title", "12.9", "'12.9'"},
    };
    for (const Case &c : cases) {
        rt.Format.DecimalSeparator = c.separator;
        auto *edit = add<TdbEdit>(c.field);
        edit->setRuntime(&rt);
        edit->setText(c.text);
        EXPECT_EQ(SaveLiteral(rt, edit)->literal, c.literal) << c.text;
        ASSERT_TRUE(saveAndRead({edit}));
    }
}

TEST_P(ValueOps, CurrencyMasksAndMonths)
{
    auto *price = add<TdbEdit>("price");
    price->setRuntime(&rt);
    price->FCurrencyEnabled = true;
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
    for (const Mask &m : {Mask{"(000) 000-0000;1;_", "5551234567", "'(555) 123-4567'"},
                          Mask{"(000) 000-0000;0;_", "5551234567", "'5551234567'"}}) {
        auto *phone = add<TdbEdit>("title");
        phone->setEditMask(m.mask);
        EXPECT_EQ(SaveLiteral(rt, phone)->literal, "NULL") << m.mask;
        phone->setCursorPosition(0);
        phone->insert(m.typed);
        EXPECT_EQ(SaveLiteral(rt, phone)->literal, m.saved) << m.mask;
        auto rs = saveAndRead({phone});
        ASSERT_TRUE(rs);
        EXPECT_EQ(u'\'' + rs->text(rs->columnIndex("title")) + u'\'', m.saved);
    }

    auto *month = add<TdbDateTimePicker>("due");
    month->setKind("dtkMonthYear");
    month->setDateTime(QDateTime(QDate(2025, 3, 17), QTime(9, 0)));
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
    const QChar q = GetParam() ? u'\'' : u'"';

    at->setDateTime(QDateTime(QDate(2025, 3, 4), QTime(14, 5, 9)));
    at->setChecked(false);
    EXPECT_EQ(at->sqlDateTime(), "NULL");
    EXPECT_EQ(at->dbStringDateTime(), QString(q) + "2025-03-04 14:05:09.000" + q);
    at->setChecked(true);
    EXPECT_EQ(at->sqlTime(), QString(q) + "1899-12-30 14:05:09.000" + q);

    due->setDateTime(QDateTime(QDate(2025, 3, 4), QTime(10, 30)));
    due->setChecked(true);
    stamp->setChecked(false);
    done->setTristate(true);
    done->setCheckState(Qt::PartiallyChecked);
    auto rs = saveAndRead({due, at, stamp, done});
    ASSERT_TRUE(rs);
    // The date column keeps whole days only, and the picker shows what was saved.
    EXPECT_EQ(due->dateTime().time(), QTime(0, 0));
    EXPECT_TRUE(rs->text(rs->columnIndex("due")).startsWith("2025-03-04"));
    EXPECT_TRUE(rs->isNull(rs->columnIndex("stamp")));
    EXPECT_TRUE(rs->isNull(rs->columnIndex("done")));

    auto *back = add<TdbDateTimePicker>("due");
    ClearBeforeLoad(back);
    LoadColumnValue(rt, back, *rs, rs->columnIndex("due"));
    EXPECT_TRUE(back->isChecked());
    EXPECT_EQ(back->dateTime().date(), QDate(2025, 3, 4));
    auto *box = add<TdbCheckBox>("done");
    LoadColumnValue(rt, box, *rs, rs->columnIndex("done"));
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
}

TEST_P(ValueOps, ChosenRecordsGiveTheirIds)
{
    auto *combo = new TdbComboBox(form->client());
    combo->FForeignKey = "notes.qty";
    combo->addItem("", -1);
    combo->addItem("seven", 7);
    auto *grid = new TdbStringGridEx(form->client());
    grid->FGeneralTable = "notes.record_count";
    grid->setRowCount(2);
    grid->setColumnCount(1);
    for (int row = 0; row < 2; ++row) {
        auto *cell = new QTableWidgetItem(QString::number(row));
        cell->setData(Qt::UserRole, 40 + row);
        grid->setItem(row, 0, cell);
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
    ResetForNewRecord(rt, counter);
    EXPECT_EQ(counter->text(), "100");
    ASSERT_TRUE(rt.db().exec("INSERT INTO notes (record_count) VALUES (250)"));
    EXPECT_EQ(SaveLiteral(rt, counter)->literal, "251");
    counter->FBeginValue = 300;
    EXPECT_EQ(SaveLiteral(rt, counter)->literal, "300");
}

INSTANTIATE_TEST_SUITE_P(Engines, ValueOps, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySql" : "Sqlite"; });
