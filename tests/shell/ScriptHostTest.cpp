// The user script in real projects: loading and compiling, events reaching its procedures
// with their write-backs, the database functions and the link to the designer.

#include "StartupHarness.h"
#include "TestSupport.h"

#include "controls/dbButton.h"
#include "controls/dbEdit.h"
#include "script/DesignerLink.h"
#include "script/EventRouting.h"
#include "script/ScriptHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{

// Types text into a widget as key presses and releases, the way the window system does.
void typeKeys(QWidget *w, const QString &text)
{
    // Letters map onto Qt's letter keys, so 'x' becomes Key_A + 23 = Key_X; other characters use
    // their code, so '1' gives 0x31, which is Key_1.
    for (QChar ch : text) {
        const int key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

const QByteArray Tables = "[people]\n-name=TEXT\n_age=INTEGER\n";

// A main form with an edit, a number edit and two buttons, and a second form.
QByteArray projectForms(const QString &mainExtra = QString())
{
    // %1 lands inside the frmMain tag, so callers can add attributes such as further event
    // bindings to the main form.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<main>"
               "<frmMain Caption=\"Test\" ScriptEnabled=\"True\" %1>"
               "<TdbEdit Name=\"edName\" Left=\"8\" Top=\"8\" Width=\"100\" dbTable=\"people\" "
               "dbField=\"name\" dbOnChange=\"NameChanged\" dbOnKeyDown=\"NameKeyDown\" "
               "TabOrder=\"0\" TabStop=\"True\"/>"
               "<TdbEdit Name=\"edAge\" Left=\"8\" Top=\"40\" Width=\"100\" NumbersOnly=\"True\" "
               "dbOnKeyPress=\"AgeKeyPress\" TabOrder=\"1\" TabStop=\"True\"/>"
               "<TdbButton Name=\"btnShow\" Caption=\"Find\" dbActionType=\"adbSearch\" "
               "dbOnClick=\"ShowClick\" dbOnAfterClick=\"ShowAfter\"/>"
               "</frmMain>"
               "<frmOther Caption=\"Other\" dbOnClose=\"OtherClosed\">"
               "<TdbButton Name=\"btnClose\" Caption=\"Close\" dbActionType=\"adbCloseForm\"/>"
               "</frmOther></main>\n")
        .arg(mainExtra)
        .toUtf8();
}

// A harness whose main form makes the real script host.
struct ScriptProject : StartupHarness {
    // Clearing the hooks leaves the main form to make the real ScriptHost instead of the harness's
    // recording script.
    explicit ScriptProject(const QByteArray &script, const QByteArray &forms = projectForms())
    {
        rt.setScriptHooks(nullptr);
        write("forms.xml", forms);
        write("tables.ini", Tables);
        // A null array writes no Script folder at all, which is how the tests build a project
        // without a script; an empty but non-null array would still write the file.
        if (!script.isNull())
            write("Script/script.pas", script);
    }
    // Dereferences the main form and its host without a check, so it is only usable once the main
    // form exists.
    script::ScriptHost &host() { return *mainForm->scriptHost(); }
    QWidget *control(const QString &name) { return mainForm->findChild<QWidget *>(name); }
    QStringList texts() const { return ui.texts(); }
};

// Procedures that report through ShowMessage, so that the recording user sees each call.
const QByteArray EventScript = R"(
var Cancelled: Boolean;
procedure SetCancelled;
begin
  Cancelled := True;
end;
procedure ShowClick(Sender: TObject; var Cancel: Boolean);
begin
  ShowMessage('click ' + TComponent(Sender).Name);
  Cancel := Cancelled;
end;
procedure ClickShow;
begin
  frmMain.btnShow.Click;
end;
procedure ShowAfter(Sender: TObject);
begin
  ShowMessage('after');
end;
procedure OtherClosed(Sender: TObject; Action: string);
begin
  ShowMessage('closed "' + Action + '"');
end;
procedure NameKeyDown(Sender: TObject; var Key: Word; Shift, Alt, Ctrl: Boolean);
begin
  if Key = 88 then Key := 0;  // X never reaches the edit
end;
procedure AgeKeyPress(Sender: TObject; var Key: string);
begin
  ShowMessage('key ' + IntToStr(Ord(Key[1])));
end;
procedure NameChanged(Sender: TObject);
begin
  if frmMain.edName.Text = 'red' then frmMain.edName.Font.Color := clRed;
end;
begin
  Cancelled := False;
end.
)";

} // namespace

