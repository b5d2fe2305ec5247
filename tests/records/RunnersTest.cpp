/*
 * Runs ExecSQL and OpenResultSet against both engines and checks how failures are reported. The
 * script hook sees each failure first, and only when it does not handle it does an error box offer
 * to show the SQL. A form and a button with fixed object names give the component text. The
 * project's recording UI and hooks capture the boxes, answers and hook calls.
 */
#include "records/Runners.h"
#include "RecordsFixture.h"

#include <QWidget>

using namespace records;
using platform::Dialect;

namespace
{

class Runners : public recordstest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // These names make up the component text "frmOrders.btnSave" expected in the box.
        form.setObjectName("frmOrders");
        control.setObjectName("btnSave");
    }

    // The engine's own message for a failing statement.
    QString engineError(const QString &sql)
    {
        // Running the statement directly gives the exact text the hook and the box must quote; the
        // result is empty if the statement succeeds.
        if (rt().db().exec(sql))
            return QString();
        return rt().db().errorText();
    }

    static QString boxText(const QString &error, const QString &component)
    {
        return "Error message: \r" + error + "\r\rComponent: \r" + component +
               "\r\rDisplay the SQL query for debugging?";
    }

    QWidget form;
    // Declared after form, so it is destroyed first and leaves form's children before form deletes
    // them.
    QWidget control{&form};
};

} // namespace

TEST_P(Runners, ExecSQLRunsWithItsParameters)
{
    // The explicit length 11 keeps the bytes after the embedded zero, so the blob must round-trip
    // with them.
    platform::BlobParams params{{"pic", QByteArray("right\0bytes", 11), false},
                                platform::BlobParam::of("name", QStringLiteral("Ann ✓")),
                                platform::BlobParam::of("n", qint64(7))};
    const QString sql =
        "INSERT INTO customers (name, photo, record_count) VALUES (:name, :pic, :n)";
    ASSERT_TRUE(ExecSQL(rt(), sql, &form, &control, params));
    auto typed = rt().db().query("SELECT name, record_count FROM customers WHERE name = :name",
                                 {platform::BlobParam::of("name", QStringLiteral("Ann ✓"))});
    ASSERT_TRUE(typed && typed->next());
    EXPECT_EQ(typed->text(0), QStringLiteral("Ann ✓"));
    EXPECT_EQ(typed->integer(1), 7);
    // Releases the first result set before the next query is opened.
    typed.reset();
    auto rs = rt().db().query("SELECT photo FROM customers");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->blob(0), QByteArray("right\0bytes", 11));
    // A null control is accepted on success as well.
    EXPECT_TRUE(ExecSQL(rt(), "UPDATE customers SET city = 'Rome'", &form, nullptr));
    EXPECT_TRUE(project.ui.messages.isEmpty());
    EXPECT_TRUE(project.hooks.calls.isEmpty());
}

TEST_P(Runners, OpenResultSetHandsOverEveryRow)
{
    run("INSERT INTO customers (name) VALUES ('Ann')");
    run("INSERT INTO customers (name) VALUES ('Bob')");
    auto rs = OpenResultSet(rt(), "SELECT name FROM customers ORDER BY name", &form, &control);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->columnCount(), 1);
    EXPECT_EQ(rs->columnName(0), "name");
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->text(0), "Ann");
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->value(0).toString(), "Bob");
    // next keeps answering false once the last row is passed.
    EXPECT_FALSE(rs->next());
    EXPECT_FALSE(rs->next());

    // A query with no rows still yields a result set, not a failure.
    auto empty = OpenResultSet(rt(), "SELECT name FROM colors", &form, &control);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->next());
    EXPECT_TRUE(project.ui.messages.isEmpty());
}

