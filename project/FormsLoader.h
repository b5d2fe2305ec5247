#pragma once

#include <QString>

namespace platform {
class Runtime;
}

namespace project {

class TAForm;

// Builds the project's forms from forms.xml: the first form element describes `mainForm`,
// every further one a new hidden form owned by the application. Sets the start-up flags
// ScriptEnabled and ConnectDialogDisabled. False with `error` set when the file is missing or
// malformed or a name is not a valid, unique identifier.
bool LoadForms(platform::Runtime &runtime, TAForm &mainForm, const QString &path,
               QString *error);

} // namespace project