// Each case is traced through the split: "12:5" gives 12 and 5, "7" has no colon and becomes the
// column, and a part that is not a number gives -1, so "3:y" is 3 and -1 and ":4" is -1 and 4.
TEST(ScriptHost, ErrorPositionIsSplitAtTheFirstColon)
{
    const struct {
        const char *position;
        int line, column;
    } cases[] = {{"12:5", 12, 5}, {"7", -1, 7}, {"x", -1, -1}, {"3:y", 3, -1}, {":4", -1, 4}};
    for (const auto &c : cases) {
        // Both start at 0, so every -1 expected in the cases is set by the split itself.
        int line = 0, column = 0;
        script::SplitErrorPosition(QString::fromLatin1(c.position), line, column);
        EXPECT_EQ(line, c.line) << c.position;
        EXPECT_EQ(column, c.column) << c.position;
    }
}

TEST(ScriptHost, ScriptFilesDecideWhatRuns)
{
    { // No Script folder: nothing is read, nothing shown, events call nothing.
        ScriptProject p(QByteArray{});
        ASSERT_TRUE(p.start().completed);
        EXPECT_TRUE(p.texts().isEmpty());
        EXPECT_FALSE(p.host().compiled());
        EXPECT_TRUE(p.logged("user script").isEmpty());
    }
    { // A compile error: the box names it with its position; the main block does not run.
        ScriptProject p("begin\n  ShowMessage('ran');\n  x := 1;\nend.\n");
        ASSERT_TRUE(p.start().completed);
        ASSERT_EQ(p.ui.messages.size(), 1);
        EXPECT_EQ(p.ui.messages[0].caption, "Script error");
        EXPECT_TRUE(p.ui.messages[0].text.endsWith(" at 3:3")) << p.texts()[0].toStdString();
        EXPECT_FALSE(p.host().compiled());
    }
    { // An error in a unit names the unit; the designer still gets line and column alone.
        ScriptProject p("uses 'otchety.pas';\nbegin\n  Report;\nend.\n");
        p.write("Script/otchety.pas", "procedure Report;\nbegin\n  Nope(1);\nend;\nbegin\nend.\n");
        ASSERT_TRUE(p.start().completed);
        ASSERT_EQ(p.ui.messages.size(), 1);
        EXPECT_EQ(p.ui.messages[0].caption, "Script error");
        EXPECT_EQ(p.texts()[0], "otchety.pas 3:3: Undeclared identifier: 'Nope'");
        EXPECT_FALSE(p.host().compiled());
    }
    { // The main block runs before the tables of a new database exist.
        // COUNT(*) over sqlite_master is 0, which shows the main block ran before any table of the
        // new database was created.
        ScriptProject p(
            "begin ShowMessage(VarToStr(SQLExecute('SELECT COUNT(*) FROM sqlite_master'))); end.");
        ASSERT_TRUE(p.start().completed);
        EXPECT_EQ(p.texts(), QStringList{"0"});
        EXPECT_EQ(p.logged("user script: ran").size(), 1);
    }
}

