/*
 * Runs a database button's click: a script handler may take the click over, otherwise the button's
 * action type picks between saving a record, opening another form modally or closing the button's
 * own form. Forms are found by name in the runtime's list or by walking up the widget parents.
 * After a completed action the after-click script runs, and a save button's record id is reset
 * unless FDontResetID held it for this one click.
 */
#include "ButtonActions.h"

#include "AForm.h"
#include "SaveRecord.h"
#include "dbButton.h"
#include "dbStringGridEx.h"
#include "runtime/Runtime.h"

#include <QEventLoop>
#include <QPointer>

namespace actions {

using controls::TActionDbType;
using platform::Runtime;

project::TAForm *FindForm(Runtime &runtime, const QString &name)
{
    // Forms already destroyed leave null entries in the list and are skipped; the name must match
    // exactly.
    for (const QPointer<QWidget> &form : runtime.forms)
        if (form && form->objectName() == name)
            return qobject_cast<project::TAForm *>(form.data());
    return nullptr;
}

project::TAForm *FormOf(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *form = qobject_cast<project::TAForm *>(w))
            return form;
    return nullptr;
}

namespace {

// Shows a form modally: the click goes on only when the form is closed again.
void showModal(project::TAForm &form, project::TAForm *opener)
{
    form.CalledForm = opener;
    form.setWindowModality(Qt::ApplicationModal);
    // A local event loop blocks the caller until the form is closed or destroyed; if showing
    // leaves the form hidden, the loop is never entered.
    QEventLoop loop;
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    const QMetaObject::Connection closed =
        QObject::connect(&form, &project::TAForm::closed, &loop, &QEventLoop::quit);
    form.showAsDesigned();
    if (form.isVisible())
        loop.exec();
    QObject::disconnect(closed);
}

bool showForm(Runtime &rt, controls::TdbButton &button, project::TAForm *own)
{
    project::TAForm *target = FindForm(rt, button.FFormName);
    // A form that is not found still counts as completed, so the after-click script runs.
    if (!target)
        return true;
    // Before showing, grids marked FAutoExecute load their rows and save buttons get id -1, so
    // that their next save inserts a new record.
    for (QObject *c : target->findChildren<QObject *>()) {
        if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(c)) {
            if (grid->FAutoExecute)
                grid->dbExecute();
        } else if (auto *save = qobject_cast<controls::TdbButton *>(c)) {
            if (save->FActionType == TActionDbType::adbSaveRecord)
                save->FGeneralTableId = -1;
        }
    }
    target->dbAction = QStringLiteral("ShowForm");
    showModal(*target, own);
    return true;
}

} // namespace

bool OnButtonClick(Runtime &rt, controls::TdbButton &button)
{
    // A script click handler that reports the click as handled ends it with no built-in action and
    // no after-click script.
    if (!button.FOnClick.isEmpty() && rt.script().onButtonClick(&button))
        return false;
    if (button.FActionType == TActionDbType::adbNone)
        return false;
    project::TAForm *form = FormOf(&button);
    if (!form)
        return false;

    bool completed = true;
    switch (button.FActionType) {
    case TActionDbType::adbSaveRecord:
        completed = SaveRecord(rt, button, *form);
        break;
    case TActionDbType::adbShowForm:
        completed = showForm(rt, button, form);
        break;
    case TActionDbType::adbCloseForm:
        form->dbAction = QStringLiteral("CloseForm");
        form->close();
        break;
    default:
        // The search, record, delete, report, SQL and export actions join here.
        break;
    }
    if (!completed)
        return false;
    if (!button.FOnAfterClick.isEmpty())
        rt.script().onButtonAfterClick(&button);
    if (button.FActionType == TActionDbType::adbSaveRecord) {
        if (!button.FDontResetID)
            button.FGeneralTableId = -1;
        button.FDontResetID = false;
    }
    return true;
}

} // namespace actions
