/*
 * Shared test helpers: finding the test database server through environment variables, creating a
 * uniquely named scratch database on it and dropping it again, writing and reading files, locating
 * source and fixture folders, and a format set with a comma as the decimal separator.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace testsupport {

std::optional<platform::MysqlLogin> testServerLogin()
{
    const QString port = qEnvironmentVariable("QUORLIN_TEST_MYSQL_PORT");
    if (port.isEmpty())
        return std::nullopt;
    platform::MysqlLogin login;
    login.host = qEnvironmentVariable("QUORLIN_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    login.port = port.toInt();
    login.user = qEnvironmentVariable("QUORLIN_TEST_MYSQL_USER", QStringLiteral("root"));
    return login;
}

ScratchMysqlDatabase::ScratchMysqlDatabase(const platform::MysqlLogin &server)
    : m_server(server),
      m_name(QStringLiteral("t_") +
             QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    platform::MysqlDatabase db;
    db.setLogin(m_server);
    // When the server cannot be reached, no database is created and a later connect() returns
    // null.
    if (db.connect())
        db.exec(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET utf8mb4").arg(m_name));
}

ScratchMysqlDatabase::~ScratchMysqlDatabase()
{
    platform::MysqlDatabase db;
    db.setLogin(m_server);
    // IF EXISTS lets the drop pass even when creation failed.
    if (db.connect())
        db.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
}

platform::MysqlLogin ScratchMysqlDatabase::login() const
{
    platform::MysqlLogin l = m_server;
    l.database = m_name;
    return l;
}

std::unique_ptr<platform::MysqlDatabase> ScratchMysqlDatabase::connect() const
{
    auto db = std::make_unique<platform::MysqlDatabase>();
    db->setLogin(login());
    if (!db->connect())
        return nullptr;
    return db;
}

void writeFile(const QString &folder, const QString &name, const QByteArray &text)
{
    const QString path = QDir(folder).filePath(name);
    // Creates parent folders, so names such as "data/custom.db" work; if the file cannot be
    // opened, nothing is written and no error is reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be read gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sourceFolder()
{
    // The environment variable overrides the default built into the test binary.
    return qEnvironmentVariable("QUORLIN_SOURCE_DIR", QStringLiteral(QUORLIN_SOURCE_DIR_DEFAULT));
}

QString fixturesFolder()
{
    return sourceFolder() + QStringLiteral("/tests/fixtures");
}

pascal::FormatSettings commaFormats()
{
    pascal::FormatSettings f = pascal::FormatSettings::invariant();
    f.decimalSeparator = u',';
    f.thousandSeparator = u'.';
    f.dateSeparator = u'.';
    f.timeSeparator = u':';
    f.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    f.longTimeFormat = QStringLiteral("hh:nn:ss");
    return f;
}

} // namespace testsupport
