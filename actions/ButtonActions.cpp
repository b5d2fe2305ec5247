/*
 * Dispatches a database button's click to the action its type selects, and supplies the form
 * lookup and modal-show helpers that the other actions share. OnButtonClick runs the click script
 * first and finds the button's form by walking up its parents. It then calls one action function;
 * a false result skips the after-click script. The show, show-record and new-record actions
 * prepare the target form's buttons and grids and open it through ShowModal. On return they
 * refresh the grids of the opening form whose table the closed form recorded in its Hint.
 * newRecord can re-enter OnButtonClick on its own form's save button before it opens the target.
 */
#include "actions/ButtonActions.h"

#include "project/AForm.h"
#include "records/Dialect.h"
#include "actions/FillForm.h"
#include "actions/GridToSpreadsheet.h"
#include "actions/RecordActions.h"
#include "actions/ReportActions.h"
#include "actions/SaveRecord.h"
#include "controls/DataControl.h"
#include "controls/dbButton.h"
#include "controls/dbComboBox.h"
#include "controls/dbStringGridEx.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QEventLoop>
#include <QPointer>

namespace actions
{

using controls::TActionDbType;
using platform::Runtime;

// Walks runtime.forms in stored order and skips entries whose widget is gone, since a destroyed
// form leaves a null QPointer. The first entry whose object name matches decides the result.
project::TAForm *FindForm(Runtime &runtime, const QString &name)
{
    for (const QPointer<QWidget> &form : runtime.forms)
        if (form && form->objectName() == name)
            return qobject_cast<project::TAForm *>(form.data());
    return nullptr;
}

// Starts at the control itself and climbs parentWidget, so a control nested in panels or frames
// still finds its form, and a TAForm passed in returns itself.
project::TAForm *FormOf(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *form = qobject_cast<project::TAForm *>(w))
            return form;
    return nullptr;
}

void ShowModal(project::TAForm &form, project::TAForm *opener)
{
    // A form that is already open is brought to the front: a second modal loop on it would
    // return only after the first.
    if (form.isVisible()) {
        form.raise();
        form.activateWindow();
        return;
    }
    // The opener is recorded before showing, so the form knows who opened it while it runs.
    form.CalledForm = opener;
    form.setWindowModality(Qt::ApplicationModal);
    // The local event loop blocks this call until the form emits closed or is destroyed; either
    // signal quits it.
    QEventLoop loop;
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    const QMetaObject::Connection closed =
        QObject::connect(&form, &project::TAForm::closed, &loop, &QEventLoop::quit);
    form.showAsDesigned();
    // If showAsDesigned leaves the form hidden, no close would arrive to quit the loop, so the
    // loop only runs for a visible form.
    if (form.isVisible())
        loop.exec();
    QObject::disconnect(closed);
}

namespace
{

// A missing target form is not a failure: the click counts as completed and the after-click script
// still runs.
bool showForm(Runtime &rt, controls::TdbButton &button, project::TAForm *own)
{
    project::TAForm *target = FindForm(rt, button.FFormName);
    if (!target)
        return true;
    // Before the form is shown, its auto-run grids query again, and its save buttons drop their
    // record id (-1, the "no record" value used throughout), so the form starts unbound.
    for (QObject *c : platform::LiveChildren<QObject>(*target)) {
        if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(c)) {
            if (grid->FAutoExecute)
                grid->runQuery();
        } else if (auto *save = qobject_cast<controls::TdbButton *>(c)) {
            if (save->FActionType == TActionDbType::adbSaveRecord)
                save->FGeneralTableId = -1;
        }
    }
    // dbAction tells the shown form which action opened it; it is set just before the modal show.
    target->dbAction = QStringLiteral("ShowForm");
    ShowModal(*target, own);
    return true;
}

// Refreshes the grids of the button's form that show the table a closed form changed.
void refreshGrids(project::TAForm &own, const QString &changed, controls::TdbButton *parentFrom)
{
    // An empty name means the closed form reported no changed table, so nothing is queried.
    if (changed.isEmpty())
        return;
    for (controls::TdbStringGridEx *grid : platform::LiveChildren<controls::TdbStringGridEx>(own)) {
        if (grid->FGeneralTable != changed)
            continue;
        // Grids that do not auto-run take the parent table and id from parentFrom before they
        // query again; with a null parentFrom they keep their own link.
        if (!grid->FAutoExecute && parentFrom) {
            grid->FParentTable = parentFrom->FParentTable;
            grid->FParentTableId = parentFrom->FParentTableId;
        }
        grid->runQuery();
    }
}

