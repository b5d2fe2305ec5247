#pragma once

#include "db/Database.h"

#include <QStringList>

struct st_mysql;

namespace platform {

class MysqlResultSet;

struct MysqlLogin {
    QString host;
    int port = 3306;
    QString user;
    QString password;
    QString database;
    QString unixSocket; // used when set and the host is "localhost"
    int connectTimeout = 10; // seconds
    bool compress = false;   // the protocol's compression
};

// MySQL and MariaDB servers through MariaDB Connector/C. Text is exchanged as utf8mb4.
class MysqlDatabase : public Database
{
public:
    MysqlDatabase();
    ~MysqlDatabase() override;
    MysqlDatabase(const MysqlDatabase &) = delete;
    MysqlDatabase &operator=(const MysqlDatabase &) = delete;

    void setLogin(const MysqlLogin &login) { m_login = login; }
    const MysqlLogin &login() const { return m_login; }
    void setDatabaseName(const QString &name) { m_login.database = name; }

    // Connects with the current login; a connection already open is closed first.
    bool connect();
    // Switches the open connection to another database.
    bool selectDatabase(const QString &name);
    // The names of the server's databases, as the server lists them.
    QStringList databaseNames();

    Dialect dialect() const override { return Dialect::MySql; }
    bool isConnected() const override { return m_db != nullptr; }
    void close() override;
    bool exec(const QString &sql, const BlobParams &params = {}) override;
    std::unique_ptr<ResultSet> query(const QString &sql, const BlobParams &params = {}) override;
    std::unique_ptr<Database> openReader() override;
    void interrupt() override;
    qint64 lastInsertId() override;
    qint64 changedRows() const override { return m_changedRows; }
    QString errorText() const override { return m_error; }

private:
    friend class MysqlResultSet;
    bool execPrepared(const QString &sql, const BlobParams &params);
    // A result still reading rows gets the rest of them into memory, which frees the
    // connection for the next command.
    void finishStreaming();
    void streamingEnded(MysqlResultSet *result);
    static QString valueText(const BlobParam *param);
    MysqlResultSet *m_streaming = nullptr;
    qint64 m_changedRows = 0;
    void takeError();

    st_mysql *m_db = nullptr;
    MysqlLogin m_login;
    QString m_error;
    qint64 m_lastInsertId = 0;
};

} // namespace platform
