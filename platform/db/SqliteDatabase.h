#pragma once

#include "db/Database.h"

#include <atomic>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform
{

// SQLite through its C API. The file is opened by the first statement, so that a
// connection can be configured before anything touches the disk.
class SqliteDatabase : public Database
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    void setDatabaseFile(const QString &path) { m_path = path; }
    QString databaseFile() const { return m_path; }
    // When false, a missing file is an error instead of being created.
    void setCreateIfMissing(bool create) { m_createIfMissing = create; }

    bool open();

    Dialect dialect() const override { return Dialect::Sqlite; }
    bool isConnected() const override { return m_db != nullptr; }
    void close() override;
    bool exec(const QString &sql, const BlobParams &params = {}) override;
    std::unique_ptr<ResultSet> query(const QString &sql, const BlobParams &params = {}) override;
    std::unique_ptr<Database> openReader() override;
    void interrupt() override;
    qint64 lastInsertId() override;
    // Of exec(), or of query() once its rows have been read to the end.
    qint64 changedRows() const override { return *m_changedRows; }
    QString errorText() const override { return m_error; }

    sqlite3 *handle() const { return m_db; }

private:
    bool ensureOpen();
    // Compiles the one statement of `text`; null (and true) when the text holds none.
    bool prepareOne(const QByteArray &text, sqlite3_stmt **stmt);
    // Shared with the result sets of query(), which count when they reach their end.
    std::shared_ptr<qint64> m_changedRows = std::make_shared<qint64>(0);

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_createIfMissing = true;
    bool m_reader = false;
    // Set by interrupt(), from any thread: this and every later wait for the file ends at
    // once (an interrupted connection is only closed).
    std::atomic<bool> m_interrupted{false};
    QString m_error;
};

} // namespace platform
