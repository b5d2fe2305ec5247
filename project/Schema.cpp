#include "Schema.h"

#include "store/IniFile.h"

namespace project {

namespace {

// Type names of tables.ini in the column types of each dialect; other names pass unchanged.
QString mappedType(const QString &type, bool isMySQL)
{
    if (type == u"CURRENCY")
        return QStringLiteral("REAL");
    if (type == u"BOOLEAN")
        return QStringLiteral("INTEGER");
    if (type == u"IMAGE" || type == u"FILE")
        return isMySQL ? QStringLiteral("MEDIUMBLOB") : QStringLiteral("BLOB");
    if (!isMySQL && (type == u"DATE" || type == u"TIME" || type == u"DATETIME"))
        return QStringLiteral("TEXT");
    return type;
}

// A default written between single quotes keeps its quotes inside the literal.
QString quotedDefault(const QString &value)
{
    return QStringLiteral(" DEFAULT '") + QString(value).replace(u'\'', QStringLiteral("''")) +
           u'\'';
}

QString buildStatement(const platform::IniFile &ini, const QString &table, bool isMySQL, QChar q)
{
    const QString optional = isMySQL ? QStringLiteral(" NULL") : QString();
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + q + table + q +
                  (isMySQL ? QStringLiteral(" (id INTEGER NOT NULL PRIMARY KEY AUTO_INCREMENT")
                           : QStringLiteral(" (id INTEGER PRIMARY KEY ASC AUTOINCREMENT"));
    const auto entries = ini.entries(table);

    for (const auto &e : entries) {
        if (e.key.isEmpty())
            continue;
        const QChar c = e.key[0];
        const QString name = e.key.mid(1);
        const QString defaultText = ini.value(table, u'@' + name);
        if (c == u'_' || c == u'-') {
            const QString type = mappedType(e.value, isMySQL);
            const QString nullness = c == u'-' ? QStringLiteral(" NOT NULL") : optional;
            QString def;
            if (!defaultText.isEmpty())
                def = (type == u"TEXT" || type == u"BLOB") ? quotedDefault(defaultText)
                                                           : QStringLiteral(" DEFAULT ") + defaultText;
            if (isMySQL && (type == u"TEXT" || type == u"MEDIUMBLOB"))
                def.clear();
            sql += QStringLiteral(", ") + q + name + q + u' ' + type + nullness + def;
            if (type == u"BLOB")
                sql += QStringLiteral(", ") + q + name + QStringLiteral("_filename") + q +
                       QStringLiteral(" TEXT") + nullness + def;
            else if (type == u"MEDIUMBLOB")
                sql += QStringLiteral(", ") + q + name + QStringLiteral("_filename") + q +
                       QStringLiteral(" TEXT") + nullness;
        } else if (c == u'+' || c == u'>' || c == u'^' || c == u'~') {
            const QString nullness =
                (c == u'+' || c == u'~') ? QStringLiteral(" NOT NULL") : optional;
            const QString def = defaultText.isEmpty() ? QString() : quotedDefault(defaultText);
            sql += QStringLiteral(", ") + q + name + q + QStringLiteral(" INTEGER") + nullness + def;
        } else if (c == u'*') {
            sql += QStringLiteral(", ") + q + name + q + QStringLiteral(" INTEGER");
        }
    }

    for (const auto &e : entries) {
        if (e.key.isEmpty())
            continue;
        const QChar c = e.key[0];
        const QString name = e.key.mid(1);
        const QString ref = e.value;
        if (c == u'+' || c == u'>') {
            if (isMySQL)
                sql += QStringLiteral(", CONSTRAINT `") + table + u'_' + name + q +
                       QStringLiteral(" FOREIGN KEY(") + q + name + q +
                       QStringLiteral(") REFERENCES ") + q + ref + q + QStringLiteral("(id)");
            else
                sql += QStringLiteral(", FOREIGN KEY(") + name + QStringLiteral(") REFERENCES ") +
                       ref + QStringLiteral("(id)");
        } else if (c == u'^' || c == u'~') {
            if (isMySQL)
                sql += QStringLiteral(", CONSTRAINT `") + table + u'_' + name + q +
                       QStringLiteral(" FOREIGN KEY(") + name + QStringLiteral(") REFERENCES ") +
                       ref + QStringLiteral("(id) ON DELETE CASCADE");
            else
                sql += QStringLiteral(", FOREIGN KEY(") + name + QStringLiteral(") REFERENCES ") +
                       q + ref + q + QStringLiteral("(id) ON DELETE CASCADE");
        }
    }

    sql += isMySQL ? QStringLiteral(") ENGINE=INNODB DEFAULT CHARACTER SET=utf8;")
                   : QStringLiteral(");");
    return sql;
}

QStringList build(const platform::IniFile &ini, bool isMySQL, QChar q, const QString &skipTable)
{
    QStringList statements;
    for (const QString &table : ini.sections()) {
        if (!skipTable.isEmpty() && table.compare(skipTable, Qt::CaseInsensitive) == 0)
            continue;
        statements << buildStatement(ini, table, isMySQL, q);
    }
    return statements;
}

} // namespace

QStringList BuildSchemaStatements(const QString &tablesIniPath, bool isMySQL, QChar quoteChar,
                                  const QString &skipTable)
{
    return build(platform::IniFile(tablesIniPath), isMySQL, quoteChar, skipTable);
}

QStringList BuildSchemaStatementsFromText(const QString &tablesIni, bool isMySQL,
                                          QChar quoteChar, const QString &skipTable)
{
    return build(platform::IniFile::fromText(tablesIni), isMySQL, quoteChar, skipTable);
}

} // namespace project
