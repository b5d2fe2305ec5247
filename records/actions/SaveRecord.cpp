/*
 * Saves the values of a form's controls through a database button, whose comma-separated
 * FListControls names the controls, found by name ignoring case. SaveRecord first optionally
 * checks required fields, then BuildSaveStatement turns each control's save literal into an INSERT
 * when the button's FGeneralTableId is -1, or an UPDATE of that id otherwise. After an insert the
 * new id is stored on the button and in the runtime, dictionaries are refreshed and the form may
 * close.
 */
#include "SaveRecord.h"

#include "AForm.h"
#include "Dialect.h"
#include "Names.h"
#include "Runners.h"
#include "ShowControlHint.h"
#include "TableDefinitions.h"
#include "ValueOps.h"
#include "dbButton.h"
#include "dbCheckBox.h"
#include "dbComboBox.h"
#include "dbDateTimePicker.h"
#include "dbEdit.h"
#include "dbEditCount.h"
#include "dbMemo.h"
#include "dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

namespace actions
{

using platform::Runtime;

QWidget *FindControl(project::TAForm &form, const QString &name)
{
    for (QWidget *w : form.findChildren<QWidget *>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty())
            return w;
    return nullptr;
}

namespace
{

QList<QWidget *> listedControls(project::TAForm &form, const QString &list)
{
    QList<QWidget *> controls;
    for (const QString &name : list.split(u',', Qt::SkipEmptyParts))
        if (QWidget *w = FindControl(form, name.trimmed()))
            controls << w;
    return controls;
}

// The first listed control that must hold a value and does not; null when all are fine.
// A multi-select lookup box stops the action with its own message.
bool requiredFieldsFilled(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    using namespace controls;
    for (QWidget *w : listedControls(form, button.FListControls)) {
        bool missing = false;
        if (auto *edit = qobject_cast<TdbEdit *>(w)) {
            // Each kind has its own empty state: an empty edit or memo, a grayed check box, a
            // lookup box or grid with no chosen record (itemID below 0), an unticked picker; it
            // counts as missing only when the field is declared NOT NULL.
            missing = edit->isEmpty() && records::IsRequiredField(rt, edit->FTable, edit->FField);
        } else if (auto *memo = qobject_cast<TdbMemo *>(w)) {
            missing = memo->toPlainText().isEmpty() &&
                      records::IsRequiredField(rt, memo->FTable, memo->FField);
        } else if (auto *box = qobject_cast<TdbCheckBox *>(w)) {
            missing = box->checkState() == Qt::PartiallyChecked &&
                      records::IsRequiredField(rt, box->FTable, box->FField);
        } else if (auto *combo = qobject_cast<TdbComboBox *>(w)) {
            if (combo->FMultiSelect) {
                // Multi-select boxes cannot be saved at all, so this stops the save whether or not
                // the box holds a value.
                rt.ui().messageBox(&form,
                                   rt.Lang.Component + QStringLiteral(": ") + form.objectName() +
                                       u'.' + combo->objectName() + QStringLiteral("\r\r") +
                                       rt.Lang.Not_permitted_to_use_ComboBox_for_saving_record,
                                   rt.Lang.Error, platform::MessageIcon::Information);
                return false;
            }
            // FForeignKey reads "table.field" and the table is the part before the first dot;
            // without a dot the box is never missing.
            const qsizetype dot = combo->FForeignKey.indexOf(u'.');
            missing = combo->itemID() < 0 && dot >= 0 &&
                      records::IsRequiredField(rt, combo->FForeignKey.left(dot),
                                               combo->dbForeignKeyShort());
        } else if (auto *grid = qobject_cast<TdbStringGridEx *>(w)) {
            const qsizetype dot = grid->FGeneralTable.indexOf(u'.');
            missing = grid->itemID() < 0 && dot >= 0 &&
                      records::IsRequiredField(rt, grid->FGeneralTable.left(dot),
                                               grid->FGeneralTable.mid(dot + 1));
        } else if (auto *picker = qobject_cast<TdbDateTimePicker *>(w)) {
            missing = !picker->isChecked() &&
                      records::IsRequiredField(rt, picker->FTable, picker->FField);
        }
        if (missing) {
            // Only the first missing control gets the hint, and the save stops there.
            controls::ShowControlHint(rt, w, rt.Lang.This_Field_is_required, -1, -1);
            return false;
        }
    }
    return true;
}

// Columns that are written bare rather than in identifier quotes: the counter always, and
// the reference columns of lookup boxes and grids in an UPDATE.
bool bareColumn(QWidget *w, bool insert)
{
    if (qobject_cast<controls::TdbEditCount *>(w))
        return true;
    return !insert && (qobject_cast<controls::TdbComboBox *>(w) ||
                       qobject_cast<controls::TdbStringGridEx *>(w));
}

} // namespace

SaveStatement BuildSaveStatement(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    SaveStatement st;
    // -1 marks a record not yet saved; any other id is the row to update.
    st.insert = button.FGeneralTableId == -1;
    const QChar q = rt.QuoteChar;
    QString columns, values, assignments;
    for (QWidget *w : listedControls(form, button.FListControls)) {
        // In an UPDATE the counter keeps its value.
        if (!st.insert)
            if (auto *counter = qobject_cast<controls::TdbEditCount *>(w)) {
                // A counter without a table is left out; an empty counter text writes NULL.
                if (!counter->FTable.isEmpty())
                    assignments +=
                        QStringLiteral("record_count=") +
                        (counter->text().isEmpty() ? QStringLiteral("NULL") : counter->text()) +
                        u',';
                continue;
            }
        const auto value = controls::SaveLiteral(rt, w);
        // Controls that yield no save literal add no column.
        if (!value)
            continue;
        const QString column = bareColumn(w, st.insert) ? value->column : q + value->column + q;
        if (st.insert) {
            columns += column + u',';
            values += value->literal + u',';
        } else {
            assignments += column + u'=' + value->literal + u',';
        }
    }
    const QString table = button.FGeneralTable;
    if (st.insert) {
        // An insert with no columns leaves sql empty, which SaveRecord reports as no data to add.
        if (columns.isEmpty() || values.isEmpty())
            return st;
        const QString link = QStringLiteral("id_") + button.FParentTable;
        // Links the new row to its parent when one is set and the table has the column: parent
        // "orders" with id 7 adds column id_orders with value 7.
        if (button.FParentTableId >= 0 && records::FieldExists(rt, table, link)) {
            columns += link + u',';
            values += QString::number(button.FParentTableId) + u',';
        }
        columns.chop(1);
        values.chop(1);
        st.sql = QStringLiteral("INSERT INTO ") + q + table + q + QStringLiteral(" (") + columns +
                 QStringLiteral(") VALUES (") + values + QStringLiteral(");");
    } else if (!assignments.isEmpty()) {
        assignments.chop(1);
        st.sql = QStringLiteral("UPDATE ") + q + table + q + QStringLiteral(" SET ") + assignments +
                 QStringLiteral(" WHERE id = ") + QString::number(button.FGeneralTableId);
    }
    return st;
}

bool SaveRecord(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    if (button.FCheckNotNull && !requiredFieldsFilled(rt, button, form))
        return false;
    const SaveStatement st = BuildSaveStatement(rt, button, form);
    const QString table = button.FGeneralTable;
    if (st.insert) {
        if (st.sql.isEmpty()) {
            rt.ui().messageBox(&form, rt.Lang.No_data_to_add, rt.Lang.Error,
                               platform::MessageIcon::Information);
            return false;
        }
        if (!records::ExecSQL(rt, st.sql, &form, &button, st.params, st.params))
            return false;
        // The new id is kept on the button and in the runtime's LastSavedId and LastSavedTable;
        // OnButtonClick afterwards resets the button's id unless FDontResetID is set.
        button.FGeneralTableId = int(records::LastInsertId(rt));
        rt.LastSavedId = button.FGeneralTableId;
        rt.LastSavedTable = table;
        if (rt.fillDictionaries)
            rt.fillDictionaries(table);
        form.Hint = table;
        if (button.FDoCloseForm) {
            // With FDoCloseForm set the parent link is dropped, so a later insert from this button
            // adds no id_ column until a new parent is set.
            button.FParentTable.clear();
            button.FParentTableId = -1;
            if (button.FCloseFormAfterSave) {
                form.dbAction = QStringLiteral("SaveRecord");
                form.close();
            }
        }
    } else {
        // An UPDATE with nothing to assign runs no SQL but still refreshes dictionaries and may
        // close the form.
        if (!st.sql.isEmpty() &&
            !records::ExecSQL(rt, st.sql, &form, &button, st.params, st.params))
            return false;
        form.Hint = table;
        if (rt.fillDictionaries)
            rt.fillDictionaries(table);
        if (button.FDoCloseForm && button.FCloseFormAfterSave) {
            form.dbAction = QStringLiteral("SaveRecord");
            form.close();
        }
    }
    // FDoCloseForm is restored to true after each successful save, so clearing it affects one save
    // only.
    button.FDoCloseForm = true;
    return true;
}

} // namespace actions
