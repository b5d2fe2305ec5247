// The program as a process: how it ends when a script closes the main form, when the script
// does not compile, and what --help, --version and --screenshot do without a user.
#include "TestSupport.h"
#include "db/SqliteDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

struct ProcessRun {
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
};

// Runs orvane with its configuration in the scratch folder; a run that does not end within
// the limit is killed and reported as not finished.
ProcessRun orvane(const QTemporaryDir &dir, const QStringList &arguments, int limitMs = 30000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVANE_PROGRAM), arguments);
    ProcessRun run;
    if (!p.waitForStarted())
        return run;
    run.finished = p.waitForFinished(limitMs);
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    }
    run.status = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// A project whose main form calls `onShow` when it shows and `onClose` when it closes; a
// button btnQuit calls `onQuit`. The log table keeps what the script wrote.
void writeProject(const QTemporaryDir &dir, const QString &script)
{
    testsupport::writeFile(
        dir.path(), "p/forms.xml",
        "<?xml version=\"1.0\"?>\n<main><frmMain Caption=\"Life\" ScriptEnabled=\"True\" "
        "dbOnShow=\"MainShown\" dbOnClose=\"MainClosed\">"
        "<TdbButton Name=\"btnQuit\" Caption=\"Quit\" Left=\"8\" Top=\"8\" Width=\"80\" "
        "Height=\"24\" dbOnClick=\"QuitClicked\"/></frmMain></main>\n");
    testsupport::writeFile(dir.path(), "p/tables.ini", "[log]\n-what=TEXT\n");
    testsupport::writeFile(dir.path(), "p/Script/script.pas", script.toUtf8());
}

QStringList logged(const QTemporaryDir &dir)
{
    platform::SqliteDatabase db;
    db.setDatabaseFile(dir.filePath("p/sqlite.db"));
    db.setCreateIfMissing(false);
    QStringList lines;
    if (!db.open())
        return lines;
    auto rs = db.query("SELECT what FROM log ORDER BY id");
    while (rs && rs->next())
        lines << rs->text(0);
    return lines;
}

const char *const Logging = R"(
procedure Log(S: string);
begin
  SQLExecute('INSERT INTO log (what) VALUES (''' + S + ''')');
end;

procedure MainClosed(Sender: TObject; Action: string);
begin
  Log('closed');
end;
)";

} // namespace

TEST(LifeCycle, ScriptClosingTheMainFormRunsItsCloseProcedureAndEndsTheProgram)
{
    struct Case {
        const char *name;
        const char *procedures;
    };
    const Case cases[] = {
        {"from the main form's own show procedure", R"(
procedure QuitClicked(Sender: TObject; var Cancel: Boolean);
begin
end;
procedure MainShown(Sender: TObject; Action: string);
begin
  Log('shown');
  frmMain.Close;
end;
)"},
        {"from a button's click procedure", R"(
procedure QuitClicked(Sender: TObject; var Cancel: Boolean);
begin
  Log('quit');
  frmMain.Close;
end;
procedure MainShown(Sender: TObject; Action: string);
begin
  Log('shown');
  frmMain.btnQuit.Click;
end;
)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeProject(dir, QString::fromUtf8(Logging) + QString::fromUtf8(c.procedures) +
                              "\nbegin\nend.\n");
        const ProcessRun run = orvane(dir, {"--project", dir.filePath("p"), "--headless"});
        ASSERT_TRUE(run.finished) << "the program did not end";
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QStringList lines = logged(dir);
        EXPECT_EQ(lines.first(), "shown");
        EXPECT_EQ(lines.last(), "closed") << lines.join(',').toStdString();
    }
}

TEST(LifeCycle, AScriptThatDoesNotCompileEndsAHeadlessRunWithStatusOne)
{
    QTemporaryDir dir;
    writeProject(dir, "procedure MainShown(Sender: TObject; Action: string);\nbegin\n  Nope;\nend;\n"
                      "begin\nend.\n");
    const ProcessRun run = orvane(dir, {"--project", dir.filePath("p"), "--headless"});
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Script error")) << run.err.toStdString();

    // A check says so with its status too.
    const ProcessRun check = orvane(dir, {"--project", dir.filePath("p"), "--check"});
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.out.contains("compile error")) << check.out.toStdString();

    // A screenshot run tells the same on standard error instead of waiting for a click.
    const ProcessRun shot = orvane(dir, {"--project", dir.filePath("p"), "--screenshot",
                                  dir.filePath("shots")});
    ASSERT_TRUE(shot.finished) << "the screenshot run did not end";
    EXPECT_TRUE(shot.err.contains("Script error")) << shot.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("shots/frmMain.png")));
}
