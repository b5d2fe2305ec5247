#pragma once

#include <QString>
#include <QStringList>

namespace platform
{
class TableSchema;
}

namespace records
{

struct QualifiedName {
    QString table;
    QString field;
};

// The parts before and after the first "."; without a dot the table is empty and the field is
// the whole text.
QualifiedName SplitQualified(const QString &qualifiedName);
// The text after the first ".", or the whole text without a dot.
QString FieldPartOf(const QString &qualifiedName);
// The table a reference field points at: "orders.id_customers2" gives "customers". A name
// without a dot comes back unchanged.
QString TableOfForeignKey(const QString &qualifiedField);

// The tables other than `mainTable` that a comma-separated list of "table.field" items
// names, each once, in alphabetical order; then, walking from the start, every dictionary
// table is exchanged with the last entry, so that lookups tend to be joined last.
QStringList JoinTablesOf(const platform::TableSchema &schema, const QString &mainTable,
                         const QString &fieldList);

} // namespace records
