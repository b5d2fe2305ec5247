/*
 * Implements the Database interface over SQLite's C API. A connection opens its file lazily on
 * first use and compiles exactly one statement per call, binding named parameters from BlobParams.
 * exec() runs that statement to its end, while query() hands it to a SqliteResultSet that steps
 * one row at a time. Changed-row counts live in a counter shared between the connection and its
 * result sets, so a query reports its count only once its rows are read to the end. openReader()
 * makes a second, read-only connection to the same file, and interrupt() stops both a running
 * statement and any wait for a busy file.
 */
#include "db/SqliteDatabase.h"

#include <sqlite3.h>

namespace platform
{

namespace
{

// The first substring that matches wins: BIGINT gives Integer, VARCHAR(20) gives Text, TIMESTAMP
// gives DateTime, DECIMAL(10,2) gives Float, and a name matching none gives Text. An expression
// column has no declared type and gets Null.
ValueClass classOfDeclaredType(const char *declared)
{
    if (!declared)
        return ValueClass::Null;
    const QByteArray t = QByteArray(declared).toUpper();
    if (t.contains("INT"))
        return ValueClass::Integer;
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
        return ValueClass::Text;
    if (t.contains("BLOB"))
        return ValueClass::Blob;
    if (t.contains("DATE") || t.contains("TIME"))
        return ValueClass::DateTime;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUM") ||
        t.contains("DEC") || t.contains("CURRENCY"))
        return ValueClass::Float;
    return ValueClass::Text;
}

// This is the class of the current row's stored value. It can differ from the declared class,
// because SQLite lets a column hold any kind of value.
ValueClass classOfStorage(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return ValueClass::Integer;
    case SQLITE_FLOAT:
        return ValueClass::Float;
    case SQLITE_TEXT:
        return ValueClass::Text;
    case SQLITE_BLOB:
        return ValueClass::Blob;
    default:
        return ValueClass::Null;
    }
}

