#pragma once

#include "db/Database.h"
#include "runtime/FormatSettings.h"
#include "runtime/Lang.h"
#include "store/RegistryStore.h"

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
    // Compiles and runs the user script's main block.
    virtual void runUserScript() {}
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

// The process-wide state of one running application: folders, start-up flags, the message
// catalogue, the connections and the services every layer reaches. Created once by main
// (or by a test) and handed down; nothing else in the program is global and mutable.
class Runtime
{
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;

    // Folders end with a path separator.
    QString ProjectFolder;
    QString SettingsFolder;
    QString DatabaseFile;
    // The program file name as invoked (no folder), which names the per-user key.
    QString ProgramFileName;
    // Command-line arguments after the program's own options were taken out.
    QStringList Arguments;

    bool IsMySQL = false;
    QChar QuoteChar = u'"';
    bool DbConnected = false;
    bool ScriptEnabled = false;
    bool ConnectDialogDisabled = false;
    // No user is there: messages are answered with their default button, no window shows.
    bool Unattended = false;

    TLang Lang;
    // Number and date formats of the user.
    FormatSettings Format = FormatSettings::fromSystemLocale();

    // The run-time view of tables.ini: "table=field=type" per field and
    // "table.field=expression" per calculated field, in file order.
    QStringList FieldTypes;
    QStringList CalcFields;

    // The record saved last by a button action.
    QString LastSavedTable;
    qint64 LastSavedId = -1;

    UiServices &ui() const { return *m_ui; }
    void setUi(UiServices *ui) { m_ui = ui; }

    ScriptHooks &script() const { return *m_script; }
    void setScriptHooks(ScriptHooks *hooks);

    RegistryStore &registry() { return m_registry; }
    void setRegistryFile(const QString &file) { m_registry = RegistryStore(file); }
    // "Software\QuorlinConfigs\" + program file name + "\".
    QString registryKey() const;

    SqliteDatabase &sqlite() { return *m_sqlite; }
    MysqlDatabase &mysql() { return *m_mysql; }
    // The connection of the project's dialect.
    Database &db();

    QString settingsFile() const { return SettingsFolder + QStringLiteral("settings.ini"); }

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
    std::unique_ptr<SqliteDatabase> m_sqlite;
    std::unique_ptr<MysqlDatabase> m_mysql;
};

} // namespace platform
