#pragma once

#include <QString>

namespace platform {
class Runtime;
}

namespace project {

class ControlFactory;
class TAForm;

// Builds the project's forms from forms.xml: the first form element describes `mainForm`,
// every further one a new hidden form owned by the application; `factory` builds the
// controls. Sets the start-up flags ScriptEnabled and ConnectDialogDisabled. False with
// `error` set when the file is missing or malformed or a name is not a valid, unique
// identifier; nothing is built then.
bool LoadForms(platform::Runtime &runtime, TAForm &mainForm, const QString &path,
               ControlFactory &factory, QString *error);

// The same from the text of a forms.xml file; `path` names it in messages.
bool LoadFormsFromXml(platform::Runtime &runtime, TAForm &mainForm, const QByteArray &xml,
                      const QString &path, ControlFactory &factory, QString *error);

// The factor by which forms that ask for it are scaled: the screen's density over 96 dots
// per inch, where the window system does not scale by itself; 1 otherwise.
double DensityScaleFactor();
// Scales the form's client size and every control's position, size and font.
void ScaleForm(TAForm &form, double factor);

} // namespace project
