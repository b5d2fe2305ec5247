#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One key of a table's section in tables.ini that describes a column (every key but
// "isdictionary" and the "@" attributes), in file order.
struct FieldDefinition {
    QString key;   // as written, with its one-character kind prefix
    QString value; // as written: a type, a referenced table, a start value or an expression
    QString name;  // the column name, without the prefix
    // The type the program works with: the declared type, "INTEGER" for references, "CALC"
    // for calculated fields, the value as written for "*" keys.
    QString type;

    QChar prefix() const { return key.isEmpty() ? QChar() : key[0]; }
    bool isCalculated() const { return prefix() == u'%'; }
    // The name a calculated field is known by: the key without its "%".
    QString calcName() const { return key.mid(1); }
    // References to another table: "+", ">", "^" and "~" keys; the value names the table.
    bool isReference() const;
    bool isCascadeReference() const { return prefix() == u'^' || prefix() == u'~'; }
    // Declared NOT NULL: "-", "+" and "~" keys.
    bool isRequired() const;
    // The raw SQL expression of a calculated field, with "=" and line breaks spelt out.
    QString expressionText() const;
};

struct TableDefinition {
    QString name;
    // Every key of the section, attributes included, in file order; keys compare ignoring
    // case and the first of equal keys wins, as everywhere in INI files.
    struct Entry {
        QString key;
        QString value;
    };
    QList<Entry> entries;
    QList<FieldDefinition> fields;

    bool hasKey(const QString &key) const;
    QString value(const QString &key, const QString &defaultValue = QString()) const;
    // The field whose name equals `field` ignoring case; null when there is none.
    const FieldDefinition *field(const QString &field) const;
};

// tables.ini as the program reads it once at start-up: the tables and their fields.
class TableSchema
{
public:
    QList<TableDefinition> tables;

    // The table whose name equals `table` ignoring case; null when there is none.
    const TableDefinition *table(const QString &table) const;
    const FieldDefinition *field(const QString &table, const QString &field) const;
    // The calculated field named exactly "table.field" (letter case counts); null otherwise.
    const FieldDefinition *calculatedField(const QString &qualifiedName) const;
};

} // namespace platform
