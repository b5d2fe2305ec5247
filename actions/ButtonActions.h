#pragma once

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

// Runs what a click on the button does: its action, between the script procedures named
// by dbOnClick and dbOnAfterClick. False when the click stopped early.
bool OnButtonClick(platform::Runtime &runtime, controls::TdbButton &button);

// The application's form of that exact name, in screen order; null when there is none.
project::TAForm *FindForm(platform::Runtime &runtime, const QString &name);

// Shows a form modally, opened by `opener`: returns when the form is closed again.
void ShowModal(project::TAForm &form, project::TAForm *opener);

// The form that owns a control.
project::TAForm *FormOf(QWidget *control);

} // namespace actions
