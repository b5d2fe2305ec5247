/*
 * Holds the backend-independent parts of the database interface. Row values become QVariants
 * according to each value's own class, columns are looked up by name, typed parameters are built,
 * and a connection's dialect is mapped to its SQL rules.
 */
#include "db/Database.h"

#include "db/SqlDialect.h"

namespace platform {

QVariant ResultSet::value(int column) const
{
    // Dispatches on the current value's class, not the column's declared class; DateTime values
    // come back as text.
    switch (valueClass(column)) {
    case ValueClass::Null:
        return QVariant();
    case ValueClass::Integer:
        return QVariant(integer(column));
    case ValueClass::Float:
        return QVariant(real(column));
    case ValueClass::Blob:
        return QVariant(blob(column));
    case ValueClass::Text:
    case ValueClass::DateTime:
        return QVariant(text(column));
    }
    return QVariant();
}

int ResultSet::columnIndex(const QString &name) const
{
    // A linear scan in which the first matching name wins.
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

BlobParam BlobParam::of(const QString &name, const QVariant &value)
{
    BlobParam p;
    p.name = name;
    p.isNull = value.isNull();
    p.value = value;
    return p;
}

const SqlDialect &Database::sqlDialect() const
{
    return SqlDialect::of(dialect());
}

} // namespace platform
