#pragma once

// The two report buttons: a report over the button's own statement (adbReport) and over the
// query of the form's search controls, with their values as report variables
// (adbReportNoSQL).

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
namespace reports
{
class RuntimeReportServices;
struct DesignerRequest;
} // namespace reports

namespace actions
{

// False when the click stops early (the after-click procedure then does not run).
bool ReportAction(platform::Runtime &runtime, controls::TdbButton &button, project::TAForm &form);
bool ReportNoSqlAction(platform::Runtime &runtime, controls::TdbButton &button,
                       project::TAForm &form);

// The statement with the report's placeholders replaced: "$id" first, then "{name}" of every
// component of the form by its value text (inserted verbatim, as the statement's author
// quoted it).
QString ReportStatement(platform::Runtime &runtime, controls::TdbButton &button,
                        project::TAForm &form);

// The services reports use (SQLExecute, the print hook); the script host sets the hook.
reports::RuntimeReportServices &ReportServicesOf(platform::Runtime &runtime);

// A designer request as every opening of the designer starts it: the project's Report folder
// for opening and saving, and the program's report services.
reports::DesignerRequest ReportDesignerRequest(platform::Runtime &runtime);

} // namespace actions
