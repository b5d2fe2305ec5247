/*
 * Saves a form's values into the button's table. FListControls names the controls,
 * comma-separated; each one that has a DataControl adds its columns and parameters to one
 * SaveRequest. SaveRecord checks required fields first, then builds an INSERT when FGeneralTableId
 * is -1 and an UPDATE otherwise. After running it, SaveRecord stores the new id, tells the
 * controls the record is saved, refreshes lookups through rt.fillDictionaries, and may close the
 * form. Every listed lookup goes through FindControl, so controls are matched by name ignoring
 * case.
 */
#include "actions/SaveRecord.h"

#include "controls/DataControl.h"
#include "controls/ShowControlHint.h"
#include "controls/dbButton.h"
#include "db/SqlDialect.h"
#include "project/AForm.h"
#include "records/Dialect.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

namespace actions
{

using platform::Runtime;

// An empty name never matches; otherwise the first live child whose name matches, ignoring case,
// is returned.
QWidget *FindControl(project::TAForm &form, const QString &name)
{
    for (QWidget *w : platform::LiveChildren<QWidget>(form))
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty())
            return w;
    return nullptr;
}

namespace
{

// Empty parts are skipped and names are trimmed; unknown names are dropped silently. For example,
// "edName, ,cbCity" gives edName and cbCity when both exist.
QList<QWidget *> listedControls(project::TAForm &form, const QString &list)
{
    QList<QWidget *> controls;
    for (const QString &name : list.split(u',', Qt::SkipEmptyParts))
        if (QWidget *w = FindControl(form, name.trimmed()))
            controls << w;
    return controls;
}

// False, after telling the user, when a listed control that must hold a value does not, or
// a control may not be saved at all.
bool requiredFieldsFilled(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    // The first control that fails stops the check, so only one message or hint is shown.
    for (QWidget *w : listedControls(form, button.FListControls)) {
        controls::DataControl *data = controls::DataControlOf(w);
        if (!data)
            continue;
        if (data->refusesSaving()) {
            rt.ui().messageBox(&form,
                               rt.Lang.Component + QStringLiteral(": ") + form.objectName() +
                                   u'.' + w->objectName() + QStringLiteral("\r\r") +
                                   rt.Lang.Not_permitted_to_use_ComboBox_for_saving_record,
                               rt.Lang.Error, platform::MessageIcon::Information);
            return false;
        }
        // An empty value stops the save only when the schema marks that table field as required;
        // the hint appears at the control itself.
        if (data->isEmptyValue() &&
            records::IsRequiredField(rt.schema(), data->requiredTable(), data->requiredField())) {
            controls::ShowControlHint(rt, w, rt.Lang.This_Field_is_required, -1, -1);
            return false;
        }
    }
    return true;
}

} // namespace

SaveStatement BuildSaveStatement(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    SaveStatement st;
    st.insert = button.FGeneralTableId == -1;
    const controls::RecordContext context = controls::RecordContext::of(rt);
    const platform::SqlDialect &d = rt.dialect();
    controls::SaveRequest request;
    request.insert = st.insert;
    for (QWidget *w : listedControls(form, button.FListControls)) {
        controls::DataControl *data = controls::DataControlOf(w);
        if (!data)
            continue;
        // The request accumulates across controls. The first control that sets an error ends the
        // build, and no SQL is produced.
        data->addSaveColumns(context, request);
        if (!request.error.isEmpty()) {
            st.error = request.error;
            st.errorControl = w;
            st.errorAsHint = request.errorAsHint;
            return st;
        }
    }
    st.params = request.params;
    QStringList columns, values, assignments;
    for (const controls::SaveColumn &c : std::as_const(request.columns)) {
        // A bare column is used as given, and any other column is quoted by the dialect.
        const QString column = c.bare ? c.column : d.quoteIdentifier(c.column);
        columns << column;
        values << c.literal;
        assignments << column + u'=' + c.literal;
    }
    const QString table = button.FGeneralTable;
    if (st.insert) {
        // An insert with no columns returns empty SQL, which SaveRecord reports as nothing to add.
        if (columns.isEmpty())
            return st;
        // With parent "clients" and FParentTableId 7, and column id_clients present in the table,
        // id_clients=7 joins the insert unquoted.
        const QString link = QStringLiteral("id_") + button.FParentTable;
        if (button.FParentTableId >= 0 && records::FieldExists(rt.schema(), table, link)) {
            columns << link;
            values << QString::number(button.FParentTableId);
        }
        st.sql = QStringLiteral("INSERT INTO ") + d.quoteIdentifier(table) + QStringLiteral(" (") +
                 columns.join(u',') + QStringLiteral(") VALUES (") + values.join(u',') +
                 QStringLiteral(");");
    } else if (!assignments.isEmpty()) {
        // An update with no assignments leaves the SQL empty; SaveRecord then runs nothing but
        // still announces the save.
        st.sql = QStringLiteral("UPDATE ") + d.quoteIdentifier(table) + QStringLiteral(" SET ") +
                 assignments.join(u',') + QStringLiteral(" WHERE id = ") +
                 QString::number(button.FGeneralTableId);
    }
    return st;
}

