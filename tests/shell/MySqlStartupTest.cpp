/*
 * Drives start-up against MySQL through StartupHarness and the login dialog. Each test writes
 * forms.xml, tables.ini and settings.ini into the harness folder and calls start(). It then checks
 * the returned StartupResult, the runtime's connection and flags, the "executed: " log lines and
 * the messages recorded by the harness UI. Tests that need a live server take their login from
 * REQUIRE_MYSQL_OR_SKIP and work in a ScratchMysqlDatabase. The unreachable-server and
 * disabled-dialog cases run without a server.
 */
#include "StartupHarness.h"
#include "TestSupport.h"

#include "db/MysqlDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// companies refers to countries, which the file defines later.
const QByteArray ForwardReference = "[companies]\n-name=TEXT\n>id_countries=countries\n"
                                    "[countries]\n-name=TEXT\n";

// The password is never written (savepassword=0), so a start connects with what the login holds.
// The second arg call fills %3 and %4 together: user "nobody" and database "db" give
// "username=nobody" and "database=db".
QByteArray mysqlSettings(const platform::MysqlLogin &login, const QString &database)
{
    return QStringLiteral("[Options]\nDBMS=mysql\n[mysql]\nhost=%1\nport=%2\nusername=%3\n"
                          "database=%4\nsavepassword=0\n")
        .arg(login.host)
        .arg(login.port)
        .arg(login.user, database)
        .toUtf8();
}

// Gives the first column of the first row, or -1 when the query returns no result set or no row,
// so a failed query never looks like a count of 0.
qint64 scalar(platform::Database &db, const QString &sql)
{
    auto rs = db.query(sql);
    return rs && rs->next() ? rs->integer(0) : -1;
}

} // namespace

// The schema refers forward, so it can only be created with foreign key checks off; the test then
// expects @@foreign_key_checks back at 1.
TEST(MySqlStartup, SchemaStatementsRunAtEveryStartWithChecksOffThenOn)
{
    REQUIRE_MYSQL_OR_SKIP(login);
    testsupport::ScratchMysqlDatabase scratch(*login);

    StartupHarness first;
    first.write("forms.xml", formsXml(true));
    first.write("tables.ini", ForwardReference);
    first.write("settings.ini", mysqlSettings(*login, scratch.name()));
    bool connectedWhenScriptRan = false;
    // Records the connection state at the moment the script runs, which shows the connection is
    // made before the user script starts.
    first.script.onRun = [&] { connectedWhenScriptRan = first.rt.mysql().isConnected(); };

    const shell::StartupResult r = first.start();
    EXPECT_TRUE(r.completed) << first.ui.texts().join('|').toStdString();
    EXPECT_FALSE(r.statementFailed) << first.ui.texts().join('|').toStdString();
    EXPECT_EQ(first.rt.dialect().kind(), platform::Dialect::MySql);
    EXPECT_EQ(first.rt.dialect().identifierQuote(), QChar(u'`'));
    EXPECT_TRUE(first.rt.flags.DbConnected);
    EXPECT_TRUE(connectedWhenScriptRan);
    // One statement per table in ForwardReference: companies and countries.
    EXPECT_EQ(first.logged("executed: ").size(), 2);
    EXPECT_EQ(scalar(first.rt.mysql(), "SELECT @@foreign_key_checks"), 1);
    EXPECT_EQ(scalar(first.rt.mysql(),
                     QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE "
                                    "table_schema = '%1'")
                         .arg(scratch.name())),
              2);
    // With MySQL chosen, the page for the database file location is hidden.
    EXPECT_FALSE(first.options->pages->isTabVisible(
        first.options->pages->indexOf(first.options->TabDatabaseLoc)));
    // The login that connected is saved back.
    EXPECT_TRUE(testsupport::readFile(first.folder() + "settings.ini").contains("DBMS=mysql"));

    // Every start runs the statements again, so a table added later is created too.
    first.write("tables.ini", ForwardReference + "[later]\n-x=TEXT\n");
    // A second harness on the same folder reads the extended tables.ini, so three statements run:
    // the two earlier tables again plus later.
    StartupHarness second(first.folder());
    EXPECT_TRUE(second.start().completed);
    EXPECT_EQ(second.logged("executed: ").size(), 3);
    // The count of 0 shows the new table exists, because scalar gives -1 when the query fails.
    EXPECT_EQ(scalar(second.rt.mysql(), QStringLiteral("SELECT COUNT(*) FROM `%1`.later")
                                            .arg(scratch.name())),
              0);
}

// Port 1 on the loopback address has no server, so the connect attempt fails, start-up stops
// before the script runs and the last message is the connect error.
TEST(MySqlStartup, UnreachableServerEndsStartUp)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(true));
    platform::MysqlLogin nowhere;
    nowhere.host = "127.0.0.1";
    nowhere.port = 1;
    nowhere.user = "nobody";
    h.write("settings.ini", mysqlSettings(nowhere, "db"));
    const shell::StartupResult r = h.start();
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(h.rt.flags.DbConnected);
    EXPECT_EQ(h.script.runs, 0);
    ASSERT_FALSE(h.ui.messages.isEmpty());
    EXPECT_EQ(h.ui.messages.last().text, "Can't connect to MySQL server");
}

