/*
 * Implements the database interface over the MySQL client library. exec runs plain texts directly,
 * or parameterised ones as prepared statements that send bytes as long data. query writes its
 * parameters into the text as hexadecimal literals and streams rows through mysql_use_result. The
 * connection records at most one streaming result in m_streaming; exec, query, selectDatabase and
 * close first call finishStreaming, which buffers the unread rows into that result and detaches
 * it. A streaming result destroyed earlier clears the record through streamingEnded.
 */
#include "db/MysqlDatabase.h"

#include "db/SqlParameters.h"

#include <mysql.h>

#include <vector>

namespace platform {

namespace {

// The character-set number reported for binary data; string and blob columns carrying it are read
// as bytes.
constexpr unsigned BinaryCharset = 63;

// Text and blob columns share type codes and are told apart only by their character set; any type
// not listed counts as Text.
ValueClass classOfField(const MYSQL_FIELD &f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_BIT:
        return ValueClass::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return ValueClass::Float;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ValueClass::DateTime;
    case MYSQL_TYPE_NULL:
        return ValueClass::Null;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
        return f.charsetnr == BinaryCharset ? ValueClass::Blob : ValueClass::Text;
    default:
        return ValueClass::Text;
    }
}

// A statement text without its final semicolon, which the server does not accept when
// statements are sent one at a time.
QByteArray statementText(const QString &sql)
{
    // Strips every trailing semicolon together with the blanks around it: 'SELECT 1 ; ;' becomes
    // 'SELECT 1'.
    QString s = sql.trimmed();
    while (s.endsWith(u';'))
        s = s.left(s.size() - 1).trimmed();
    return s.toUtf8();
}

// Result sets with no rows for statements that return none.
class EmptyResultSet : public ResultSet
{
public:
    int columnCount() const override { return 0; }
    QString columnName(int) const override { return QString(); }
    ValueClass columnClass(int) const override { return ValueClass::Null; }
    bool next() override { return false; }
    ValueClass valueClass(int) const override { return ValueClass::Null; }
    qint64 integer(int) const override { return 0; }
    double real(int) const override { return 0; }
    QString text(int) const override { return QString(); }
    QByteArray blob(int) const override { return QByteArray(); }
    QString errorText() const override { return QString(); }
};

} // namespace

// Rows come from the server one at a time while the caller reads them, so that a large
// result never sits in memory whole. The connection can run one command at a time: when it
// is needed for another statement while rows are still unread, the rest of them is read into
// memory first (MysqlDatabase::finishStreaming).
class MysqlResultSet : public ResultSet
{
public:
    // Names and classes are read once from the metadata, so they stay available after bufferRest
    // frees the library result.
    MysqlResultSet(MysqlDatabase *owner, MYSQL *connection, MYSQL_RES *res)
        : m_owner(owner), m_connection(connection), m_res(res)
    {
        const unsigned n = mysql_num_fields(res);
        MYSQL_FIELD *fields = mysql_fetch_fields(res);
        for (unsigned i = 0; i < n; ++i) {
            m_names << QString::fromUtf8(fields[i].name);
            m_classes << classOfField(fields[i]);
        }
    }
    // Only a result that is still streaming frees the library result and tells its owner. The
    // owner's destructor calls close, which buffers any streaming result, so m_owner is never left
    // pointing at a destroyed connection.
    ~MysqlResultSet() override
    {
        if (m_res) {
            mysql_free_result(m_res);
            if (m_owner)
                m_owner->streamingEnded(this);
        }
    }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int c) const override { return m_names.value(c); }
    ValueClass columnClass(int c) const override { return m_classes.value(c); }

    // Clears the current row first, so after the last row every accessor sees no columns. While
    // streaming, rows come straight from the server; after bufferRest they are taken from the
    // buffer in order.
    bool next() override
    {
        m_current.clear();
        if (m_res) {
            MYSQL_ROW row = mysql_fetch_row(m_res);
            if (!row) {
                takeStreamError();
                return false;
            }
            m_current = copyRow(row);
            return true;
        }
        if (m_buffered.isEmpty())
            return false;
        m_current = m_buffered.takeFirst();
        return true;
    }

    // An out-of-range column or a SQL NULL reads as Null; any other value takes its column's
    // declared class.
    ValueClass valueClass(int c) const override
    {
        if (!has(c) || m_current[c].isNull)
            return ValueClass::Null;
        return m_classes[c];
    }
    // Values arrive in the server's text form and are parsed here; bytes that do not parse give 0.
    qint64 integer(int c) const override { return has(c) ? m_current[c].bytes.toLongLong() : 0; }
    double real(int c) const override { return has(c) ? m_current[c].bytes.toDouble() : 0; }
    QString text(int c) const override
    {
        return has(c) ? QString::fromUtf8(m_current[c].bytes) : QString();
    }
    QByteArray blob(int c) const override { return has(c) ? m_current[c].bytes : QByteArray(); }
    QString errorText() const override { return m_error; }

    // Reads every row still on the wire into memory and lets go of the connection.
    void bufferRest()
    {
        // A result that was already buffered has nothing left to read.
        if (!m_res)
            return;
        while (MYSQL_ROW row = mysql_fetch_row(m_res))
            m_buffered.append(copyRow(row));
        // A NULL row can also mean a lost connection, so the error is read before the connection
        // is forgotten.
        takeStreamError();
        mysql_free_result(m_res);
        m_res = nullptr;
        m_owner = nullptr;
        m_connection = nullptr;
    }

