#pragma once

// The report designer: a window of its own in which templates are made and changed in the
// same template format the engine prints. The program opens it modally from the "Report
// designer" menu, from report buttons that name no template and from scripts.

#include "reports/ReportData.h"
#include "reports/ReportModel.h"
#include "reports/ReportScript.h"

#include <QString>

class QWidget;

namespace platform
{
class Runtime;
}

namespace reports
{

struct DesignerRequest {
    // Where the open and save dialogs start: the project's report folder.
    QString openFolder;
    QString saveFolder;
    // A template to open; empty: a new report with one empty A4 page.
    QString templatePath;
    // The rows of the data set "Report" (may be null): its fields fill the data tree and the
    // preview prints them.
    const ReportData *data = nullptr;
    // Variables the program set on the report; when given they replace the template's.
    QList<ReportVariable> variables;
    ReportServices *services = nullptr;
};

// Opens the designer modally and returns when it is closed: the path of the template saved
// last, or the empty text when nothing was saved. Without a user (unattended runs) no window
// opens; a line on standard error says so.
QString openReportDesigner(platform::Runtime &runtime, const DesignerRequest &request,
                           QWidget *parent = nullptr);

} // namespace reports
