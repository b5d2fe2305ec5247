#include "Bootstrap.h"

#include "MainForm.h"
#include "MySqlLoginDialog.h"
#include "OptionsDialog.h"
#include "Schema.h"
#include "Settings.h"
#include "db/MysqlDatabase.h"
#include "dbComboBox.h"
#include "dbStringGridEx.h"
#include "db/SqliteDatabase.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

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
    return project::BuildSchemaStatements(runtime.ProjectFolder + QStringLiteral("tables.ini"),
                                          runtime.IsMySQL, runtime.QuoteChar);
}

void runUserScript(Runtime &runtime)
{
    runtime.log(QStringLiteral("running the user script"));
    runtime.script().runUserScript();
}

BootstrapResult sqliteBootstrap(Runtime &runtime, TfrmMainOrvane &mainForm, bool &statementFailed,
                                QString &error)
{
    runtime.DatabaseFile = runtime.ProjectFolder + QStringLiteral("sqlite.db");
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
        runtime.DatabaseFile = custom;
    }
    const bool existed = QFileInfo::exists(runtime.DatabaseFile);

    platform::SqliteDatabase &db = runtime.sqlite();
    db.setDatabaseFile(runtime.DatabaseFile);
    db.setCreateIfMissing(true);
    // The first statement opens the file and creates it when it is new.
    for (const char *pragma : {"PRAGMA foreign_keys=ON;", "PRAGMA busy_timeout=3000;"}) {
        if (!db.exec(QLatin1String(pragma))) {
            error = db.errorText() + QStringLiteral(" (") + runtime.DatabaseFile + u')';
            runtime.ui().messageBox(&mainForm, error, runtime.Lang.Error, MessageIcon::Error);
            return BootstrapResult::Fatal;
        }
    }
    runtime.log(QStringLiteral("database file: ") + runtime.DatabaseFile +
                (existed ? QStringLiteral(" (existing)") : QStringLiteral(" (created)")));

    if (runtime.ScriptEnabled)
        runUserScript(runtime);

    if (!existed)
        statementFailed = !runSchemaStatements(runtime, db, schemaStatements(runtime));

    runtime.DbConnected = true;

    auto probe = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = \"table\""));
    QString probeError = probe ? QString() : db.errorText();
    if (probe) {
        probe->next();
        probeError = probe->errorText();
    }
    if (!probeError.isEmpty()) {
        runtime.DbConnected = false;
        runtime.ui().messageBox(&mainForm, ExceptionRaised + u'\r' + probeError,
                                QStringLiteral("Error"), MessageIcon::Error);
    }
    return BootstrapResult::Completed;
}

BootstrapResult mysqlBootstrap(Runtime &runtime, TfrmMainOrvane &mainForm, bool &statementFailed)
{
    if (TfrmOptionsOrvane *options = mainForm.optionsDialog())
        options->hideDatabaseLocationPage();
    if (runtime.ConnectDialogDisabled) {
        if (runtime.ScriptEnabled)
            runUserScript(runtime);
        return BootstrapResult::Completed;
    }
    TfrmMySQLLogin *login = mainForm.loginDialog();
    const auto result = login ? login->Connect() : TfrmMySQLLogin::Result::Failed;
    if (result == TfrmMySQLLogin::Result::Failed) {
        runtime.ui().showMessage(QStringLiteral("Can't connect to MySQL server"));
        return BootstrapResult::EndStartup;
    }
    if (runtime.ScriptEnabled)
        runUserScript(runtime);
    // The dialog's answer decides: a connection left open by a failed attempt has no database.
    platform::MysqlDatabase &db = runtime.mysql();
    if (result != TfrmMySQLLogin::Result::Connected || !db.isConnected())
        return BootstrapResult::Completed;
    runtime.log(QStringLiteral("database: ") + db.login().database + QStringLiteral(" on ") +
                db.login().host);
    runtime.DbConnected = true;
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
    if (runtime.IsMySQL)
        return mysqlBootstrap(runtime, mainForm, statementFailed);
    return sqliteBootstrap(runtime, mainForm, statementFailed, error);
}

void FillDictionaries(Runtime &runtime, const QString &table)
{
    for (const QPointer<QWidget> &form : runtime.forms) {
        if (!form)
            continue;
        for (QWidget *component : form->findChildren<QWidget *>()) {
            if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(component)) {
                if (grid->FGeneralTable.compare(table, Qt::CaseInsensitive) == 0 &&
                    grid->FAutoExecute && form->isVisible())
                    grid->dbExecute();
            } else if (auto *combo = qobject_cast<controls::TdbComboBox *>(component)) {
                // Boxes linked to a parent follow their parent's choice instead.
                if (combo->FParentCombo.isEmpty() &&
                    (table.isEmpty() ||
                     table.compare(combo->dbGetTableName(), Qt::CaseInsensitive) == 0))
                    combo->dbUpdate();
            }
        }
    }
}

} // namespace shell