TEST(ScriptHost, CompiledFormIsWrittenOnlyInDebugModeAndRunsWithoutSource)
{
    // A folder outside the projects, meant to hold a saved copy of the compiled script.
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString dcu = folder + "Script/script.dcu";
    {
        ScriptProject p("begin ShowMessage('main'); end.");
        Q_UNUSED(p);
    }
    for (const char *argument : {"/DEBUG", "/debug"}) {
        ScriptProject p("begin ShowMessage('main'); end.");
        p.rt.paths.Arguments = {QString::fromLatin1(argument)};
        ASSERT_TRUE(p.start().completed);
        EXPECT_EQ(p.texts(), QStringList{"main"});
        // Only the lower-case switch is recognised: "/DEBUG" writes no compiled form.
        EXPECT_EQ(QFile::exists(p.folder() + "Script/script.dcu"),
                  QByteArray(argument) == "/debug");
        if (QByteArray(argument) != "/debug")
            continue;
        // Only the compiled form: it runs without its source.
        QFile::copy(p.folder() + "Script/script.dcu", dcu + ".saved");
        ScriptProject q(QByteArray{});
        // A null script writes no Script folder, so it is created here before the compiled form is
        // copied in.
        QDir().mkpath(q.folder() + "Script");
        ASSERT_TRUE(
            QFile::copy(p.folder() + "Script/script.dcu", q.folder() + "Script/script.dcu"));
        ASSERT_TRUE(q.start().completed);
        EXPECT_EQ(q.texts(), QStringList{"main"});

        // A damaged one is reported and nothing of it runs.
        ScriptProject r(QByteArray{});
        QFile bytes(p.folder() + "Script/script.dcu");
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        QByteArray data = bytes.readAll();
        // Half of a valid compiled script is used as the damaged one.
        data.truncate(data.size() / 2);
        r.write("Script/script.dcu", data);
        ASSERT_TRUE(r.start().completed);
        ASSERT_EQ(r.texts().size(), 1);
        EXPECT_TRUE(r.texts()[0].startsWith("The compiled script ")) << r.texts()[0].toStdString();
        EXPECT_TRUE(r.texts()[0].endsWith(" is damaged"));
    }
}

// A compiled form of 'old' lies next to a source that says 'new'; the source always runs, and only
// /debug replaces the compiled form.
TEST(ScriptHost, SourceWinsOverACompiledFormWhichOnlyDebugModeRewrites)
{
    // A compiled form of an older script.
    ScriptProject old("begin ShowMessage('old'); end.");
    old.rt.paths.Arguments = {QStringLiteral("/debug")};
    ASSERT_TRUE(old.start().completed);
    QFile oldFile(old.folder() + "Script/script.dcu");
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    const QByteArray stale = oldFile.readAll();
    ASSERT_FALSE(stale.isEmpty());

    for (const char *argument : {"", "/debug"}) {
        ScriptProject p("begin ShowMessage('new'); end.");
        p.write("Script/script.dcu", stale);
        if (*argument)
            p.rt.paths.Arguments = {QString::fromLatin1(argument)};
        ASSERT_TRUE(p.start().completed);
        EXPECT_EQ(p.texts(), QStringList{"new"}) << argument;
        QFile dcu(p.folder() + "Script/script.dcu");
        ASSERT_TRUE(dcu.open(QIODevice::ReadOnly));
        const QByteArray now = dcu.readAll();
        // Without /debug the stale bytes are left as they were; with it they are rewritten.
        EXPECT_EQ(now == stale, !*argument) << argument;
        if (!*argument)
            continue;
        // What debug mode wrote is the new script.
        ScriptProject q(QByteArray{});
        q.write("Script/script.dcu", now);
        ASSERT_TRUE(q.start().completed);
        EXPECT_EQ(q.texts(), QStringList{"new"});
    }
}

TEST(ScriptHost, RuntimeErrorOfTheMainBlockEndsStartUp)
{
    // The uncaught exception of the main block makes start-up fatal, is shown once and counted
    // once by the host.
    ScriptProject p("begin raise Exception.Create('broken'); end.");
    const shell::StartupResult r = p.start();
    EXPECT_TRUE(r.fatal);
    ASSERT_EQ(p.ui.messages.size(), 1);
    EXPECT_TRUE(p.texts()[0].startsWith("broken"));
    EXPECT_EQ(p.host().uncaughtErrors(), 1);
}

