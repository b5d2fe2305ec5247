#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform
{
class Runtime;
}

namespace records
{

// One choice of a drop-down list of records: what it shows and the record's id.
struct ValueListItem {
    QString text;
    qint64 id = -1;
};

// Replaces `items` with an empty choice (id -1) followed by one choice per record of `table`,
// showing `field` (a calculated field shows its expression's value) formatted for its
// declared `type` in the user's format, ordered by the field when `sorted` is set. A failing
// query is reported over `form` and `control` like any other and leaves the empty choice only.
void FillValueList(platform::Runtime &runtime, const QString &table, const QString &field,
                   QList<ValueListItem> &items, bool sorted, const QString &type,
                   QWidget *form = nullptr, QWidget *control = nullptr);

} // namespace records