private:
    // One field of a row: the bytes as sent and a NULL flag. A default field counts as NULL, which
    // is how copyRow marks NULL fields.
    struct Value {
        QByteArray bytes;
        bool isNull = true;
    };
    using Row = QList<Value>;

    Row copyRow(MYSQL_ROW row) const
    {
        // Uses the reported lengths rather than zero termination, so binary values containing zero
        // bytes keep their full size.
        const unsigned long *lengths = mysql_fetch_lengths(m_res);
        Row values(m_names.size());
        for (int c = 0; c < m_names.size(); ++c)
            if (row[c])
                values[c] = Value{QByteArray(row[c], qsizetype(lengths[c])), false};
        return values;
    }
    void takeStreamError()
    {
        // A NULL row is the end of the rows or a lost connection; only the latter has an error.
        if (m_connection && mysql_errno(m_connection) != 0)
            m_error = QString::fromUtf8(mysql_error(m_connection));
    }
    bool has(int c) const { return c >= 0 && c < m_current.size(); }

    MysqlDatabase *m_owner;
    MYSQL *m_connection;
    MYSQL_RES *m_res;
    QStringList m_names;
    QList<ValueClass> m_classes;
    Row m_current;
    QList<Row> m_buffered;
    QString m_error;
};

MysqlDatabase::MysqlDatabase() = default;

MysqlDatabase::~MysqlDatabase()
{
    close();
}

// A missing parameter or an isNull flag gives NULL. Bytes, or a parameter with no typed value
// (which uses data), become X'..'. Integer kinds and Bool become decimal numbers, and Double uses
// 17 significant digits. Anything else is written as UTF-8 hex converted to utf8mb4, so 'é' gives
// CONVERT(X'c3a9' USING utf8mb4).
QString MysqlDatabase::valueText(const BlobParam *p)
{
    // Values go into the text as hexadecimal literals: exact bytes, no quoting to get wrong.
    if (!p || p->isNull)
        return QStringLiteral("NULL");
    const QVariant &v = p->value;
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("X'") +
               QString::fromLatin1((v.isValid() ? v.toByteArray() : p->data).toHex()) + u'\'';
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool)
        return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return QStringLiteral("CONVERT(X'") + QString::fromLatin1(v.toString().toUtf8().toHex()) +
           QStringLiteral("' USING utf8mb4)");
}

void MysqlDatabase::finishStreaming()
{
    // m_streaming is cleared before buffering, so nothing refers to the result once it lets go of
    // the connection.
    if (MysqlResultSet *open = m_streaming) {
        m_streaming = nullptr;
        open->bufferRest();
    }
}

void MysqlDatabase::streamingEnded(MysqlResultSet *result)
{
    // Only the result currently recorded clears the pointer.
    if (m_streaming == result)
        m_streaming = nullptr;
}

void MysqlDatabase::takeError()
{
    m_error = m_db ? QString::fromUtf8(mysql_error(m_db)) : QStringLiteral("not connected");
}