// Runs once normally and once with Cancelled set; a cancelling click procedure suppresses both the
// button's action and the after-click procedure.
TEST(ScriptHost, ButtonClickRunsProcedureActionAndAfterClickUnlessCancelled)
{
    for (bool cancel : {false, true}) {
        ScriptProject p(EventScript);
        ASSERT_TRUE(p.start().completed);
        if (cancel)
            p.host().engine()->callFunction("SetCancelled");
        // The script's Click is the user's click.
        p.host().engine()->callFunction("ClickShow");
        if (cancel)
            EXPECT_EQ(p.texts(), QStringList{"click btnShow"});
        else
            EXPECT_EQ(p.texts(), (QStringList{"click btnShow", "after"}));
    }
}

// Projects bind procedures with more parameters than the event passes, or of other types:
// those get empty values, nothing is reported and the event's own steps still run.
TEST(ScriptHost, EventProceduresWithExtraParametersGetEmptyValues)
{
    // Traced: Who is an empty string, Count 0, Cancel false so Ord gives 0, Extra nil so Ord gives
    // 1; ShowAfter gets btnShow, an empty Note and a zero When; NameChanged gets an empty Action.
    ScriptProject p(R"(
procedure ShowClick(Who: string; var Cancel: Boolean; Count: Integer; Extra: TObject);
begin
  ShowMessage('click [' + Who + '] ' + IntToStr(Count) + ' ' + IntToStr(Ord(Cancel)) + ' ' +
    IntToStr(Ord(Extra = nil)));
end;
procedure ShowAfter(Sender: TObject; var Cancel: Boolean; Note: string; When: TDateTime);
begin
  Cancel := True;
  ShowMessage('after ' + TComponent(Sender).Name + ' [' + Note + '] ' + FloatToStr(When));
end;
procedure NameChanged(Sender: TObject; Action: string);
begin
  ShowMessage('changed [' + Action + '] ' + frmMain.edName.Text);
end;
procedure Drive;
begin
  frmMain.btnShow.Click;
  frmMain.edName.Text := 'x';
end;
begin
end.
)");
    ASSERT_TRUE(p.start().completed);
    // Setting Text from the script raises the change event just as typing does.
    p.host().engine()->callFunction("Drive");
    EXPECT_EQ(p.texts(), (QStringList{"click [] 0 0 1", "after btnShow [] 0", "changed [] x"}));
    EXPECT_EQ(p.host().uncaughtErrors(), 0);
}

// Three closes: the first passes the action preset on the form, the second passes an empty one
// because the first close cleared it, and the third passes CloseForm, set by the button's close
// action.
TEST(ScriptHost, CloseProcedureGetsTheFormsActionWhichIsThenCleared)
{
    ScriptProject p(EventScript);
    ASSERT_TRUE(p.start().completed);
    project::TAForm *other = nullptr;
    for (const auto &f : p.rt.forms)
        if (f && f->objectName() == "frmOther")
            other = qobject_cast<project::TAForm *>(f.data());
    ASSERT_TRUE(other);
    other->dbAction = "ShowForm"; // as the button that opened it left it
    other->show();
    other->close();
    other->show(); // nothing set the action since
    other->close();
    other->show();
    other->findChild<controls::TdbButton *>("btnClose")->click();
    EXPECT_EQ(p.texts(),
              (QStringList{"closed \"ShowForm\"", "closed \"\"", "closed \"CloseForm\""}));
}

// The main form is shown so that the edits can take focus and receive the typed keys.
TEST(ScriptHost, KeysAreWrittenBackAndNumberEditsDropOtherCharacters)
{
    ScriptProject p(EventScript);
    ASSERT_TRUE(p.start().completed);
    p.mainForm->show();
    auto *name = qobject_cast<QLineEdit *>(p.control("edName"));
    auto *age = qobject_cast<QLineEdit *>(p.control("edAge"));
    name->setFocus();
    typeKeys(name, "axb");
    EXPECT_EQ(name->text(), "ab"); // the key down procedure set X to 0
    age->setFocus();
    typeKeys(age, "1a");
    // The number edit drops 'a', yet its key press procedure is still called for it.
    EXPECT_EQ(age->text(), "1");
    // The procedure saw "a" as the character with code 0.
    EXPECT_EQ(p.texts(), (QStringList{"key 49", "key 0"}));
}

