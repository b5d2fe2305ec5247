#pragma once

#include <pascal/formatsettings.h>

#include "db/MysqlDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace testsupport {

// The test MariaDB server that scripts/start-test-mariadb announces in the environment.
// Empty when none is running.
std::optional<platform::MysqlLogin> testServerLogin();

// Skips the current test when no server runs, or fails it when the suite demands one.
#define REQUIRE_MYSQL_OR_SKIP(login)                                                        \
    auto login = ::testsupport::testServerLogin();                                          \
    if (!login) {                                                                           \
        if (qEnvironmentVariableIsSet("QUORLIN_REQUIRE_MYSQL"))                             \
            FAIL() << "the test MariaDB server is not running";                             \
        GTEST_SKIP() << "no test MariaDB server (scripts/start-test-mariadb)";              \
    }

// A fresh database on the test server, dropped again when the object goes.
class ScratchMysqlDatabase
{
public:
    explicit ScratchMysqlDatabase(const platform::MysqlLogin &server);
    ~ScratchMysqlDatabase();
    const QString &name() const { return m_name; }
    platform::MysqlLogin login() const;
    // A connection to the scratch database.
    std::unique_ptr<platform::MysqlDatabase> connect() const;

private:
    platform::MysqlLogin m_server;
    QString m_name;
};

// Writes `text` into `folder`/`name`, making folders as needed.
void writeFile(const QString &folder, const QString &name, const QByteArray &text);
QByteArray readFile(const QString &path);

// The source tree's folder for fixtures.
QString fixturesFolder();

// Sets the process-wide number and date formats for one test and puts the previous ones back
// at its end.
class ScopedFormatSettings
{
public:
    explicit ScopedFormatSettings(const pascal::FormatSettings &settings)
        : m_previous(pascal::formatSettings())
    {
        pascal::setFormatSettings(settings);
    }
    ~ScopedFormatSettings() { pascal::setFormatSettings(m_previous); }
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

private:
    pascal::FormatSettings m_previous;
};

// Decimal "," and thousands ".", dates "dd/mm/yyyy" with ".", times "hh:nn:ss".
pascal::FormatSettings commaFormats();
QString sourceFolder();

} // namespace testsupport