TEST_P(Runners, FailuresGoToTheHookAndThenToTheErrorBox)
{
    enum Runner { Exec, Open };
    const struct {
        Runner runner;
        const char *sql;
        bool hookHandles;
        bool withControl;
        int answer;
        // On SQLite the overflowing abs() prepares fine and fails only when its row is stepped, so
        // its error comes from the result set rather than the database.
        bool failsWhileStepping = false; // on SQLite
    } cases[] = {
        {Exec, "INSERT INTO nowhere (a) VALUES (1)", false, true, platform::No},
        {Exec, "INSERT INTO nowhere (a) VALUES (1)", false, false, platform::Yes},
        {Exec, "INSERT INTO nowhere (a) VALUES (1)", true, true, platform::Yes},
        {Open, "SELECT nothing FROM customers", false, true, platform::Yes},
        {Open, "SELECT nothing FROM customers", true, false, platform::Yes},
        {Open, "SELECT abs(-9223372036854775807 - 1)", false, true, platform::No, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        project.ui.messages.clear();
        // One scripted answer per case: No ends after the first box, Yes leads to a second message
        // holding the SQL.
        project.ui.answers = {c.answer};
        project.hooks.calls.clear();
        project.hooks.handled = c.hookHandles;
        QWidget *ctl = c.withControl ? &control : nullptr;

        QString error;
        if (c.runner == Exec) {
            error = engineError(c.sql);
            EXPECT_FALSE(ExecSQL(rt(), c.sql, &form, ctl));
        } else {
            auto direct = rt().db().query(c.sql);
            if (c.failsWhileStepping && !mysql()) {
                EXPECT_TRUE(direct);
            }
            // Stepping through every row brings out an error raised mid-query; without a result
            // set the database's own error text is used.
            while (direct && direct->next()) {
            }
            error = direct ? direct->errorText() : rt().db().errorText();
            EXPECT_EQ(OpenResultSet(rt(), c.sql, &form, ctl), nullptr);
        }
        ASSERT_FALSE(error.isEmpty());

        ASSERT_EQ(project.hooks.calls.size(), 1);
        EXPECT_EQ(project.hooks.calls[0].control, ctl);
        EXPECT_EQ(project.hooks.calls[0].message, error);
        EXPECT_EQ(project.hooks.calls[0].sql, c.sql);
        // The hook must run without an override cursor, and none may be left afterwards.
        EXPECT_FALSE(project.hooks.calls[0].waitCursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        if (c.hookHandles) {
            EXPECT_TRUE(project.ui.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(project.ui.messages.size(), c.answer == platform::Yes ? 2 : 1);
        const auto &box = project.ui.messages[0];
        // Without a control the component is only the form name followed by a dot.
        EXPECT_EQ(box.text, boxText(error, c.withControl ? "frmOrders.btnSave" : "frmOrders."));
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, platform::MessageIcon::Error);
        EXPECT_EQ(box.buttons, platform::Yes | platform::No);
        EXPECT_EQ(box.parent, &form);
        if (c.answer == platform::Yes) {
            EXPECT_EQ(project.ui.messages[1].text, c.sql);
        }
    }
}

TEST_P(Runners, WithoutAScriptEveryFailureShowsTheBox)
{
    // With no script hooks set, the box is shown every time; with neither form nor control the
    // component is just "." and the box has no parent.
    rt().setScriptHooks(nullptr);
    project.ui.answers = {platform::No};
    EXPECT_FALSE(ExecSQL(rt(), "DELETE FROM nowhere", nullptr, nullptr));
    ASSERT_EQ(project.ui.messages.size(), 1);
    EXPECT_TRUE(project.ui.messages[0].text.contains("\r\rComponent: \r.\r\r"));
    EXPECT_EQ(project.ui.messages[0].parent, nullptr);
}

// Each test runs once per engine; MySQL runs are skipped in SetUp when no login is available.
INSTANTIATE_TEST_SUITE_P(BothEngines, Runners, ::testing::Values(Dialect::Sqlite, Dialect::MySql),
                         recordstest::engineName);