// The red the change procedure set survives later text changes; only a text the edit displays
// underlined uses another colour, and the red returns once the text no longer qualifies.
TEST(ScriptHost, EditKeepsTheColourItsChangeProcedureGaveIt)
{
    ScriptProject p(EventScript);
    ASSERT_TRUE(p.start().completed);
    auto *name = qobject_cast<controls::TdbEdit *>(p.control("edName"));
    const QColor red(255, 0, 0);
    name->setText("red");
    EXPECT_EQ(name->palette().color(QPalette::Text), red);
    name->setText("plain");
    EXPECT_EQ(name->palette().color(QPalette::Text), red);
    name->setText("https://example.org");
    EXPECT_NE(name->palette().color(QPalette::Text), red);
    EXPECT_TRUE(name->font().underline());
    name->setText("plain again");
    EXPECT_EQ(name->palette().color(QPalette::Text), red);
    EXPECT_FALSE(name->font().underline());
}

namespace
{

// Handled decides what OnSQLException returns: True swallows the failing statement, so SQLExecute
// gives an empty value; False lets the error box appear and the procedure goes on.
const QByteArray DatabaseScript = R"(
var Handled: Boolean;
function OnSQLException(Sender: TObject; Msg, SQL: string): Boolean;
begin
  Result := Handled;
end;
procedure Run;
var ds: TDataSet; v: Variant; n: Integer;
begin
  Handled := False;
  SQLExecute('INSERT INTO people (name, age) VALUES (''one'', 1)');
  SQLExecute('INSERT INTO people (name, age) VALUES (''two'', NULL)');
  v := SQLExecute('UPDATE people SET name = name');
  if VarIsEmpty(v) then ShowMessage('update: empty');
  ShowMessage('count: ' + VarToStr(SQLExecute('SELECT COUNT(*) FROM people')));
  if VarIsNull(SQLExecute('SELECT age FROM people WHERE name = ''two''')) then ShowMessage('null');
  n := SQLQuery('SELECT age, name FROM people ORDER BY name', ds);
  ShowMessage('rows: ' + IntToStr(ds.RecordCount));
  while not ds.Eof do begin
    ShowMessage(ds.FieldByName('name').AsString + '=' + ds.Fields[0].AsString);
    ds.Next;
  end;
  ds.Free;
  ShowMessage('id: ' + IntToStr(Last_Insert_id));
  ShowMessage(escape_special_characters('it''s'));
  Handled := True;
  v := SQLExecute('SELECT * FROM missing');
  if VarIsEmpty(v) then ShowMessage('handled');
  Handled := False;
  SQLExecute('SELECT * FROM missing');
  ShowMessage('still running');
end;
begin
end.
)";

// Messages from start-up are cleared first so the indices below count only Run's output.
void checkDatabaseFunctions(ScriptProject &p)
{
    p.ui.messages.clear();
    p.host().engine()->callFunction("Run");
    const QStringList texts = p.texts();
    ASSERT_EQ(texts.size(), 12) << texts.join('|').toStdString();
    // Rows are ordered by name, so "one" comes before "two", and the NULL age of "two" prints as
    // empty.
    EXPECT_EQ(texts.mid(0, 7), (QStringList{"update: empty", "count: 2", "null", "rows: 2", "one=1",
                                            "two=", "id: 2"}));
    // The escaped quote differs by database: doubled on one and backslash-escaped on the other.
    EXPECT_TRUE(texts[7] == "it''s" || texts[7] == "it\\'s") << texts[7].toStdString();
    EXPECT_EQ(texts[8], "handled");
    // The error box text, joined with carriage returns, is recorded because OnSQLException
    // returned False.
    EXPECT_TRUE(texts[9].startsWith("Error message: \r"));
    EXPECT_TRUE(
        texts[9].endsWith("\r\rScript: \rSQLExecute\r\rDisplay the SQL query for debugging?"));
    EXPECT_EQ(texts[10], "SELECT * FROM missing"); // answered Yes: the statement is shown
    EXPECT_EQ(texts.last(), "still running");
}

} // namespace

