#pragma once

#include "db/Database.h"
#include "db/SqlDialect.h"
#include "runtime/Lang.h"
#include "runtime/TableSchema.h"
#include "store/RegistryStore.h"

#include <pascal/formatsettings.h>

#include <QChar>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

class UiServices;
class SqliteDatabase;
class MysqlDatabase;

// Calls from the lower layers up into the script host. Each answers "not handled" until
// the host installs itself.
class ScriptHooks
{
public:
    virtual ~ScriptHooks() = default;
    // How a run of the user script went.
    enum class ScriptRun {
        NoScript,     // no script files: nothing ran
        Ran,          // compiled, main block run to its end
        CompileError, // reported; the program goes on without the script
        RuntimeError, // the main block raised an error that it did not catch
    };
    // Compiles and runs the user script's main block.
    virtual ScriptRun runUserScript() { return ScriptRun::NoScript; }
    // The button's dbOnClick procedure, called with the button and a Cancel flag; true when
    // the procedure cancelled the click.
    virtual bool onButtonClick(QObject *button)
    {
        Q_UNUSED(button);
        return false;
    }
    // The button's dbOnAfterClick procedure.
    virtual void onButtonAfterClick(QObject *button) { Q_UNUSED(button); }
    // The script's OnSQLException function, given the control, the error and the statement;
    // true when the script handled the error.
    virtual bool onSQLException(QObject *control, const QString &message, const QString &sql)
    {
        Q_UNUSED(control);
        Q_UNUSED(message);
        Q_UNUSED(sql);
        return false;
    }
};

// Where the running project's files are. Folders end with a path separator.
struct ProjectPaths {
    QString ProjectFolder;
    QString SettingsFolder;
    QString DatabaseFile;
    // The name that keys the per-user values: the program file name as invoked (no folder).
    QString ProgramFileName;
    // Command-line arguments after the program's own options were taken out.
    QStringList Arguments;

    QString settingsFile() const { return SettingsFolder + QStringLiteral("settings.ini"); }
    QString tablesFile() const { return ProjectFolder + QStringLiteral("tables.ini"); }
};

// How far start-up got and how it runs.
struct StartupFlags {
    bool DbConnected = false;
    bool ScriptEnabled = false;
    bool ConnectDialogDisabled = false;
    // No user is there: messages are answered with their default button, no window shows.
    bool Unattended = false;
    // The user script was there but did not compile: the program runs without it.
    bool ScriptFailedToCompile = false;
};

// The record saved last by a button action.
struct LastSavedRecord {
    QString LastSavedTable;
    qint64 LastSavedId = -1;
};

// The report component's state, shared by every report action while the program runs.
struct ReportState {
    QString Printer; // print options; a template brings its own over them
    int Copies = 1;
    QString LastOutputFile; // the file the last report export or headless print wrote
};

// The process-wide state of one running application, grouped by concern: the project's
// files, start-up flags, the message catalogue, the table definitions, the connection and
// its dialect, the forms and the services every layer reaches. Created once by main (or by
// a test) and handed down; functions take the narrowest piece they need.
class Runtime
{
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;

    ProjectPaths paths;
    StartupFlags flags;
    TLang Lang;
    LastSavedRecord saved;
    ReportState reports;

    // tables.ini as read at start-up.
    const TableSchema &schema() const { return m_schema; }
    void setSchema(TableSchema schema) { m_schema = std::move(schema); }

    // The engine the project's data lie in (settings.ini), its connection and its dialect.
    void setDatabaseKind(Dialect kind) { m_kind = kind; }
    const SqlDialect &dialect() const { return SqlDialect::of(m_kind); }
    Database &db();
    SqliteDatabase &sqlite() { return *m_sqlite; }
    MysqlDatabase &mysql() { return *m_mysql; }

    // Number and date formats of the user: the script engine's process-wide settings.
    const pascal::FormatSettings &format() const { return pascal::formatSettings(); }

    UiServices &ui() const { return *m_ui; }
    void setUi(UiServices *ui) { m_ui = ui; }

    ScriptHooks &script() const { return *m_script; }
    void setScriptHooks(ScriptHooks *hooks);
    // Whether a script host (or a test's stand-in) is installed.
    bool hasScriptHooks() const { return m_script != &m_noScript; }

    RegistryStore &registry() { return m_registry; }
    void setRegistryFile(const QString &file) { m_registry = RegistryStore(file); }
    // "Software\QuorlinConfigs\" + program file name + "\".
    QString registryKey() const;

    // Every form of the application in the order they were created; the main form first.
    QList<QPointer<QWidget>> forms;
    QWidget *mainForm() const { return forms.isEmpty() ? nullptr : forms.first().data(); }
    void addForm(QWidget *form) { forms.append(form); }

    // Refreshes the lookup lists and auto-run grids of a table after it changed; installed by
    // the main window.
    std::function<void(const QString &table)> fillDictionaries;

    // Receives one line per start-up step when a project is checked without a user.
    std::function<void(const QString &)> startupLog;
    void log(const QString &line) const
    {
        if (startupLog)
            startupLog(line);
    }

private:
    UiServices *m_ui;
    ScriptHooks *m_script;
    ScriptHooks m_noScript;
    RegistryStore m_registry;
    TableSchema m_schema;
    Dialect m_kind = Dialect::Sqlite;
    std::unique_ptr<SqliteDatabase> m_sqlite;
    std::unique_ptr<MysqlDatabase> m_mysql;
};

} // namespace platform