// The control named by FResultControl supplies the record: a grid or a combo box, whose itemID of
// -1 means nothing is selected and stops the click with a message. Any other control, or none,
// completes without doing anything.
bool showRecord(Runtime &rt, controls::TdbButton &button, project::TAForm &own)
{
    QWidget *source = FindControl(own, button.FResultControl);
    if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(source)) {
        const int id = grid->itemID();
        if (id == -1) {
            rt.ui().messageBox(&own, rt.Lang.Entry_to_edit_is_no_selected, rt.Lang.Error,
                               platform::MessageIcon::Information);
            return false;
        }
        // The selected record becomes the button's general and parent table and id before
        // FillForm. FillForm passes the parent link on to the new-record buttons of the opened
        // form.
        button.FGeneralTable = grid->FGeneralTable;
        button.FParentTable = grid->FGeneralTable;
        button.FParentTableId = id;
        // For a grid, only grids of this form that show the changed table query again.
        refreshGrids(own, FillForm(rt, id, button, grid->FGeneralTable), nullptr);
        return true;
    }
    if (auto *combo = qobject_cast<controls::TdbComboBox *>(source)) {
        const int id = combo->itemID();
        if (id == -1) {
            rt.ui().messageBox(FormOf(combo), rt.Lang.Entry_to_edit_is_no_selected, rt.Lang.Error,
                               platform::MessageIcon::Information);
            return false;
        }
        const QString table = combo->dbGetTableName();
        button.FGeneralTable = table;
        button.FParentTable = table;
        button.FParentTableId = id;
        const QString changed = FillForm(rt, id, button, table);
        if (changed.isEmpty())
            return true;
        // For a combo box, the runtime's dictionary refresh reloads the lists of the changed table
        // across forms. The id is then set again so the box still shows the record it opened.
        if (rt.fillDictionaries)
            rt.fillDictionaries(changed);
        combo->setItemID(id);
    }
    return true;
}

// The save-first step runs only off the main form, for a button without a parent table that opens
// a different form.
bool newRecord(Runtime &rt, controls::TdbButton &button, project::TAForm &own)
{
    // The record of this form is saved first, so that the new one can refer to it.
    if (&own != rt.mainForm() && button.FParentTable.isEmpty() &&
        button.FFormName != own.objectName()) {
        controls::TdbButton *save = nullptr;
        // The first save button of this form is used; a later one is ignored.
        for (controls::TdbButton *b : platform::LiveChildren<controls::TdbButton>(own))
            if (!save && b->FActionType == TActionDbType::adbSaveRecord)
                save = b;
        // Only a save button not yet bound to a record (-1) is run; an already saved record is
        // reused as it is.
        if (save && save->FGeneralTableId == -1) {
            // FDoCloseForm false keeps this form open after the save.
            save->FDoCloseForm = false;
            // The insert id and table from before the save are kept, and LastSavedId is set to -1,
            // so that -1 after the click means nothing was saved.
            const qint64 previousId = records::LastInsertId(rt.db());
            const QString previousTable = rt.saved.LastSavedTable;
            rt.saved.LastSavedId = -1;
            OnButtonClick(rt, *save);
            // The form stays open for the new record; whether the save went through, failed
            // or was cancelled, the button closes its form again next time.
            save->FDoCloseForm = true;
            if (rt.saved.LastSavedId == -1)
                return false;
            // An unchanged insert id for the same table, or with no saved table reported, means no
            // new row was written, and the click stops.
            if (rt.saved.LastSavedId == previousId &&
                (save->FGeneralTable == previousTable || rt.saved.LastSavedTable.isEmpty()))
                return false;
            FillForm2(int(rt.saved.LastSavedId), own, save->FGeneralTable);
        }
    }
    project::TAForm *target = FindForm(rt, button.FFormName);
    if (target) {
        const controls::RecordContext context = controls::RecordContext::of(rt);
        QString firstSaveTable;
        for (controls::TdbButton *b : platform::LiveChildren<controls::TdbButton>(*target))
            if (firstSaveTable.isEmpty() && b->FActionType == TActionDbType::adbSaveRecord)
                firstSaveTable = b->FGeneralTable;
        // Resets the target for a blank record: new-record buttons lose their parent, report
        // buttons and save buttons lose their id, save buttons take this button's parent link, and
        // data controls clear through resetForNewRecord.
        for (QObject *c : platform::LiveChildren<QObject>(*target)) {
            if (auto *b = qobject_cast<controls::TdbButton *>(c)) {
                switch (b->FActionType) {
                case TActionDbType::adbNewRecord:
                    b->FParentTable.clear();
                    break;
                case TActionDbType::adbReport:
                case TActionDbType::adbReportNoSQL:
                    b->FGeneralTableId = -1;
                    break;
                case TActionDbType::adbSaveRecord:
                    b->FGeneralTableId = -1;
                    b->FParentTable = button.FParentTable;
                    b->FParentTableId = button.FParentTableId;
                    break;
                default:
                    break;
                }
            } else if (auto *data = controls::DataControlOf(qobject_cast<QWidget *>(c))) {
                data->resetForNewRecord(context);
            }
        }
        // Hint is cleared so that, after the form closes, it holds only the table changed during
        // this visit.
        target->Hint.clear();
        target->dbAction = QStringLiteral("NewRecord");
        target->CalledForm = &own;
        // An already visible target is not shown a second time; the grids are then refreshed at
        // once from whatever Hint holds.
        if (!target->isVisible())
            ShowModal(*target, &own);
        refreshGrids(own, target->Hint, &button);
    }
    return true;
}