TEST(ScriptHost, DatabaseFunctionsOnSqlite)
{
    ScriptProject p(DatabaseScript);
    ASSERT_TRUE(p.start().completed) << p.texts().join('|').toStdString();
    checkDatabaseFunctions(p);
}

TEST(ScriptHost, DatabaseFunctionsOnMariaDb)
{
    REQUIRE_MYSQL_OR_SKIP(login);
    testsupport::ScratchMysqlDatabase scratch(*login);
    ScriptProject p(DatabaseScript);
    p.write("settings.ini",
            QStringLiteral("[Options]\nDBMS=mysql\n[mysql]\nhost=%1\nport=%2\nusername=%3\n"
                           "database=%4\nsavepassword=0\n")
                .arg(login->host)
                .arg(login->port)
                .arg(login->user, scratch.name())
                .toUtf8());
    ASSERT_TRUE(p.start().completed) << p.texts().join('|').toStdString();
    // Makes sure the run really used MySQL, so the shared checks do not pass on SQLite.
    ASSERT_EQ(p.rt.dialect().kind(), platform::Dialect::MySql);
    checkDatabaseFunctions(p);
}

namespace
{

// ds starts as nil so Free is called only when SQLQuery handed back a data set.
const QByteArray CountScript = R"(
function Changed(SQL: string): Integer;
var ds: TDataSet;
begin
  ds := nil;
  Result := SQLQuery(SQL, ds);
  if ds <> nil then ds.Free;
end;
begin
end.
)";

// The count SQLQuery returns after each statement: SQLite's own count of the rows the
// statement changed (none for a query), MySQL's 0.
void checkChangedRows(ScriptProject &p, bool mysql)
{
    const struct {
        const char *sql;
        int changed;
    } steps[] = {
        {"INSERT INTO people (name) VALUES ('a')", 1},
        {"INSERT INTO people (name) VALUES ('b')", 1},
        {"INSERT INTO people (name) VALUES ('c')", 1},
        {"UPDATE people SET age = 5", 3},
        {"SELECT name FROM people", 0},
        {"UPDATE people SET age = 6 WHERE name = 'none'", 0},
        {"DELETE FROM people WHERE name <> 'a'", 2},
        {"CREATE TABLE more (x INTEGER)", 0},
    };
    for (const auto &step : steps)
        EXPECT_EQ(p.host().engine()->callFunction("Changed", {step.sql}).toInt(),
                  mysql ? 0 : step.changed)
            << step.sql;
    // No message means no statement was reported as failing.
    EXPECT_TRUE(p.texts().isEmpty()) << p.texts().join('|').toStdString();
}

} // namespace

TEST(ScriptHost, SqlQueryCountsTheRowsTheStatementChanged)
{
    {
        ScriptProject p(CountScript);
        ASSERT_TRUE(p.start().completed) << p.texts().join('|').toStdString();
        checkChangedRows(p, false);
    }
    REQUIRE_MYSQL_OR_SKIP(login);
    testsupport::ScratchMysqlDatabase scratch(*login);
    ScriptProject p(CountScript);
    p.write("settings.ini",
            QStringLiteral("[Options]\nDBMS=mysql\n[mysql]\nhost=%1\nport=%2\nusername=%3\n"
                           "database=%4\nsavepassword=0\n")
                .arg(login->host)
                .arg(login->port)
                .arg(login->user, scratch.name())
                .toUtf8());
    ASSERT_TRUE(p.start().completed) << p.texts().join('|').toStdString();
    checkChangedRows(p, true);
}

