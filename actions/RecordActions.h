#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace platform
{
class Runtime;
}
namespace project
{
class TAForm;
}
namespace controls
{
class TdbButton;
}

namespace actions
{

// Deletes the record chosen in the button's result grid, after asking when the button says
// so; re-runs the grids of that name and refreshes the lookups. False when it stopped.
bool DeleteAction(platform::Runtime &runtime, controls::TdbButton &button, project::TAForm &form);

// Runs the button's statement with its placeholders filled in: into its result grid when it
// names one, else directly. False when the direct statement failed.
bool SqlAction(platform::Runtime &runtime, controls::TdbButton &button, project::TAForm &form);

// Which value texts the placeholders of a statement get: the SQL action's or the report's.
enum class PlaceholderRules { Sql, Report };

// Replaces "{name}" (any letter case) by the value of the form's component of that name and
// "$id" by the button's dbGeneralTableId when that is not -1; the SQL action does the names
// first, the report "$id" first. A text value inside quotes of the statement is escaped; one
// standing bare is written as a number when it is one, else as a quoted text, so that what a
// user types never changes the statement beyond the value.
QString ReplacePlaceholders(platform::Runtime &runtime, const controls::TdbButton &button,
                            QWidget *form, const QString &sql, PlaceholderRules rules);

// On a form other than the main form, saves the open record through the form's save button
// for `table` (any save button when `table` is null) without closing the form, and binds the
// form and `button` to the saved record.
void SaveOpenRecordFirst(platform::Runtime &runtime, controls::TdbButton &button,
                         project::TAForm &form, const QString &table);

// The report query over the button's search controls: saves the open record first (on a
// form other than the main form), builds the statement, stores it in the button's
// dbGetSqlStatement and gives the (control name, shown value) pairs for the report's
// variables.
struct SearchReportQuery {
    QString sql;
    QList<QPair<QString, QString>> values;
};
SearchReportQuery BuildSearchReportQuery(platform::Runtime &runtime, controls::TdbButton &button,
                                         project::TAForm &form);

} // namespace actions