// The search hands the button's settings to its result grid, which runs its own query.
bool search(controls::TdbButton &button, project::TAForm &own)
{
    // Without a grid under FResultControl the click completes silently.
    auto *grid = qobject_cast<controls::TdbStringGridEx *>(FindControl(own, button.FResultControl));
    if (!grid)
        return true;
    // The parent link is cleared so the search is not limited to one parent record.
    grid->FParentTable.clear();
    grid->FParentTableId = -1;
    grid->FGeneralTable = button.FGeneralTable;
    grid->FListFields = button.FListFields;
    grid->FListFieldsNames = button.FListFieldsNames;
    grid->FListFooters = button.FListFooters;
    grid->FListControls = button.FListControls;
    grid->FSortField = button.FSortField;
    grid->FSortAsc = button.FSortAsc;
    grid->FCustomOrderBy = button.FCustomOrderBy;
    grid->dbExecute();
    return true;
}

} // namespace

// A click script that reports the click as handled ends it here: no action and no after-click
// script run, and the result is false.
bool OnButtonClick(Runtime &rt, controls::TdbButton &button)
{
    if (!button.FOnClick.isEmpty() && rt.script().onButtonClick(&button))
        return false;
    if (button.FActionType == TActionDbType::adbNone)
        return false;
    project::TAForm *form = FormOf(&button);
    if (!form)
        return false;

    // Close-form and types without an action leave completed true, so their after-click script
    // still runs.
    bool completed = true;
    switch (button.FActionType) {
    case TActionDbType::adbSaveRecord:
        completed = SaveRecord(rt, button, *form);
        break;
    case TActionDbType::adbShowForm:
        completed = showForm(rt, button, form);
        break;
    case TActionDbType::adbSearch:
        completed = search(button, *form);
        break;
    case TActionDbType::adbShowRecord:
        completed = showRecord(rt, button, *form);
        break;
    case TActionDbType::adbNewRecord:
        completed = newRecord(rt, button, *form);
        break;
    case TActionDbType::adbCloseForm:
        // dbAction is set before close so that handlers reacting to the close can see why the form
        // closed.
        form->dbAction = QStringLiteral("CloseForm");
        form->close();
        break;
    case TActionDbType::adbReport:
        completed = ReportAction(rt, button, *form);
        break;
    case TActionDbType::adbReportNoSQL:
        completed = ReportNoSqlAction(rt, button, *form);
        break;
    case TActionDbType::adbDelete:
        completed = DeleteAction(rt, button, *form);
        break;
    case TActionDbType::adbSQL:
        completed = SqlAction(rt, button, *form);
        break;
    case TActionDbType::adbGridToExcel:
        completed = GridToSpreadsheetAction(rt, button, *form);
        break;
    default:
        break;
    }
    if (!completed)
        return false;
    if (!button.FOnAfterClick.isEmpty())
        rt.script().onButtonAfterClick(&button);
    // After a save the button's record id goes back to -1 unless FDontResetID asked to keep it.
    // The flag lasts for one click and is cleared in both cases, which lets SaveOpenRecordFirst
    // read the saved id right after the click.
    if (button.FActionType == TActionDbType::adbSaveRecord) {
        if (!button.FDontResetID)
            button.FGeneralTableId = -1;
        button.FDontResetID = false;
    }
    return true;
}

} // namespace actions
