#pragma once

#include "project/Schema.h"
#include "records/TableDefinitions.h"
#include "TestSupport.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "runtime/Runtime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// Tests that run once on SQLite (parameter false) and once on the test MariaDB server (true),
// each on a fresh project whose tables.ini they give: the schema is created as start-up
// creates it and the run-time table definitions are loaded.
class ProjectDatabaseTest : public ::testing::TestWithParam<bool>
{
protected:
    bool isMySQL() const { return GetParam(); }

    // Call from SetUp, then return when the test was skipped or failed.
    void openProject(const char *tablesIni)
    {
        const bool mysql = isMySQL();
        writeFile(m_dir.path(), "tables.ini", tablesIni);
        rt.paths.ProjectFolder = m_dir.path() + u'/';
        rt.paths.DatabaseFile = m_dir.filePath("t.db");
        rt.setDatabaseKind(mysql ? platform::Dialect::MySql : platform::Dialect::Sqlite);
        records::LoadTableDefinitions(rt, rt.paths.tablesFile());
        if (mysql) {
            REQUIRE_MYSQL_OR_SKIP(login);
            m_scratch = std::make_unique<ScratchMysqlDatabase>(*login);
            rt.mysql().setLogin(m_scratch->login());
            ASSERT_TRUE(rt.mysql().connect());
        } else {
            rt.sqlite().setDatabaseFile(rt.paths.DatabaseFile);
        }
        // Tables may refer to tables defined later in the file.
        if (mysql)
            rt.db().exec(QStringLiteral("SET foreign_key_checks = 0"));
        for (const QString &sql : project::BuildSchemaStatements(rt.schema(), rt.dialect()))
            ASSERT_TRUE(rt.db().exec(sql)) << rt.db().errorText().toStdString();
        if (mysql)
            rt.db().exec(QStringLiteral("SET foreign_key_checks = 1"));
    }
    bool stopped() const { return IsSkipped() || HasFatalFailure(); }

    QTemporaryDir m_dir;
    std::unique_ptr<ScratchMysqlDatabase> m_scratch;
    platform::Runtime rt;
};

} // namespace testsupport