// The directive in the main form's script switches the connect dialog off. With no [mysql] section
// the script runs once, nothing connects, no statements run and no message is shown.
TEST(MySqlStartup, DisabledConnectDialogLeavesConnectingToTheScript)
{
    StartupHarness h;
    h.write("forms.xml", formsXml(true, "{$MySQL disable_connectdialog}"));
    h.write("tables.ini", ForwardReference);
    h.write("settings.ini", "[Options]\nDBMS=mysql\n");
    const shell::StartupResult r = h.start();
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(h.script.runs, 1);
    EXPECT_FALSE(h.rt.flags.DbConnected);
    EXPECT_FALSE(h.rt.mysql().isConnected());
    EXPECT_TRUE(h.logged("executed: ").isEmpty());
    EXPECT_TRUE(h.ui.messages.isEmpty());
}

// Drives the login dialog directly after a start that set the dialect to MySQL but did not
// connect.
TEST(MySqlLogin, DatabaseNameIsFoundIgnoringCaseAndUnknownNamesAreRefused)
{
    REQUIRE_MYSQL_OR_SKIP(login);
    testsupport::ScratchMysqlDatabase scratch(*login);
    StartupHarness h;
    h.write("forms.xml", formsXml(false));
    h.rt.setDatabaseKind(platform::Dialect::MySql);
    h.start();

    shell::MySqlLoginFields f;
    f.server = login->host;
    f.port = QString::number(login->port);
    f.user = login->user;
    f.database = "no_such_database_here";
    h.login->setFields(f);
    EXPECT_EQ(h.login->Connect(), shell::TfrmMySQLLogin::Result::Failed);
    EXPECT_EQ(h.ui.messages.last().text, "Database no_such_database_here not found.");

    // The upper-cased scratch name is still found, since the name is matched ignoring case.
    f.database = scratch.name().toUpper();
    h.login->setFields(f);
    EXPECT_EQ(h.login->Connect(), shell::TfrmMySQLLogin::Result::Connected);
    EXPECT_TRUE(h.rt.mysql().isConnected());

    f.port = "33x";
    h.login->setFields(f);
    // The port goes into both the fields and the edit, so whichever of them Connect reads holds
    // the non-numeric value.
    h.login->edPort->setText("33x"); // typed past the digits-only filter
    EXPECT_EQ(h.login->Connect(), shell::TfrmMySQLLogin::Result::Failed);
}

// After an attempt that found the server but not the database, Escape or the close box
// cancel the dialog like its Cancel button: the connection is closed and start-up creates
// no tables in no database.
TEST(MySqlLogin, EscapeAfterAFailedAttemptIsACancel)
{
    REQUIRE_MYSQL_OR_SKIP(login);
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        StartupHarness h;
        h.write("forms.xml", formsXml(false));
        h.write("tables.ini", ForwardReference);
        h.write("settings.ini", mysqlSettings(*login, "no_such_database_here"));
        // Marks the run as attended, so the dialog stays open after the failed attempt until the
        // queued lambda dismisses it.
        h.rt.flags.Unattended = false;
        bool wasConnected = false;
        // Queued before start(), this runs once start-up spins the event loop with the dialog
        // open, so the click and the cancel reach a live dialog.
        QTimer::singleShot(0, [&] {
            h.login->bConnectClick(); // "Database no_such_database_here not found."
            wasConnected = h.rt.mysql().isConnected();
            if (escape) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(h.login.get(), &press);
            } else {
                h.login->close();
            }
        });
        const shell::StartupResult r = h.start();
        // Shows that the failed attempt had reached the server, so the cancel has an open
        // connection to close.
        EXPECT_TRUE(wasConnected);
        EXPECT_TRUE(r.completed);
        EXPECT_FALSE(r.statementFailed) << h.ui.texts().join('|').toStdString();
        EXPECT_FALSE(h.rt.flags.DbConnected);
        EXPECT_FALSE(h.rt.mysql().isConnected());
        EXPECT_TRUE(h.logged("executed: ").isEmpty());
    }
}

// "Create a database?" is a question whose Yes creates something: without a user it is
// answered No, unless the command line answered yes for every question.
TEST(MySqlLogin, WithoutAUserNoDatabaseIsCreatedUnlessAskedTo)
{
    REQUIRE_MYSQL_OR_SKIP(login);
    // A user who sees no database: the server looks empty to it.
    platform::MysqlDatabase admin;
    admin.setLogin(*login);
    ASSERT_TRUE(admin.connect()) << admin.errorText().toStdString();
    // The process id in the name keeps concurrent runs from creating the same user.
    const QString user = QStringLiteral("nobody_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(admin.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pw'").arg(user)))
        << admin.errorText().toStdString();
    for (bool answerYes : {false, true}) {
        SCOPED_TRACE(answerYes ? "--answer yes" : "no answer given");
        StartupHarness h;
        h.write("forms.xml", formsXml(false));
        h.rt.setDatabaseKind(platform::Dialect::MySql);
        h.start();
        shell::MySqlLoginFields f;
        f.server = login->host;
        f.port = QString::number(login->port);
        f.user = user;
        f.password = "pw";
        h.login->setFields(f);
        // Clears what start() recorded, so messages[0] is the question asked by Connect.
        h.ui.messages.clear();
        if (answerYes)
            h.ui.answers = {platform::Yes};
        EXPECT_EQ(h.login->Connect(), shell::TfrmMySQLLogin::Result::Failed);
        ASSERT_FALSE(h.ui.messages.isEmpty());
        EXPECT_EQ(h.ui.messages[0].text,
                  "On the server has not yet created a database. Create it now?");
        // Yes goes on to ask for the name and to create it (which this user may not do).
        EXPECT_EQ(h.ui.inputs.isEmpty(), !answerYes) << h.ui.inputs.join(',').toStdString();
    }
    admin.exec(QStringLiteral("DROP USER '%1'@'%'").arg(user));
}
