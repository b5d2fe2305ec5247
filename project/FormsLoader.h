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

// The factor by which a form's designed pixels are scaled, in the toolkit's device-independent
// pixels. A form that asks to be scaled grows by the screen's density over 96 dots per inch
// (nothing at 96 or less); one that does not keeps its designed size in device pixels, which
// undoes the scaling the toolkit itself applies on high-density screens (`pixelRatio`).
double DensityScaleFactor(bool scaled);
double DensityScaleFactor(bool scaled, double logicalDpi, double pixelRatio);
// Scales the form's client size and every control's position, size and font.
void ScaleForm(TAForm &form, double factor);

} // namespace project