// With a user there, the box closes itself after its time and the script learns it timed out.
TEST(ScriptHost, MessageDlgTimeOutClosesItselfWithAUserThere)
{
    ScriptProject p(R"(
function Ask(Ms: Integer): Integer;
begin
  Result := MessageDlgTimeOut('Go on?', 'Question', MB_YESNO, Ms);
end;
begin
end.
)");
    ASSERT_TRUE(p.start().completed);
    // The desktop UI shows real dialogs, so this call checks the box closing itself.
    platform::QtUiServices desktop;
    p.rt.setUi(&desktop);
    p.rt.flags.Unattended = false;
    // Should the box not close itself, it is closed here, later, and the answer is wrong.
    QTimer rescue;
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    rescue.start(5000);
    // The attended box closes itself and gives the same result as the unattended call below.
    EXPECT_EQ(p.host().engine()->callFunction("Ask", {200}).toInt(), 32000);
    rescue.stop();
    // Restores the recording UI and the unattended flag for the second call and for the rest of
    // the test.
    p.rt.setUi(&p.ui);
    p.rt.flags.Unattended = true;
    // Without a user, no one answers in time either.
    EXPECT_EQ(p.host().engine()->callFunction("Ask", {200}).toInt(), 32000);
    // Only the second call is recorded, because the first went through the desktop UI.
    ASSERT_EQ(p.texts().size(), 1);
    EXPECT_EQ(p.texts()[0], "Go on?");
}

