#pragma once

#include "db/Database.h"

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

// The statement that saving the button's form would run, with its parameters; empty when
// nothing is to be written. Counter controls take their next value on the way.
struct SaveStatement {
    QString sql;
    platform::BlobParams params;
    bool insert = true;
    // A control that cannot be saved, and why.
    QString error;
    QWidget *errorControl = nullptr;
    bool errorAsHint = false;
};
SaveStatement BuildSaveStatement(platform::Runtime &runtime, controls::TdbButton &button,
                                 project::TAForm &form);

// Saves the values of the form's listed controls into the button's table: an INSERT for a
// new record, an UPDATE otherwise. False when the action stopped (a required field is
// empty, nothing to add, the record is gone, or the statement failed; each is reported to
// the user).
bool SaveRecord(platform::Runtime &runtime, controls::TdbButton &button, project::TAForm &form);

// The form's control of that name, ignoring case; null when there is none.
QWidget *FindControl(project::TAForm &form, const QString &name);

} // namespace actions
