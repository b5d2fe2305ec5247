/*
 * Opens the report designer as an application-modal dialog for one request. Returns the path saved
 * last, or an empty string when nothing was saved or the run is unattended.
 */
#include "reports/designer/ReportDesigner.h"

#include "reports/designer/DesignerWindow.h"

#include "runtime/Runtime.h"

#include <cstdio>

namespace reports
{

QString openReportDesigner(platform::Runtime &runtime, const DesignerRequest &request,
                           QWidget *parent)
{
    if (runtime.flags.Unattended) {
        // A modal window nobody can close would hang the run.
        fprintf(stderr, "Report designer: not opened, no user is there to design\n");
        return QString();
    }
    designer::DesignerWindow window(runtime.ui(), parent);
    window.setFolders(request.openFolder, request.saveFolder);
    // The template is opened before the request's variables are set, so those variables apply to
    // the opened template.
    if (!request.templatePath.isEmpty())
        window.openFile(request.templatePath);
    if (!request.variables.isEmpty())
        window.document().setVariables(request.variables);
    window.setData(request.data);
    window.setServices(request.services);
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
    return window.savedPath();
}

} // namespace reports
