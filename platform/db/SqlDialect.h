#pragma once

#include "db/Database.h"

#include <QChar>
#include <QString>

namespace platform {

// What the SQL text of one database engine looks like: how names and literals are written
// and the engine's own queries. One object per engine; a connection hands out its own, and
// nothing else in the program asks which engine is open.
class SqlDialect
{
public:
    static const SqlDialect &of(Dialect kind);
    static const SqlDialect &sqlite() { return of(Dialect::Sqlite); }
    static const SqlDialect &mysql() { return of(Dialect::MySql); }

    Dialect kind() const { return m_kind; }

    // The character that encloses table and column names.
    QChar identifierQuote() const { return m_quote; }
    // A name in identifier quotes; a quote character inside the name is doubled, so that no
    // name can end the quoting early.
    QString quoteIdentifier(const QString &name) const;
    // A name or "table.field" with every part quoted.
    QString quoteQualified(const QString &name) const;

    // The text of a string literal to be put between single quotes: quotes doubled, and
    // where the engine reads backslash escapes inside literals, backslashes and double
    // quotes escaped too.
    QString escapeString(const QString &text) const;
    // escapeString for the text of a LIKE pattern: where the engine also reads a backslash in
    // a pattern as an escape, the backslash is doubled once more, so that a backslash the user
    // typed finds a stored backslash.
    QString escapeLikeString(const QString &text) const;
    // A complete string literal.
    QString textLiteral(const QString &text) const;
    // A stored date-time text ("yyyy-mm-dd hh:nn:ss.000") as a literal. SQLite gets it in
    // double quotes, which it reads as a string where no column has that name.
    QString dateLiteral(const QString &storedText) const;

    // A real-number column as a sort key: SQLite may hold such values as text, which sorts
    // them by their characters, so it reads them as numbers first.
    QString realSortKey(const QString &column) const;
    // A comparison of a date-and-time column with a date-time literal: SQLite compares the
    // normalised values, MySQL the values as they are.
    QString dateTimeComparison(const QString &column, const QString &op,
                               const QString &literal) const;

    // The query whose single value is the key of the last row inserted on the connection.
    QString lastInsertIdQuery() const;
    // Whether the engine hands out date and time columns as values of their own (MySQL),
    // rather than as the stored text (SQLite).
    bool hasNativeDateTimes() const { return m_kind == Dialect::MySql; }

    // Column types of tables.ini in the engine's column types; other names pass unchanged.
    QString columnType(const QString &declaredType) const;
    // The key column that every table starts with.
    QString keyColumnDefinition() const;
    // " NULL" where the engine wants optional columns said so, else nothing.
    QString optionalColumn() const;
    // Whether a column of this engine type may carry a DEFAULT clause.
    bool acceptsDefault(const QString &columnType) const;
    // Whether foreign keys are given names of their own (CONSTRAINT table_field).
    bool namesForeignKeys() const { return m_kind == Dialect::MySql; }
    // What closes a CREATE TABLE statement after its column list.
    QString createTableEnd() const;

private:
    SqlDialect(Dialect kind, QChar quote) : m_kind(kind), m_quote(quote) {}
    Dialect m_kind;
    QChar m_quote;
};

} // namespace platform
