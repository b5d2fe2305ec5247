/*
 * Turns a parsed table schema into one CREATE TABLE statement per table for a given SQL dialect.
 * BuildSchemaStatements walks the tables in order. For each it joins the dialect's key column, the
 * columns from columnsOf, the constraints from foreignKeysOf and the dialect's closing text. Both
 * helpers walk the same field list and emit pieces that each begin with ", ", so they can follow
 * the key column directly.
 */
#include "project/Schema.h"

#include "db/SqlDialect.h"
#include "runtime/TableSchema.h"

namespace project {

namespace {

// A default written between single quotes keeps its quotes inside the literal.
QString quotedDefault(const QString &value)
{
    return QStringLiteral(" DEFAULT '") + QString(value).replace(u'\'', QStringLiteral("''")) +
           u'\'';
}

// Takes the column kind from the key's first character and the column name from the rest, and
// takes the default from the table's "@name" entry. Fields whose prefix matches none of the
// branches add nothing. For key "-title", value "TEXT" and "@title" = it's, the piece is ",
// <quoted title> TEXT NOT NULL DEFAULT 'it''s'".
QString columnsOf(const platform::TableDefinition &table, const platform::SqlDialect &d)
{
    const QString optional = d.optionalColumn();
    QString sql;
    for (const platform::FieldDefinition &f : table.fields) {
        const QChar c = f.prefix();
        const QString name = f.key.mid(1);
        const QString defaultText = table.value(u'@' + name);
        if (c == u'_' || c == u'-') {
            const QString type = d.columnType(f.value);
            // '-' forces NOT NULL, while '_' takes whatever the dialect writes for a column that
            // may be empty.
            const QString nullness = c == u'-' ? QStringLiteral(" NOT NULL") : optional;
            QString def;
            if (!defaultText.isEmpty())
                def = (type == u"TEXT" || type == u"BLOB") ? quotedDefault(defaultText)
                                                           : QStringLiteral(" DEFAULT ") + defaultText;
            // This check runs after the default is built, so a type the dialect refuses a default
            // for loses it however it was quoted.
            if (!d.acceptsDefault(type))
                def.clear();
            sql += QStringLiteral(", ") + d.quoteIdentifier(name) + u' ' + type + nullness + def;
            // A BLOB gets a companion "<name>_filename" TEXT column with the same nullness and
            // default, and a MEDIUMBLOB gets one with the nullness but no default.
            if (type == u"BLOB")
                sql += QStringLiteral(", ") + d.quoteIdentifier(name + QStringLiteral("_filename")) +
                       QStringLiteral(" TEXT") + nullness + def;
            else if (type == u"MEDIUMBLOB")
                sql += QStringLiteral(", ") + d.quoteIdentifier(name + QStringLiteral("_filename")) +
                       QStringLiteral(" TEXT") + nullness;
        } else if (f.isReference()) {
            const QString nullness = f.isRequired() ? QStringLiteral(" NOT NULL") : optional;
            // A reference default is always quoted, even when its text is a number.
            const QString def = defaultText.isEmpty() ? QString() : quotedDefault(defaultText);
            sql += QStringLiteral(", ") + d.quoteIdentifier(name) + QStringLiteral(" INTEGER") +
                   nullness + def;
        } else if (c == u'*') {
            sql += QStringLiteral(", ") + d.quoteIdentifier(name) + QStringLiteral(" INTEGER");
        }
    }
    return sql;
}

// The references, each after all columns. Column and referenced table are quoted, so that
// tables with reserved names ("group", "order") can be referred to.
QString foreignKeysOf(const platform::TableDefinition &table, const platform::SqlDialect &d)
{
    // Named constraints are called "<table>_<field>", so two tables that refer to the same table
    // still get different constraint names.
    const bool named = d.namesForeignKeys();
    QString sql;
    for (const platform::FieldDefinition &f : table.fields) {
        if (!f.isReference())
            continue;
        const QString name = f.key.mid(1);
        sql += QStringLiteral(", ");
        if (named)
            sql += QStringLiteral("CONSTRAINT ") +
                   d.quoteIdentifier(table.name + u'_' + name) + u' ';
        sql += QStringLiteral("FOREIGN KEY(") + d.quoteIdentifier(name) +
               QStringLiteral(") REFERENCES ") + d.quoteIdentifier(f.value) + QStringLiteral("(id)");
        if (f.isCascadeReference())
            sql += QStringLiteral(" ON DELETE CASCADE");
    }
    return sql;
}

} // namespace

QStringList BuildSchemaStatements(const platform::TableSchema &schema,
                                  const platform::SqlDialect &d, const QString &skipTable)
{
    QStringList statements;
    for (const platform::TableDefinition &table : schema.tables) {
        if (!skipTable.isEmpty() && table.name.compare(skipTable, Qt::CaseInsensitive) == 0)
            continue;
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS ") +
                          d.quoteIdentifier(table.name) + QStringLiteral(" (") +
                          d.keyColumnDefinition() + columnsOf(table, d) + foreignKeysOf(table, d) +
                          d.createTableEnd();
    }
    return statements;
}

} // namespace project
