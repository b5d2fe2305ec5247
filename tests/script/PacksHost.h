#pragma once

// A script host on a project of its own (an SQLite database and one script from
// tests/fixtures/script-packs) whose functions a test calls one by one.

#include "TestSupport.h"

#include "db/SqliteDatabase.h"
#include "runtime/Runtime.h"
#include "script/ScriptHost.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace packstest
{

class PacksHost
{
public:
    explicit PacksHost(const QString &fixture)
    {
        QDir().mkpath(dir.filePath("Script"));
        QFile::copy(testsupport::fixturesFolder() + "/script-packs/" + fixture,
                    dir.filePath("Script/script.pas"));
        rt.setUi(&ui);
        rt.flags.Unattended = true;
        rt.paths.ProjectFolder = dir.path() + "/";
        rt.paths.DatabaseFile = dir.filePath("project.db");
        rt.setDatabaseKind(platform::Dialect::Sqlite);
        rt.sqlite().setDatabaseFile(rt.paths.DatabaseFile);
        rt.setRegistryFile(dir.filePath("registry.ini"));
        rt.startupLog = [this](const QString &line) { log << line; };
        host = std::make_unique<script::ScriptHost>(rt, nullptr);
        ran = host->runUserScript() == platform::ScriptHooks::ScriptRun::Ran;
    }

    // The function's result, or "ERROR: " and what the error display showed.
    QString call(const QString &function, QVariantList args = {})
    {
        ui.messages.clear();
        QVariant result;
        if (!host->call(function, args, &result) || !ui.messages.isEmpty())
            return "ERROR: " + ui.texts().join(" | ");
        return result.toString();
    }

    QTemporaryDir dir;
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    std::unique_ptr<script::ScriptHost> host;
    bool ran = false;
    QStringList log;
};

} // namespace packstest