QString lastError(sqlite3 *db)
{
    // A null handle means the open could not even allocate one.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Binds every named parameter of a prepared statement; unknown names stay NULL.
bool bindParams(sqlite3_stmt *stmt, const BlobParams &params, QString &error)
{
    for (const BlobParam &p : params) {
        // Parameters are looked up only in their :name form.
        const QByteArray key = ':' + p.name.toUtf8();
        const int index = sqlite3_bind_parameter_index(stmt, key.constData());
        if (index == 0)
            continue;
        int rc;
        const QVariant &v = p.value;
        // An explicit null wins first; after that, an invalid variant means the raw data bytes are
        // the value. SQLITE_TRANSIENT makes SQLite copy each buffer, so the temporaries here may
        // die right after binding.
        if (p.isNull) {
            rc = sqlite3_bind_null(stmt, index);
        } else if (!v.isValid()) {
            rc = sqlite3_bind_blob64(stmt, index, p.data.constData(), quint64(p.data.size()),
                                     SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), quint64(bytes.size()),
                                     SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                   v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
        } else {
            // Every other variant type is bound as its string form.
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, index, text.constData(), quint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) {
            error = lastError(sqlite3_db_handle(stmt));
            return false;
        }
    }
    return true;
}

// The rows a finished statement changed. SQLite keeps the count of the last INSERT, UPDATE
// or DELETE, so a statement that changed nothing (a SELECT, a CREATE) would report an earlier
// statement's count; the connection's running total tells whether this one changed rows.
qint64 changesOf(sqlite3 *db, sqlite3_int64 totalBefore)
{
    // Example: with a total of 40 before and after a CREATE TABLE, the result is 0, even if an
    // earlier UPDATE changed 3 rows.
    return sqlite3_total_changes64(db) != totalBefore ? sqlite3_changes64(db) : 0;
}

// Owns one prepared statement and finalizes it on destruction. Column names and declared classes
// are read once, in the constructor; values are read from whatever row the last next() reached.
class SqliteResultSet : public ResultSet
{
public:
    // `changed` receives the statement's count of changed rows once it has run to its end.
    SqliteResultSet(sqlite3 *db, sqlite3_stmt *stmt, std::shared_ptr<void> keep,
                    std::shared_ptr<qint64> changed = nullptr)
        : m_db(db), m_stmt(stmt), m_keep(std::move(keep)), m_changed(std::move(changed)),
          m_totalBefore(sqlite3_total_changes64(db))
    {
        // The change total was captured in the initializer list, before any step, so changesOf
        // later sees only what this statement did.
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            m_names << QString::fromUtf8(sqlite3_column_name(stmt, i));
            m_classes << classOfDeclaredType(sqlite3_column_decltype(stmt, i));
        }
    }
    ~SqliteResultSet() override { sqlite3_finalize(m_stmt); }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int c) const override { return m_names.value(c); }
    ValueClass columnClass(int c) const override { return m_classes.value(c); }

    bool next() override
    {
        // Once the end is reached, the statement is not stepped again, because stepping past
        // SQLITE_DONE would start it over.
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        // Only a clean end writes the count. An error leaves the shared counter at the 0 that
        // query() set and keeps the message for errorText().
        if (rc != SQLITE_DONE)
            m_error = lastError(m_db);
        else if (m_changed)
            *m_changed = changesOf(m_db, m_totalBefore);
        return false;
    }

    ValueClass valueClass(int c) const override
    {
        // An out-of-range column gives Null, 0 or an empty value instead of passing a bad index to
        // SQLite.
        return inRange(c) ? classOfStorage(sqlite3_column_type(m_stmt, c)) : ValueClass::Null;
    }
    qint64 integer(int c) const override
    {
        return inRange(c) ? sqlite3_column_int64(m_stmt, c) : 0;
    }
    double real(int c) const override { return inRange(c) ? sqlite3_column_double(m_stmt, c) : 0; }
    QByteArrayView utf8(int c) const override
    {
        if (!inRange(c))
            return {};
        // The view points into SQLite's memory and lasts only until the next step or another
        // conversion of this column. The text is fetched before its byte length, as SQLite
        // requires.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
        return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, c)) : QByteArrayView();
    }
    QString text(int c) const override
    {
        if (!inRange(c))
            return QString();
        const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, c));
        if (!p)
            return QString();
        // bytes16 counts bytes, so halving it gives UTF-16 code units: a 6-byte value is 3 units.
        return QString::fromUtf16(p, sqlite3_column_bytes16(m_stmt, c) / 2);
    }
    QByteArray blob(int c) const override
    {
        if (!inRange(c))
            return QByteArray();
        const void *p = sqlite3_column_blob(m_stmt, c);
        // A zero-length blob comes back as a null pointer, so the length is read only when the
        // pointer is non-null, and the result is otherwise empty.
        return QByteArray(static_cast<const char *>(p), p ? sqlite3_column_bytes(m_stmt, c) : 0);
    }
    QString errorText() const override { return m_error; }

private:
    bool inRange(int c) const { return c >= 0 && c < m_names.size(); }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
    // Keeps whatever object the creator passes alive for as long as this result lives; query()
    // passes none.
    std::shared_ptr<void> m_keep;
    // Points to the connection's counter, or is null when no count is wanted.
    std::shared_ptr<qint64> m_changed;
    sqlite3_int64 m_totalBefore;
    QStringList m_names;
    QList<ValueClass> m_classes;
    bool m_done = false;
    QString m_error;
};

} // namespace

SqliteDatabase::~SqliteDatabase()
{
    close();
}

bool SqliteDatabase::open()
{
    return ensureOpen();
}

