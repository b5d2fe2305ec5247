/*
 * Sets up a runtime's default services: the shared desktop UI, the no-op script hooks, both
 * database engines and the English message texts.
 */
#include "runtime/Runtime.h"

#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "ui/UiServices.h"

namespace platform {

namespace {
QtUiServices &desktopUi()
{
    // Created on first call and shared by every Runtime in the process.
    static QtUiServices ui;
    return ui;
}
} // namespace

Runtime::Runtime()
    : m_ui(&desktopUi()), m_script(&m_noScript), m_sqlite(std::make_unique<SqliteDatabase>()),
      m_mysql(std::make_unique<MysqlDatabase>())
{
    Lang.loadDefaults(false);
}

Runtime::~Runtime() = default;

void Runtime::setScriptHooks(ScriptHooks *hooks)
{
    // Null brings back the built-in hooks, which handle nothing.
    m_script = hooks ? hooks : &m_noScript;
}

QString Runtime::registryKey() const
{
    return QStringLiteral("Software\\QuorlinConfigs\\") + paths.ProgramFileName + u'\\';
}

Database &Runtime::db()
{
    if (m_kind == Dialect::MySql)
        return *m_mysql;
    return *m_sqlite;
}

} // namespace platform