namespace
{

// Tells every listed control that its value is in the record now.
void announceSaved(Runtime &rt, controls::TdbButton &button, project::TAForm &form,
                   bool formCloses)
{
    const controls::RecordContext context = controls::RecordContext::of(rt);
    for (QWidget *w : listedControls(form, button.FListControls))
        if (controls::DataControl *data = controls::DataControlOf(w)) {
            data->saved(formCloses);
            data->savedRecord(context, button.FGeneralTable, button.FGeneralTableId);
        }
}

} // namespace

bool SaveRecord(Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    // The required-field check runs only when FCheckNotNull is set, and always before the
    // statement is built.
    if (button.FCheckNotNull && !requiredFieldsFilled(rt, button, form))
        return false;
    const SaveStatement st = BuildSaveStatement(rt, button, form);
    const QString table = button.FGeneralTable;
    if (!st.error.isEmpty()) {
        if (st.errorAsHint && st.errorControl)
            controls::ShowControlHint(rt, st.errorControl, st.error, -1, -1);
        else
            rt.ui().messageBox(&form, st.error, rt.Lang.Error, platform::MessageIcon::Error);
        return false;
    }
    const bool formCloses = button.FDoCloseForm && button.FCloseFormAfterSave;
    if (st.insert) {
        if (st.sql.isEmpty()) {
            rt.ui().messageBox(&form, rt.Lang.No_data_to_add, rt.Lang.Error,
                               platform::MessageIcon::Information);
            return false;
        }
        if (!records::ExecSQL(rt, st.sql, &form, &button, st.params))
            return false;
        // The new row's id, cast to int, replaces -1, so the next save of this form becomes an
        // UPDATE of that row.
        button.FGeneralTableId = int(records::LastInsertId(rt.db()));
        rt.saved.LastSavedId = button.FGeneralTableId;
        rt.saved.LastSavedTable = table;
        announceSaved(rt, button, form, formCloses);
        if (rt.fillDictionaries)
            rt.fillDictionaries(table);
        form.Hint = table;
        // After an insert, the parent link is cleared whenever FDoCloseForm is set, even if the
        // form stays open.
        if (button.FDoCloseForm) {
            button.FParentTable.clear();
            button.FParentTableId = -1;
            if (button.FCloseFormAfterSave) {
                // dbAction is set before close(), so it is already in place when the form closes.
                form.dbAction = QStringLiteral("SaveRecord");
                form.close();
            }
        }
    } else {
        if (!st.sql.isEmpty()) {
            if (!records::ExecSQL(rt, st.sql, &form, &button, st.params))
                return false;
            // An UPDATE that finds no row saved nothing: the record was deleted meanwhile.
            if (rt.db().changedRows() == 0) {
                rt.ui().messageBox(&form,
                                   QStringLiteral("The record was deleted in the meantime, so "
                                                  "the changes could not be saved."),
                                   rt.Lang.Error, platform::MessageIcon::Error);
                return false;
            }
        }
        announceSaved(rt, button, form, formCloses);
        form.Hint = table;
        if (rt.fillDictionaries)
            rt.fillDictionaries(table);
        if (formCloses) {
            form.dbAction = QStringLiteral("SaveRecord");
            form.close();
        }
    }
    // Reset after every successful save, so a caller that cleared it for one save gets the closing
    // behaviour back for the next.
    button.FDoCloseForm = true;
    return true;
}

} // namespace actions
