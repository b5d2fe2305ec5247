/*
 * Finds a form's controls by name, builds search inputs from them, and reports search values that
 * needed a number. FormOfControl picks the form. FindOnForm looks a control up on that form by
 * name, and both SearchInputsOf and RejectNotANumber depend on that lookup.
 */
#include "controls/SearchInputs.h"

#include "controls/DataControl.h"
#include "project/AForm.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QLineEdit>

namespace controls
{

QWidget *FormOfControl(QWidget *control)
{
    // The window is the fallback when no TAForm lies above. The loop overwrites `form` at each
    // match, so the last match, which is the outermost TAForm, wins.
    QWidget *form = control->window();
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<project::TAForm *>(w))
            form = w;
    return form;
}

QWidget *FindOnForm(QWidget *form, const QString &name)
{
    if (!form || name.isEmpty())
        return nullptr;
    for (QWidget *w : platform::LiveChildren<QWidget>(*form))
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QList<records::SearchInput> SearchInputsOf(platform::Runtime &runtime, QWidget *form,
                                           const QString &listControls)
{
    QList<records::SearchInput> inputs;
    const RecordContext context = RecordContext::of(runtime);
    // Each name is trimmed, so "a, b" finds "a" and "b", and the empty piece in "a,,b" is skipped.
    for (const QString &raw : listControls.split(u',', Qt::SkipEmptyParts)) {
        QWidget *w = FindOnForm(form, raw.trimmed());
        DataControl *data = DataControlOf(w);
        if (!data)
            continue;
        if (auto term = data->searchTerm(context)) {
            // The input takes the name as the form spells it, not as the list does, and
            // RejectNotANumber later finds the control by that name.
            term->name = w->objectName();
            inputs << *term;
        }
    }
    return inputs;
}

void RejectNotANumber(platform::Runtime &runtime, QWidget *form,
                      const QList<records::SearchInput> &rejected)
{
    for (const records::SearchInput &input : rejected) {
        runtime.ui().messageBox(
            form, u'"' + input.text + QStringLiteral("\" ") + runtime.Lang.Not_a_number,
            runtime.Lang.Error, platform::MessageIcon::Information);
        if (auto *edit = qobject_cast<QLineEdit *>(FindOnForm(form, input.name)))
            edit->clear();
    }
}

} // namespace controls
