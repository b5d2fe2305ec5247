/*
 * Helpers shared by data-bound controls. They gather a runtime's database pieces into a
 * RecordContext and find the runtime and SQL dialect that a widget belongs to. They also turn
 * numbers and stored values into SQL text and display text.
 */
#include "controls/DataControl.h"

#include "db/SqlDialect.h"
#include "project/AForm.h"
#include "runtime/LocaleText.h"
#include "runtime/Runtime.h"

#include <QWidget>

namespace controls
{

RecordContext RecordContext::of(platform::Runtime &runtime)
{
    return RecordContext{runtime.schema(), runtime.dialect(), runtime.db(),
                         runtime.paths.DatabaseFile};
}

DataControl *DataControlOf(QWidget *widget)
{
    return dynamic_cast<DataControl *>(widget);
}

platform::Runtime *RuntimeOf(const QWidget *control)
{
    // A runtime attached to the control wins. Otherwise the parent chain is walked up to the first
    // TAForm.
    if (auto *data = dynamic_cast<const DataControl *>(control))
        if (data->attachedRuntime())
            return data->attachedRuntime();
    for (const QWidget *w = control; w; w = w->parentWidget())
        if (auto *form = qobject_cast<const project::TAForm *>(w))
            return &form->runtime();
    return nullptr;
}

const platform::SqlDialect &DialectOf(const QWidget *control)
{
    const platform::Runtime *rt = control ? RuntimeOf(control) : nullptr;
    // A null control, or one belonging to no runtime, falls back to the SQLite dialect.
    return rt ? rt->dialect() : platform::SqlDialect::sqlite();
}

QString SqlNumber(double value)
{
    return platform::GeneralNumberText(value, pascal::FormatSettings::invariant());
}

QString StoredValueText(const platform::ResultSet &row, int column, const QString &declaredType)
{
    // NULL gives the empty text and an integer gives plain digits, with no locale formatting.
    switch (row.valueClass(column)) {
    case platform::ValueClass::Null:
        return QString();
    case platform::ValueClass::Integer:
        return QString::number(row.integer(column));
    default:
        break;
    }
    const QString text = row.text(column);
    // The declared types are compared exactly, with case. For example, "3.5" in a REAL column is
    // read with "." and shown with the user's separator; text that does not parse is returned
    // unchanged.
    const bool number = row.valueClass(column) == platform::ValueClass::Float ||
                        declaredType == u"REAL" || declaredType == u"CURRENCY" ||
                        declaredType == u"INTEGER";
    if (!number)
        return text;
    const auto value = platform::ParseUserNumber(text, pascal::FormatSettings::invariant());
    return value ? platform::GeneralNumberText(*value, pascal::formatSettings()) : text;
}

bool ColumnMatches(const QString &column, const QString &mainTable, const QString &table,
                   const QString &field)
{
    // With main table "Orders" and field "Name", a control bound to "orders" matches column
    // "NAME". A control bound to "Clients" matches only "clients.name".
    return (table.compare(mainTable, Qt::CaseInsensitive) == 0 &&
            column.compare(field, Qt::CaseInsensitive) == 0) ||
           column.compare(table + u'.' + field, Qt::CaseInsensitive) == 0;
}

} // namespace controls
