#include "db/MysqlDatabase.h"

#include "db/SqlParameters.h"

#include <mysql.h>

#include <vector>

namespace platform {

namespace {

constexpr unsigned BinaryCharset = 63;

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
    QString s = sql.trimmed();
    while (s.endsWith(u';'))
        s = s.left(s.size() - 1).trimmed();
    return s.toUtf8();
}

class MysqlResultSet : public ResultSet
{
public:
    explicit MysqlResultSet(MYSQL_RES *res) : m_res(res)
    {
        const unsigned n = mysql_num_fields(res);
        MYSQL_FIELD *fields = mysql_fetch_fields(res);
        for (unsigned i = 0; i < n; ++i) {
            m_names << QString::fromUtf8(fields[i].name);
            m_classes << classOfField(fields[i]);
        }
    }
    ~MysqlResultSet() override { mysql_free_result(m_res); }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int c) const override { return m_names.value(c); }
    ValueClass columnClass(int c) const override { return m_classes.value(c); }

    bool next() override
    {
        m_row = mysql_fetch_row(m_res);
        m_lengths = m_row ? mysql_fetch_lengths(m_res) : nullptr;
        return m_row != nullptr;
    }

    ValueClass valueClass(int c) const override
    {
        if (!has(c) || !m_row[c])
            return ValueClass::Null;
        return m_classes[c];
    }
    qint64 integer(int c) const override { return has(c) ? raw(c).toLongLong() : 0; }
    double real(int c) const override { return has(c) ? raw(c).toDouble() : 0; }
    QString text(int c) const override { return has(c) ? QString::fromUtf8(raw(c)) : QString(); }
    QByteArray blob(int c) const override { return has(c) ? raw(c) : QByteArray(); }
    QString errorText() const override { return QString(); }

private:
    bool has(int c) const { return m_row && c >= 0 && c < m_names.size(); }
    QByteArray raw(int c) const
    {
        return m_row[c] ? QByteArray(m_row[c], qsizetype(m_lengths[c])) : QByteArray();
    }

    MYSQL_RES *m_res;
    MYSQL_ROW m_row = nullptr;
    unsigned long *m_lengths = nullptr;
    QStringList m_names;
    QList<ValueClass> m_classes;
};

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

MysqlDatabase::MysqlDatabase() = default;

MysqlDatabase::~MysqlDatabase()
{
    close();
}

void MysqlDatabase::takeError()
{
    m_error = m_db ? QString::fromUtf8(mysql_error(m_db)) : QStringLiteral("not connected");
}

bool MysqlDatabase::connect()
{
    close();
    m_error.clear();
    MYSQL *db = mysql_init(nullptr);
    if (!db) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    const unsigned timeout = 10;
    mysql_options(db, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = m_login.host.toUtf8();
    const QByteArray user = m_login.user.toUtf8();
    const QByteArray password = m_login.password.toUtf8();
    const QByteArray database = m_login.database.toUtf8();
    const QByteArray socket = m_login.unixSocket.toUtf8();
    if (!mysql_real_connect(db, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(),
                            database.isEmpty() ? nullptr : database.constData(),
                            unsigned(m_login.port), socket.isEmpty() ? nullptr : socket.constData(),
                            0)) {
        m_error = QString::fromUtf8(mysql_error(db));
        mysql_close(db);
        return false;
    }
    m_db = db;
    return true;
}

bool MysqlDatabase::selectDatabase(const QString &name)
{
    if (!m_db) {
        takeError();
        return false;
    }
    if (mysql_select_db(m_db, name.toUtf8().constData()) != 0) {
        takeError();
        return false;
    }
    m_login.database = name;
    return true;
}

QStringList MysqlDatabase::databaseNames()
{
    QStringList names;
    auto rs = query(QStringLiteral("SHOW DATABASES"));
    if (!rs)
        return names;
    while (rs->next())
        names << rs->text(0);
    return names;
}

void MysqlDatabase::close()
{
    if (m_db) {
        mysql_close(m_db);
        m_db = nullptr;
    }
}

bool MysqlDatabase::exec(const QString &sql, const BlobParams &params)
{
    m_error.clear();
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
    if (MYSQL_RES *res = mysql_store_result(m_db))
        mysql_free_result(res);
    else if (mysql_field_count(m_db) != 0) {
        takeError();
        return false;
    }
    m_lastInsertId = qint64(mysql_insert_id(m_db));
    return true;
}

bool MysqlDatabase::execPrepared(const QString &sql, const BlobParams &params)
{
    const ParameterScan scan = scanNamedParameters(sql);
    MYSQL_STMT *stmt = mysql_stmt_init(m_db);
    if (!stmt) {
        takeError();
        return false;
    }
    auto fail = [&]() {
        m_error = QString::fromUtf8(mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        return false;
    };
    const QByteArray text = statementText(scan.positional);
    if (mysql_stmt_prepare(stmt, text.constData(), text.size()) != 0)
        return fail();

    // Each placeholder takes the parameter of its name; a name without a value binds NULL.
    std::vector<MYSQL_BIND> binds(size_t(scan.names.size()));
    std::vector<const BlobParam *> values(binds.size(), nullptr);
    static my_bool isNullFlag = 1;
    for (size_t i = 0; i < binds.size(); ++i) {
        for (const BlobParam &p : params)
            if (p.name.compare(scan.names[qsizetype(i)], Qt::CaseInsensitive) == 0) {
                values[i] = &p;
                break;
            }
        MYSQL_BIND &b = binds[i];
        b = MYSQL_BIND{};
        b.buffer_type = MYSQL_TYPE_LONG_BLOB;
        if (!values[i] || values[i]->isNull)
            b.is_null = &isNullFlag;
    }
    if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0)
        return fail();
    // Long data avoids copying whole files into one packet buffer.
    constexpr qsizetype Chunk = 1 << 20;
    for (size_t i = 0; i < binds.size(); ++i) {
        if (!values[i] || values[i]->isNull)
            continue;
        const QByteArray &data = values[i]->data;
        if (data.isEmpty()) {
            if (mysql_stmt_send_long_data(stmt, unsigned(i), "", 0) != 0)
                return fail();
        }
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
    mysql_stmt_close(stmt);
    return true;
}

std::unique_ptr<ResultSet> MysqlDatabase::query(const QString &sql, const BlobParams &params)
{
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
        for (qsizetype k = 0; k < scan.names.size(); ++k) {
            const QString &name = scan.names[k];
            const qsizetype mark = scan.marks[k];
            expanded += QStringView(pos).mid(next, mark - next);
            const BlobParam *value = nullptr;
            for (const BlobParam &p : params)
                if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                    value = &p;
            if (!value || value->isNull)
                expanded += QStringLiteral("NULL");
            else
                expanded += QStringLiteral("X'") + QString::fromLatin1(value->data.toHex()) + u'\'';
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
    MYSQL_RES *res = mysql_store_result(m_db);
    if (!res) {
        if (mysql_field_count(m_db) != 0) {
            takeError();
            return nullptr;
        }
        m_lastInsertId = qint64(mysql_insert_id(m_db));
        return std::make_unique<EmptyResultSet>();
    }
    return std::make_unique<MysqlResultSet>(res);
}

qint64 MysqlDatabase::lastInsertId()
{
    return m_lastInsertId;
}

} // namespace platform
