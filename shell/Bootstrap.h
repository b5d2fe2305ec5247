#pragma once

#include <QString>

namespace platform {
class Runtime;
}

namespace shell {

class TfrmMainOrvane;

enum class BootstrapResult {
    Completed, // connection open (or left to the script), schema in place
    EndStartup, // start-up ends here; the main window is still shown
    Fatal,      // the database cannot be used at all; the program ends
};

// Opens the database of the project's dialect, runs the user script at its fixed point and
// creates the schema where it may be missing. `statementFailed` tells whether a schema
// statement failed; `error` holds the reason of a fatal end.
BootstrapResult DatabaseBootstrap(platform::Runtime &runtime, TfrmMainOrvane &mainForm,
                                  bool &statementFailed, QString &error);


} // namespace shell