bool SqliteDatabase::ensureOpen()
{
    // The file is opened once, and later calls reuse the handle until close() clears it.
    if (m_db)
        return true;
    // A reader belongs to one thread at a time, so it goes without the connection's mutex,
    // which would otherwise be taken for every value read.
    int flags = m_reader ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    // A reader is opened read-only, so it never creates the file.
    if (m_createIfMissing && !m_reader)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Even a failed open can return a handle. It carries the error message and still has to be
        // closed, and sqlite3_close accepts null.
        m_error = lastError(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another connection to the file (the grid's reader, a second copy of the program) holds
    // it for a moment while it reads or commits: wait for it, up to 5 s, rather than fail at
    // once; an interrupt ends the wait (SQLite's own timeout would sleep through it).
    sqlite3_busy_handler(
        db,
        [](void *self, int tries) -> int {
            // Returning 0 stops the wait, and the statement then fails as busy; returning 1 tries
            // again. Tries 0 to 499 each sleep 10 ms, about 5 s in all.
            if (static_cast<SqliteDatabase *>(self)->m_interrupted.load())
                return 0;
            if (tries >= 500)
                return 0;
            sqlite3_sleep(10);
            return 1;
        },
        this);
    m_db = db;
    return true;
}

std::unique_ptr<Database> SqliteDatabase::openReader()
{
    // No reader is made while this connection is inside a transaction, because a second connection
    // would not see its uncommitted changes.
    if (!ensureOpen() || !sqlite3_get_autocommit(m_db))
        return nullptr;
    const char *file = sqlite3_db_filename(m_db, "main");
    // An in-memory or temporary database has no file name and cannot be opened by a second
    // connection.
    if (!file || !*file)
        return nullptr;
    auto reader = std::make_unique<SqliteDatabase>();
    reader->m_path = QString::fromUtf8(file);
    reader->m_reader = true;
    if (!reader->ensureOpen())
        return nullptr;
    return reader;
}

void SqliteDatabase::interrupt()
{
    // The flag ends any busy wait, and sqlite3_interrupt aborts a statement that is running.
    m_interrupted = true;
    if (m_db)
        sqlite3_interrupt(m_db);
}

void SqliteDatabase::close()
{
    if (m_db) {
        // close_v2 puts off the real close until every statement of outstanding result sets is
        // finalized, instead of failing as sqlite3_close would.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool SqliteDatabase::exec(const QString &sql, const BlobParams &params)
{
    m_error.clear();
    if (!ensureOpen())
        return false;
    *m_changedRows = 0;
    // The count was reset just above, so any failure below reports 0 changed rows.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (!prepareOne(text, &stmt))
        return false;
    if (!stmt) // only blanks or a comment
        return true;
    if (!bindParams(stmt, params, m_error)) {
        sqlite3_finalize(stmt);
        return false;
    }
    // The total is taken after binding and just before the first step, so only this statement's
    // changes count.
    const sqlite3_int64 totalBefore = sqlite3_total_changes64(m_db);
    int rc;
    // Rows the statement returns are stepped through and discarded.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        m_error = lastError(m_db);
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    *m_changedRows = changesOf(m_db, totalBefore);
    return true;
}

bool SqliteDatabase::prepareOne(const QByteArray &text, sqlite3_stmt **stmt)
{
    // Example: SELECT 1; -- end compiles SELECT 1 and leaves tail at the comment, which compiles
    // to nothing and moves tail to the end. SELECT 1; SELECT 2 yields a second statement and
    // fails.
    const char *end = text.constData() + text.size();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), stmt, &tail) != SQLITE_OK) {
        m_error = lastError(m_db);
        return false;
    }
    // Whatever follows the statement must be nothing more than blanks, semicolons and
    // comments, which compile to no statement.
    while (tail && tail < end) {
        sqlite3_stmt *next = nullptr;
        const char *after = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &next, &after);
        // after == tail means no progress was made, and the loop would never end.
        if (next || rc != SQLITE_OK || after == tail) {
            sqlite3_finalize(next);
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
            m_error = QStringLiteral("Only one SQL statement can be run at a time");
            return false;
        }
        tail = after;
    }
    return true;
}

std::unique_ptr<ResultSet> SqliteDatabase::query(const QString &sql, const BlobParams &params)
{
    m_error.clear();
    if (!ensureOpen())
        return nullptr;
    *m_changedRows = 0;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (!prepareOne(text, &stmt))
        return nullptr;
    // Unlike exec(), text with no statement is an error here, because there would be no result to
    // hand out.
    if (!stmt) {
        m_error = QStringLiteral("not an SQL statement");
        return nullptr;
    }
    if (!bindParams(stmt, params, m_error)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // The result set shares the counter, so changedRows() has this statement's count once its rows
    // run out.
    return std::make_unique<SqliteResultSet>(m_db, stmt, nullptr, m_changedRows);
}

qint64 SqliteDatabase::lastInsertId()
{
    // Returns -1 when the file is not open, and does not open it.
    return m_db ? sqlite3_last_insert_rowid(m_db) : -1;
}

} // namespace platform
