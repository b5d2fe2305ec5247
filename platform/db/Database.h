#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

// The kind of a value as the rest of the program needs to tell them apart.
enum class ValueClass { Null, Integer, Float, Text, Blob, DateTime };

// A named statement parameter (":name" in the SQL text). Pictures and files travel as bytes;
// other values may be given typed in `value` (integers, reals, text), which then takes the
// place of `data`.
struct BlobParam {
    QString name; // without the colon
    QByteArray data;
    bool isNull = false;
    QVariant value;

    // A typed value; a null variant binds NULL.
    static BlobParam of(const QString &name, const QVariant &value);
};
using BlobParams = QList<BlobParam>;

// A forward-only result of one query. Values are read from the current row after next()
// returned true.
class ResultSet
{
public:
    virtual ~ResultSet() = default;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The class of the column as the engine declares it; the class of the current value may
    // differ (SQLite stores any value in any column).
    virtual ValueClass columnClass(int column) const = 0;

    // Moves to the next row. False at the end or on an error (see errorText()).
    virtual bool next() = 0;

    virtual ValueClass valueClass(int column) const = 0;
    virtual bool isNull(int column) const { return valueClass(column) == ValueClass::Null; }
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual QByteArray blob(int column) const = 0;
    // The value as UTF-8 text, for readers that keep many values and would rather not make a
    // QString of each; valid until the next call on the result.
    virtual QByteArrayView utf8(int column) const
    {
        m_utf8 = text(column).toUtf8();
        return m_utf8;
    }
    // The value as a variant of the matching type (null variant for NULL).
    QVariant value(int column) const;

    // Index of a column by name, ignoring case; -1 when absent.
    int columnIndex(const QString &name) const;

    // Non-empty when stepping failed.
    virtual QString errorText() const = 0;

private:
    mutable QByteArray m_utf8;
};

enum class Dialect { Sqlite, MySql };
class SqlDialect;

// One database connection. Every call reports failure by its result; errorText() then
// holds the engine's message.
class Database
{
public:
    virtual ~Database() = default;

    virtual Dialect dialect() const = 0;
    // How this connection's SQL is written.
    const SqlDialect &sqlDialect() const;
    virtual bool isConnected() const = 0;
    virtual void close() = 0;

    // Executes one statement; text after it other than blanks, semicolons and comments is
    // refused, so that a value can never smuggle in a second statement. Parameters are bound
    // by name wherever ":name" occurs.
    virtual bool exec(const QString &sql, const BlobParams &params = {}) = 0;
    // Runs a query; null on failure (errorText() says why).
    virtual std::unique_ptr<ResultSet> query(const QString &sql, const BlobParams &params = {}) = 0;

    // A second connection to the same database, only for reading, that another thread may use
    // while this one goes on; null when it would not see what this connection sees (a database
    // in memory, a transaction still open here) or cannot be opened.
    virtual std::unique_ptr<Database> openReader() { return nullptr; }
    // Stops the statement this connection is running, from any thread; the statement fails.
    virtual void interrupt() {}

    virtual qint64 lastInsertId() = 0;
    // The rows the last successful statement found to change (an UPDATE counts the rows it
    // matched, whether or not their values differ); of query(), once its rows were read to the
    // end. 0 for a statement that changes no rows.
    virtual qint64 changedRows() const = 0;
    virtual QString errorText() const = 0;
};

} // namespace platform
