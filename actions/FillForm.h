#pragma once

#include <QString>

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

// Loads record `id` of table `table` (with the values of the tables it refers to that the
// form shows) into the form named by the button's dbFormName, binds the form's buttons to
// it and shows the form modally. Returns the table a save on that form changed, or the empty
// text (also when the record could not be read).
QString FillForm(platform::Runtime &runtime, int id, controls::TdbButton &button,
                 const QString &table);

// Binds the buttons of a form to record `id` of `table` without loading anything.
void FillForm2(int id, project::TAForm &form, const QString &table);

// Shows `form` on record `id` of `table`, as a script asks for it.
void ShowRecord(platform::Runtime &runtime, project::TAForm &form, const QString &table, int id);

} // namespace actions
