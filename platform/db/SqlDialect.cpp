/*
 * Builds the engine-specific pieces of SQL text for SQLite and MySQL from two shared objects, one
 * per engine, which differ only in their kind and their identifier quote character. Each method
 * branches on the kind and returns text ready to be spliced into a statement. None of them touches
 * a connection. Callers reach the objects through of(), so every user of one engine shares the
 * same instance.
 */
#include "db/SqlDialect.h"

namespace platform {

// Any kind other than MySql gets the SQLite object. The function-local statics are built once, on
// the first call.
const SqlDialect &SqlDialect::of(Dialect kind)
{
    static const SqlDialect sqliteDialect(Dialect::Sqlite, u'"');
    static const SqlDialect mysqlDialect(Dialect::MySql, u'`');
    return kind == Dialect::MySql ? mysqlDialect : sqliteDialect;
}

QString SqlDialect::quoteIdentifier(const QString &name) const
{
    QString doubled = name;
    // With MySQL's backtick, the name a`b becomes `a``b`.
    doubled.replace(m_quote, QString(2, m_quote));
    return m_quote + doubled + m_quote;
}

QString SqlDialect::quoteQualified(const QString &name) const
{
    // Only the first dot splits the name: a.b.c gives "a"."b.c" in SQLite, and a name without a
    // dot is quoted whole.
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return quoteIdentifier(name);
    return quoteIdentifier(name.left(dot)) + u'.' + quoteIdentifier(name.mid(dot + 1));
}

QString SqlDialect::escapeString(const QString &text) const
{
    QString s = text;
    // For MySQL, a\b'c becomes a\\b''c; SQLite keeps the backslash as it is, giving a\b''c.
    s.replace(u'\'', QStringLiteral("''"));
    if (m_kind == Dialect::MySql) {
        s.replace(u'\\', QStringLiteral("\\\\"));
        // This runs after the backslash pass, so the backslash it adds before a double quote is
        // not doubled again.
        s.replace(u'"', QStringLiteral("\\\""));
    }
    return s;
}

QString SqlDialect::escapeLikeString(const QString &text) const
{
    QString s = text;
    // For MySQL, the pattern a\b becomes a\\b here and a\\\\b after escapeString. The literal
    // parser reads that as a\\b, which LIKE matches against one stored backslash.
    if (m_kind == Dialect::MySql)
        s.replace(u'\\', QStringLiteral("\\\\"));
    return escapeString(s);
}

QString SqlDialect::realSortKey(const QString &column) const
{
    if (m_kind == Dialect::MySql)
        return column;
    return QStringLiteral("CAST(") + column + QStringLiteral(" as REAL)");
}

QString SqlDialect::dateTimeComparison(const QString &column, const QString &op,
                                       const QString &literal) const
{
    if (m_kind == Dialect::MySql)
        return u' ' + column + u' ' + op + u' ' + literal;
    return QStringLiteral("datetime(") + column + QStringLiteral(") ") + op +
           QStringLiteral(" datetime(") + literal + u')';
}

QString SqlDialect::textLiteral(const QString &text) const
{
    return u'\'' + escapeString(text) + u'\'';
}

QString SqlDialect::dateLiteral(const QString &storedText) const
{
    const QChar q = m_kind == Dialect::MySql ? QChar(u'\'') : QChar(u'"');
    return q + storedText + q;
}

QString SqlDialect::lastInsertIdQuery() const
{
    return m_kind == Dialect::MySql ? QStringLiteral("SELECT LAST_INSERT_ID()")
                                    : QStringLiteral("SELECT last_insert_rowid()");
}

QString SqlDialect::columnType(const QString &type) const
{
    const bool mysql = m_kind == Dialect::MySql;
    // Names are compared exactly, so boolean in lower case passes unchanged. On MySQL, IMAGE gives
    // MEDIUMBLOB; on SQLite, DATE gives TEXT; VARCHAR(20) passes unchanged on both.
    if (type == u"CURRENCY")
        return QStringLiteral("REAL");
    if (type == u"BOOLEAN")
        return QStringLiteral("INTEGER");
    if (type == u"IMAGE" || type == u"FILE")
        return mysql ? QStringLiteral("MEDIUMBLOB") : QStringLiteral("BLOB");
    if (!mysql && (type == u"DATE" || type == u"TIME" || type == u"DATETIME"))
        return QStringLiteral("TEXT");
    return type;
}

QString SqlDialect::keyColumnDefinition() const
{
    return m_kind == Dialect::MySql ? QStringLiteral("id INTEGER NOT NULL PRIMARY KEY AUTO_INCREMENT")
                                    : QStringLiteral("id INTEGER PRIMARY KEY ASC AUTOINCREMENT");
}

QString SqlDialect::optionalColumn() const
{
    return m_kind == Dialect::MySql ? QStringLiteral(" NULL") : QString();
}

QString SqlDialect::createTableEnd() const
{
    return m_kind == Dialect::MySql ? QStringLiteral(") ENGINE=INNODB DEFAULT CHARACTER SET=utf8;")
                                    : QStringLiteral(");");
}

bool SqlDialect::acceptsDefault(const QString &columnType) const
{
    // MySQL refuses defaults on TEXT and BLOB columns.
    return m_kind != Dialect::MySql ||
           (columnType != u"TEXT" && columnType != u"MEDIUMBLOB");
}

} // namespace platform