TEST(ScriptHost, CompileErrorReachesTheDesignerInDebugModeOnly)
{
    QTemporaryDir runtimeDir;
    // Points the runtime directory at a temporary folder, so the registration file and the socket
    // stay inside it.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    const QString socketPath = runtimeDir.path() + "/designer.sock";
    const int designer = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(designer, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // strncpy copies at most one byte fewer than sun_path, and the zeroed address keeps the path
    // terminated.
    std::strncpy(address.sun_path, socketPath.toUtf8().constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(designer, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QFile registration(script::DesignerLink::registrationFile());
    ASSERT_TRUE(registration.open(QIODevice::WriteOnly));
    // The registration file holds this process's id and the socket path, one per line.
    registration.write(QByteArray::number(::getpid()) + "\n" + socketPath.toUtf8() + "\n");
    registration.close();

    // An identifier of 300 'z' characters in the main block gives a compile error with a long
    // message.
    const QByteArray longName = "begin " + QByteArray(300, 'z') + " end.";
    for (const char *argument : {"", "/debug"}) {
        ScriptProject p(longName);
        if (*argument)
            p.rt.paths.Arguments = {QString::fromLatin1(argument)};
        ASSERT_TRUE(p.start().completed);
        unsigned char note[8];
        // MSG_DONTWAIT makes a missing note return -1 at once instead of blocking the test.
        const ssize_t got = ::recv(designer, note, sizeof note, MSG_DONTWAIT);
        // Without /debug, opening the shared memory block must fail because it was never created.
        const int block = ::shm_open(script::DesignerLink::SharedMemoryName, O_RDONLY, 0);
        if (!*argument) {
            EXPECT_EQ(got, -1);
            EXPECT_LT(block, 0); // the block is never made without the switch
            continue;
        }
        ASSERT_EQ(got, 4);
        // The first two bytes of the note read as a little-endian number must give 1025.
        EXPECT_EQ(note[0] | (note[1] << 8), 1025);
        ASSERT_GE(block, 0);
        auto *bytes = static_cast<unsigned char *>(
            ::mmap(nullptr, script::DesignerLink::BlockSize, PROT_READ, MAP_SHARED, block, 0));
        ASSERT_NE(bytes, MAP_FAILED);
        // Offsets 0 and 4 hold this process's id and offset 8 holds 1, all little-endian 32-bit
        // values.
        EXPECT_EQ(qFromLittleEndian<qint32>(bytes), qint32(::getpid()));
        EXPECT_EQ(qFromLittleEndian<qint32>(bytes + 4), qint32(::getpid()));
        EXPECT_EQ(qFromLittleEndian<qint32>(bytes + 8), 1);
        EXPECT_GT(bytes[16], 0);
        EXPECT_LE(bytes[16], 255);
        ::munmap(bytes, script::DesignerLink::BlockSize);
        ::close(block);
    }
    ::close(designer);
    // Removing the registration keeps later tests from finding this test's socket.
    QFile::remove(script::DesignerLink::registrationFile());
}

TEST(ScriptHost, GridKeyUpClicksOnlyASearchButton)
{
    // The grid names btnLinked for incremental search; a key release clicks it only when its
    // action is adbSearch.
    for (const char *action : {"adbNewRecord", "adbSearch"}) {
        const QByteArray forms =
            QStringLiteral(
                "<?xml version=\"1.0\"?>\n<main><frmMain ScriptEnabled=\"True\">"
                "<TdbStringGrid Name=\"grid\" dbIncremSearch=\"btnLinked\" TabOrder=\"0\" "
                "TabStop=\"True\"/>"
                "<TdbButton Name=\"btnLinked\" dbActionType=\"%1\" dbOnClick=\"Linked\"/>"
                "</frmMain></main>\n")
                .arg(QLatin1String(action))
                .toUtf8();
        // Setting Cancel stops the button's own action, so only the procedure's message shows the
        // click.
        ScriptProject p("procedure Linked(Sender: TObject; var Cancel: Boolean);\n"
                        "begin ShowMessage('linked'); Cancel := True; end;\n"
                        "begin ShowMessage(IntToStr(frmMain.OnWheel)); end.\n",
                        forms);
        ASSERT_TRUE(p.start().completed);
        // A registered property that nothing reads gives 0.
        EXPECT_EQ(p.texts(), QStringList{"0"});
        QWidget *grid = p.control("grid");
        ASSERT_TRUE(grid);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(grid, &release);
        EXPECT_EQ(p.texts().contains("linked"), QByteArray(action) == "adbSearch") << action;
    }
}

TEST(ScriptHost, StandardControlsAndDialogsWork)
{
    ScriptProject p(R"(
procedure Run;
var f: TForm; b: TButton; cb: TComboBox; m: TMemo; e: TEdit; answer: Integer;
begin
  f := TForm.Create(nil);
  f.Caption := 'Made';
  b := TButton.Create(f);
  b.Parent := f;
  b.Caption := 'Go';
  b.Left := 10;
  b.Font.Style := [fsBold];
  b.Font.Color := clBlue;
  cb := TComboBox.Create(f);
  cb.Parent := f;
  cb.Items.Add('one');
  cb.Items.Add('two');
  cb.ItemIndex := 1;
  m := TMemo.Create(f);
  m.Parent := f;
  m.Lines.Add('first');
  m.Lines.Add('second');
  e := TEdit.Create(f);
  e.Parent := f;
  e.Text := 'typed';
  ShowMessage(f.Caption + ' ' + b.Caption + ' ' + IntToStr(b.Left) + ' ' + cb.Text + ' ' +
    IntToStr(m.Lines.Count) + ' ' + e.Text);
  if fsBold in b.Font.Style then ShowMessage('bold');
  if b.Font.Color = clBlue then ShowMessage('blue');
  answer := MessageDlg('Sure?', mtConfirmation, mbYesNo, 0);
  if answer = mrYes then ShowMessage('yes');
  ShowMessage(InputBox('Ask', 'Name', 'nobody'));
  f.Free;
end;
begin
end.
)");
    ASSERT_TRUE(p.start().completed) << p.texts().join('|').toStdString();
    p.host().engine()->callFunction("Run");
    // An empty error message means Run finished without a runtime error; the failure output shows
    // the line.
    EXPECT_EQ(p.host().engine()->error().message.toStdString(), "")
        << p.host().engine()->error().line;
    // The recording UI answers the MessageDlg with Yes, and InputBox returns its default 'nobody'.
    EXPECT_EQ(p.texts(),
              (QStringList{"Made Go 10 two 2 typed", "bold", "blue", "Sure?", "yes", "nobody"}))
        << p.host().engine()->error().message.toStdString();
    ASSERT_GE(p.ui.messages.size(), 4);
    // Messages 0 to 2 come from ShowMessage, so index 3 is the confirmation box.
    EXPECT_EQ(p.ui.messages[3].caption, "Confirm");
}
