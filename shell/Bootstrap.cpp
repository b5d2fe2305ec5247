#include "shell/Bootstrap.h"

#include "shell/MainForm.h"
#include "shell/MySqlLoginDialog.h"
#include "shell/OptionsDialog.h"
#include "project/Schema.h"
#include "shell/Settings.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QFile>
#include <QFileInfo>

namespace shell {

using platform::MessageIcon;
using platform::Runtime;

namespace {

const QString ExceptionRaised = QStringLiteral("Exception raised with message: ");

// Runs the schema statements in order and stops at the first failure.
bool runSchemaStatements(Runtime &runtime, platform::Database &db, const QStringList &statements)
{
    for (const QString &sql : statements) {
        if (!db.exec(sql)) {
            runtime.log(QStringLiteral("failed: ") + sql + QStringLiteral(" -- ") + db.errorText());
            runtime.ui().showMessage(ExceptionRaised + db.errorText());
            return false;
        }
        runtime.log(QStringLiteral("executed: ") + sql);
    }
    return true;
}

QStringList schemaStatements(const Runtime &runtime)
{
    return project::BuildSchemaStatements(runtime.schema(), runtime.dialect());
}

// A new database file whose schema could not be completed is removed, so that the next
// start creates it again instead of taking the half-made file for a finished one. For the
// rest of this run the connection no longer creates a missing file: a later statement (of the
// script, of a button) would otherwise make an empty file that the next start takes for
// complete.
void removeNewDatabase(Runtime &runtime)
{
    runtime.sqlite().close();
    runtime.sqlite().setCreateIfMissing(false);
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(runtime.paths.DatabaseFile + QLatin1String(suffix));
    runtime.log(QStringLiteral("removed the incomplete database file: ") +
                runtime.paths.DatabaseFile);
}

// False when the script's main block raised an error it did not catch: the program ends.
bool runUserScript(Runtime &runtime, QString &error)
{
    const platform::ScriptHooks::ScriptRun run = runtime.script().runUserScript();
    if (run == platform::ScriptHooks::ScriptRun::CompileError)
        runtime.flags.ScriptFailedToCompile = true;
    if (run != platform::ScriptHooks::ScriptRun::RuntimeError)
        return true;
    error = QStringLiteral("the user script stopped with an error");
    return false;
}

BootstrapResult sqliteBootstrap(Runtime &runtime, TfrmMainOrvane &mainForm, bool &statementFailed,
                                QString &error)
{
    runtime.paths.DatabaseFile = runtime.paths.ProjectFolder + QStringLiteral("sqlite.db");
    const QString custom = ReadDatabaseLocation(runtime, &mainForm);
    if (!custom.isEmpty()) {
        if (!QFileInfo::exists(custom)) {
            runtime.ui().messageBox(&mainForm,
                                    runtime.Lang.The_database_file_is_not_found + u'\r' + custom,
                                    runtime.Lang.Error, MessageIcon::Information);
            if (TfrmOptionsOrvane *options = mainForm.optionsDialog())
                options->show();
            return BootstrapResult::EndStartup;
        }
        runtime.paths.DatabaseFile = custom;
    }
    const bool existed = QFileInfo::exists(runtime.paths.DatabaseFile);

    platform::SqliteDatabase &db = runtime.sqlite();
    db.setDatabaseFile(runtime.paths.DatabaseFile);
    db.setCreateIfMissing(true);
    // The first statement opens the file and creates it when it is new.
    for (const char *pragma : {"PRAGMA foreign_keys=ON;", "PRAGMA busy_timeout=3000;"}) {
        if (!db.exec(QLatin1String(pragma))) {
            error = db.errorText() + QStringLiteral(" (") + runtime.paths.DatabaseFile + u')';
            runtime.ui().messageBox(&mainForm, error, runtime.Lang.Error, MessageIcon::Error);
            return BootstrapResult::Fatal;
        }
    }
    runtime.log(QStringLiteral("database file: ") + runtime.paths.DatabaseFile +
                (existed ? QStringLiteral(" (existing)") : QStringLiteral(" (created)")));

    if (runtime.flags.ScriptEnabled && !runUserScript(runtime, error))
        return BootstrapResult::Fatal;

    if (!existed) {
        statementFailed = !runSchemaStatements(runtime, db, schemaStatements(runtime));
        if (statementFailed) {
            removeNewDatabase(runtime);
            return BootstrapResult::EndStartup;
        }
    }

    runtime.flags.DbConnected = true;

    auto probe = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = \"table\""));
    QString probeError = probe ? QString() : db.errorText();
    if (probe) {
        probe->next();
        probeError = probe->errorText();
    }
    if (!probeError.isEmpty()) {
        runtime.flags.DbConnected = false;
        runtime.ui().messageBox(&mainForm, ExceptionRaised + u'\r' + probeError,
                                QStringLiteral("Error"), MessageIcon::Error);
    }
    return BootstrapResult::Completed;
}

BootstrapResult mysqlBootstrap(Runtime &runtime, TfrmMainOrvane &mainForm, bool &statementFailed,
                               QString &error)
{
    if (TfrmOptionsOrvane *options = mainForm.optionsDialog())
        options->hideDatabaseLocationPage();
    if (runtime.flags.ConnectDialogDisabled) {
        if (runtime.flags.ScriptEnabled && !runUserScript(runtime, error))
            return BootstrapResult::Fatal;
        return BootstrapResult::Completed;
    }
    TfrmMySQLLogin *login = mainForm.loginDialog();
    const auto result = login ? login->Connect() : TfrmMySQLLogin::Result::Failed;
    if (result == TfrmMySQLLogin::Result::Failed) {
        runtime.ui().showMessage(QStringLiteral("Can't connect to MySQL server"));
        return BootstrapResult::EndStartup;
    }
    if (runtime.flags.ScriptEnabled && !runUserScript(runtime, error))
        return BootstrapResult::Fatal;
    // The dialog's answer decides: a connection left open by a failed attempt has no database.
    platform::MysqlDatabase &db = runtime.mysql();
    if (result != TfrmMySQLLogin::Result::Connected || !db.isConnected())
        return BootstrapResult::Completed;
    runtime.log(QStringLiteral("database: ") + db.login().database + QStringLiteral(" on ") +
                db.login().host);
    runtime.flags.DbConnected = true;
    const QStringList statements = schemaStatements(runtime);
    db.exec(QStringLiteral("SET foreign_key_checks = 0;"));
    statementFailed = !runSchemaStatements(runtime, db, statements);
    db.exec(QStringLiteral("SET foreign_key_checks = 1;"));
    return BootstrapResult::Completed;
}

} // namespace

BootstrapResult DatabaseBootstrap(Runtime &runtime, TfrmMainOrvane &mainForm,
                                  bool &statementFailed, QString &error)
{
    statementFailed = false;
    if (runtime.dialect().kind() == platform::Dialect::MySql)
        return mysqlBootstrap(runtime, mainForm, statementFailed, error);
    return sqliteBootstrap(runtime, mainForm, statementFailed, error);
}

} // namespace shell
