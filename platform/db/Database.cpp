#include "db/Database.h"

namespace platform {

QVariant ResultSet::value(int column) const
{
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
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace platform