// Returns null when there is no connection, when the server status cannot be read, or while a
// transaction is open here. Otherwise it connects with the same login, including any database
// chosen through selectDatabase.
std::unique_ptr<Database> MysqlDatabase::openReader()
{
    if (!m_db)
        return nullptr;
    // Rows changed in a transaction that is still open here are not visible elsewhere.
    unsigned int status = 0;
    if (mariadb_get_infov(m_db, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0 ||
        (status & SERVER_STATUS_IN_TRANS))
        return nullptr;
    auto reader = std::make_unique<MysqlDatabase>();
    reader->setLogin(m_login);
    if (!reader->connect())
        return nullptr;
    return reader;
}

void MysqlDatabase::interrupt()
{
    if (m_db)
        mariadb_cancel(m_db);
}

// Closes any earlier connection first, so a failed attempt leaves the object unconnected. An empty
// host, database or socket is passed as null, so the library's default applies. utf8mb4 makes the
// server send text as UTF-8, matching every fromUtf8 read here.
bool MysqlDatabase::connect()
{
    close();
    m_error.clear();
    MYSQL *db = mysql_init(nullptr);
    if (!db) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    const unsigned timeout = unsigned(std::max(0, m_login.connectTimeout));
    mysql_options(db, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    if (m_login.compress)
        mysql_options(db, MYSQL_OPT_COMPRESS, nullptr);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = m_login.host.toUtf8();
    const QByteArray user = m_login.user.toUtf8();
    const QByteArray password = m_login.password.toUtf8();
    const QByteArray database = m_login.database.toUtf8();
    const QByteArray socket = m_login.unixSocket.toUtf8();
    // Found rather than changed rows, so that an UPDATE storing equal values still counts
    // the record it found.
    if (!mysql_real_connect(db, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(),
                            database.isEmpty() ? nullptr : database.constData(),
                            unsigned(m_login.port), socket.isEmpty() ? nullptr : socket.constData(),
                            CLIENT_FOUND_ROWS)) {
        // The message is read from the handle before the handle is closed.
        m_error = QString::fromUtf8(mysql_error(db));
        mysql_close(db);
        return false;
    }
    m_db = db;
    return true;
}

bool MysqlDatabase::selectDatabase(const QString &name)
{
    finishStreaming();
    if (!m_db) {
        takeError();
        return false;
    }
    if (mysql_select_db(m_db, name.toUtf8().constData()) != 0) {
        takeError();
        return false;
    }
    // Recorded in the login, so openReader connects to the same database.
    m_login.database = name;
    return true;
}

QStringList MysqlDatabase::databaseNames()
{
    QStringList names;
    // The result streams; the loop reads it to the end. A failed query gives an empty list, with
    // the reason left in errorText().
    auto rs = query(QStringLiteral("SHOW DATABASES"));
    if (!rs)
        return names;
    while (rs->next())
        names << rs->text(0);
    return names;
}

void MysqlDatabase::close()
{
    finishStreaming();
    if (m_db) {
        mysql_close(m_db);
        m_db = nullptr;
    }
}

bool MysqlDatabase::exec(const QString &sql, const BlobParams &params)
{
    finishStreaming();
    m_error.clear();
    // Resetting before anything can fail means a failed call reports 0 changed rows.
    m_changedRows = 0;
    if (!m_db) {
        takeError();
        return false;
    }
    if (!params.isEmpty())
        return execPrepared(sql, params);
    const QByteArray text = statementText(sql);
    if (mysql_real_query(m_db, text.constData(), text.size()) != 0) {
        takeError();
        return false;
    }
    // Rows produced by the statement are read and discarded to free the connection. No result
    // while the field count is non-zero means reading the rows failed.
    if (MYSQL_RES *res = mysql_store_result(m_db))
        mysql_free_result(res);
    else if (mysql_field_count(m_db) != 0) {
        takeError();
        return false;
    }
    // More than one statement cannot reach the server: the connection does not allow
    // multi-statement texts.
    m_lastInsertId = qint64(mysql_insert_id(m_db));
    const my_ulonglong changed = mysql_affected_rows(m_db);
    // The library reports -1 for a failure; that reads as 0 changed rows.
    m_changedRows = changed == my_ulonglong(-1) ? 0 : qint64(changed);
    return true;
}

bool MysqlDatabase::execPrepared(const QString &sql, const BlobParams &params)
{
    // scan.names holds the name of each placeholder in order, so a name used twice gets two binds.
    const ParameterScan scan = scanNamedParameters(sql);
    MYSQL_STMT *stmt = mysql_stmt_init(m_db);
    if (!stmt) {
        takeError();
        return false;
    }
    // Records the statement's error and closes it, so every failure after init releases the
    // statement.
    auto fail = [&]() {
        m_error = QString::fromUtf8(mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        return false;
    };
    const QByteArray text = statementText(scan.positional);
    if (mysql_stmt_prepare(stmt, text.constData(), text.size()) != 0)
        return fail();

    // Each placeholder takes the parameter of its name; a name without a value binds NULL.
    // Bytes travel as long data; typed values are bound directly.
    std::vector<MYSQL_BIND> binds(size_t(scan.names.size()));
    std::vector<const BlobParam *> values(binds.size(), nullptr);
    // The value buffers are sized once, before binding, so the addresses stored in the binds stay
    // valid until execute.
    std::vector<long long> integers(binds.size());
    std::vector<double> reals(binds.size());
    std::vector<QByteArray> texts(binds.size());
    // One flag serves every NULL bind.
    static my_bool isNullFlag = 1;
    for (size_t i = 0; i < binds.size(); ++i) {
        // Names match case-insensitively, and the first matching parameter wins.
        for (const BlobParam &p : params)
            if (p.name.compare(scan.names[qsizetype(i)], Qt::CaseInsensitive) == 0) {
                values[i] = &p;
                break;
            }
        MYSQL_BIND &b = binds[i];
        b = MYSQL_BIND{};
        // Every bind starts as a long blob; only typed numbers and text replace the type and
        // buffer below.
        b.buffer_type = MYSQL_TYPE_LONG_BLOB;
        if (!values[i] || values[i]->isNull) {
            b.is_null = &isNullFlag;
            continue;
        }
        const QVariant &v = values[i]->value;
        // Bytes, or a parameter with no typed value, keep the long-blob bind and their entry in
        // values, so the data is sent after binding.
        if (!v.isValid() || v.typeId() == QMetaType::QByteArray)
            continue;
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
            v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
            integers[i] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[i];
        } else if (v.typeId() == QMetaType::Double) {
            reals[i] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &reals[i];
        } else {
            texts[i] = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = texts[i].data();
            b.buffer_length = static_cast<unsigned long>(texts[i].size());
        }
        values[i] = nullptr; // nothing to send as long data
    }
    // A statement with no placeholders binds nothing.
    if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0)
        return fail();
    // Long data avoids copying whole files into one packet buffer.
    constexpr qsizetype Chunk = 1 << 20;
    for (size_t i = 0; i < binds.size(); ++i) {
        if (!values[i] || values[i]->isNull)
            continue;
        const QByteArray &data =
            values[i]->value.isValid() ? values[i]->value.toByteArray() : values[i]->data;
        // An empty value still sends one zero-length piece, since the loop below sends nothing for
        // it.
        if (data.isEmpty()) {
            if (mysql_stmt_send_long_data(stmt, unsigned(i), "", 0) != 0)
                return fail();
        }
        // Sends the data in pieces of at most 1 MiB: 2.5 MiB goes as 1 MiB, 1 MiB and 0.5 MiB.
        for (qsizetype off = 0; off < data.size(); off += Chunk) {
            const qsizetype len = qMin(Chunk, data.size() - off);
            if (mysql_stmt_send_long_data(stmt, unsigned(i), data.constData() + off,
                                          static_cast<unsigned long>(len)) != 0)
                return fail();
        }
    }
    if (mysql_stmt_execute(stmt) != 0)
        return fail();
    m_lastInsertId = qint64(mysql_stmt_insert_id(stmt));
    const my_ulonglong changed = mysql_stmt_affected_rows(stmt);
    m_changedRows = changed == my_ulonglong(-1) ? 0 : qint64(changed);
    mysql_stmt_close(stmt);
    return true;
}

// Unlike exec, parameters are written into the text as literals rather than bound, and the text
// then runs as a plain query.
std::unique_ptr<ResultSet> MysqlDatabase::query(const QString &sql, const BlobParams &params)
{
    finishStreaming();
    m_error.clear();
    if (!m_db) {
        takeError();
        return nullptr;
    }
    QString text = sql;
    if (!params.isEmpty()) {
        // Parameters of a query are sent as hexadecimal literals: exact bytes, no quoting.
        const ParameterScan scan = scanNamedParameters(sql);
        QString expanded;
        qsizetype next = 0;
        const QString &pos = scan.positional;
        // Each mark is one character of the positional text. The text between marks is copied and
        // each mark is replaced by its literal; with marks at 2 and 10, characters 0–1, 3–9 and
        // those from 11 on are kept.
        for (qsizetype k = 0; k < scan.names.size(); ++k) {
            const QString &name = scan.names[k];
            const qsizetype mark = scan.marks[k];
            expanded += QStringView(pos).mid(next, mark - next);
            const BlobParam *value = nullptr;
            // Without a break, a later parameter of the same name replaces an earlier one; an
            // unknown name becomes NULL.
            for (const BlobParam &p : params)
                if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                    value = &p;
            expanded += valueText(value);
            next = mark + 1;
        }
        expanded += QStringView(pos).mid(next);
        text = expanded;
    }
    const QByteArray bytes = statementText(text);
    if (mysql_real_query(m_db, bytes.constData(), bytes.size()) != 0) {
        takeError();
        return nullptr;
    }
    // A statement without result columns gets an empty result and records its insert id.
    if (mysql_field_count(m_db) == 0) {
        m_lastInsertId = qint64(mysql_insert_id(m_db));
        return std::make_unique<EmptyResultSet>();
    }
    // The rows stay on the connection until read, so the result is recorded as streaming and any
    // later command buffers it first.
    MYSQL_RES *res = mysql_use_result(m_db);
    if (!res) {
        takeError();
        return nullptr;
    }
    auto result = std::make_unique<MysqlResultSet>(this, m_db, res);
    m_streaming = result.get();
    return result;
}

qint64 MysqlDatabase::lastInsertId()
{
    return m_lastInsertId;
}

} // namespace platform
