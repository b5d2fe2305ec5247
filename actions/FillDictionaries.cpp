/*
 * Walks every live form of the runtime and refreshes the components that show a given table.
 * Auto-run grids on visible forms whose general table matches, ignoring case, query again. Combo
 * boxes without a parent combo reload their list when their table matches or when the name passed
 * is empty.
 */
#include "actions/FillDictionaries.h"

#include "controls/dbComboBox.h"
#include "controls/dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "ui/LiveChildren.h"

namespace actions
{

void FillDictionaries(platform::Runtime &runtime, const QString &table)
{
    for (const QPointer<QWidget> &form : runtime.forms) {
        // Destroyed forms leave null pointers in the list.
        if (!form)
            continue;
        for (QWidget *component : platform::LiveChildren<QWidget>(*form)) {
            if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(component)) {
                if (grid->FGeneralTable.compare(table, Qt::CaseInsensitive) == 0 &&
                    grid->FAutoExecute && form->isVisible())
                    grid->runQuery();
            } else if (auto *combo = qobject_cast<controls::TdbComboBox *>(component)) {
                // Boxes linked to a parent follow their parent's choice instead.
                if (combo->FParentCombo.isEmpty() &&
                    (table.isEmpty() ||
                     table.compare(combo->dbGetTableName(), Qt::CaseInsensitive) == 0))
                    combo->dbUpdate();
            }
        }
    }
}

} // namespace actions
