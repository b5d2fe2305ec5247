/*
 * Runs the two report buttons, ReportAction over the button's own statement and ReportNoSqlAction
 * over the search-control query. Both take the same path: capture the print options, save the open
 * record, build the statement, and read its rows into a ReportData named "Report". Then produce
 * either fills the template from the project's Report folder or opens the designer. After output,
 * produce writes the printer and copies back into rt.reports, so the next report starts from them.
 * ReportServicesOf keeps one services object per runtime, created on first use.
 */
#include "actions/ReportActions.h"

#include "actions/ButtonActions.h"
#include "actions/FillForm.h"
#include "actions/RecordActions.h"
#include "controls/SearchInputs.h"
#include "controls/dbButton.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "records/Runners.h"
#include "reports/ReportFunctions.h"
#include "reports/ReportOutput.h"
#include "reports/designer/ReportDesigner.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QFileInfo>

#include <map>

namespace actions
{

using controls::TActionDbType;

namespace
{

// A field is set only when the runtime holds a value other than the default. For example, printer
// "Default" with copies 1 leaves both fields as a default-constructed PrintOptions has them.
reports::PrintOptions capturePrintOptions(const platform::Runtime &rt)
{
    reports::PrintOptions captured;
    if (!rt.reports.Printer.isEmpty() && rt.reports.Printer != QLatin1String("Default"))
        captured.printer = rt.reports.Printer;
    if (rt.reports.Copies != 1)
        captured.copies = rt.reports.Copies;
    return captured;
}

// Reads the query's rows into the report's data set "Report".
bool openData(platform::Runtime &rt, const QString &sql, project::TAForm &form,
              controls::TdbButton &button, reports::ReportData &data)
{
    // A null result ends the action here, with no message from this function.
    auto result = records::OpenResultSet(rt, sql, &form, &button);
    if (!result)
        return false;
    QString error;
    // A result set that cannot become report data is reported together with the statement that
    // produced it.
    if (!reports::ReportData::fromResultSet(*result, data, &error)) {
        records::ReportSqlError(rt, sql, error, &form, &button);
        return false;
    }
    data.name = QStringLiteral("Report");
    return true;
}

// Produces the report from the button's template, or opens the designer when the button names
// none; a missing template is reported and does not stop the click.
bool produce(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form,
             reports::ReportData *data, const QList<reports::ReportVariable> &variables,
             const reports::PrintOptions &captured)
{
    // Cleared first, so every return below, designer and missing template included, leaves no file
    // name from an earlier report.
    rt.reports.LastOutputFile.clear();
    if (button.FReportFile.isEmpty()) {
        // Without a user the designer is skipped, and returning true still lets the after-click
        // procedure run.
        if (rt.flags.Unattended) {
            rt.ui().messageBox(&form,
                               QStringLiteral("The report designer does not open without a "
                                              "user, and the button %1 names no report "
                                              "template (dbReportFile).")
                                   .arg(button.objectName()),
                               rt.Lang.Info, platform::MessageIcon::Information);
            return true;
        }
        // Without a template the designer opens on a new report over the same data.
        reports::DesignerRequest request = ReportDesignerRequest(rt);
        request.data = data;
        request.variables = variables;
        reports::openReportDesigner(rt, request, &form);
        return true;
    }
    // Backslashes become slashes, so a template named "sub\inv" resolves to ProjectFolder +
    // "Report/sub/inv".
    QString relative = button.FReportFile;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = rt.paths.ProjectFolder + QStringLiteral("Report/") + relative;
    if (!QFileInfo(path).isFile()) {
        rt.ui().messageBox(&form, rt.Lang.Report_file_not_found + QStringLiteral(":\r") + path,
                           rt.Lang.Error, platform::MessageIcon::Information);
        return true;
    }
    reports::ReportRequest request;
    request.templatePath = path;
    request.data = data;
    request.variables = variables;
    request.openIn = reports::OpenIn(int(button.FReportOpenIn));
    request.captured = captured;
    reports::ReportOutput output(rt, &ReportServicesOf(rt), &form);
    // The options start from the runtime's printer and copies, and whatever produce leaves in them
    // becomes the runtime's values for the next report.
    reports::PrintOptions options{rt.reports.Printer, rt.reports.Copies};
    output.produce(request, options);
    rt.reports.Printer = options.printer;
    rt.reports.Copies = options.copies;
    rt.reports.LastOutputFile = output.writtenFile();
    return true;
}

} // namespace

// The static map is keyed by the runtime's address and never shrinks; each entry is built on the
// first call for that runtime.
reports::RuntimeReportServices &ReportServicesOf(platform::Runtime &rt)
{
    // One per runtime: tests create several runtimes one after the other.
    static std::map<platform::Runtime *, std::unique_ptr<reports::RuntimeReportServices>> all;
    auto &s = all[&rt];
    if (!s)
        s = std::make_unique<reports::RuntimeReportServices>(rt);
    return *s;
}

reports::DesignerRequest ReportDesignerRequest(platform::Runtime &rt)
{
    reports::DesignerRequest request;
    // Both folders are the same path, written here without the trailing slash that produce uses.
    request.openFolder = request.saveFolder = rt.paths.ProjectFolder + QStringLiteral("Report");
    request.services = &ReportServicesOf(rt);
    return request;
}

QString ReportStatement(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    return ReplacePlaceholders(rt, button, &form, button.FSQL, PlaceholderRules::Report);
}

bool ReportAction(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    const reports::PrintOptions captured = capturePrintOptions(rt);
    SaveOpenRecordFirst(rt, button, form, QString());
    // A named result grid must have a selected row; its itemID becomes FGeneralTableId, which
    // ReportStatement puts in place of "$id".
    if (!button.FResultControl.isEmpty()) {
        auto *grid = qobject_cast<controls::TdbStringGridEx *>(
            controls::FindOnForm(&form, button.FResultControl));
        // A missing control, or one that is not a record grid, stops the action without a message.
        if (!grid)
            return false;
        if (grid->rowCount() == 0) {
            rt.ui().messageBox(&form, rt.Lang.Please_select_record_in_grid, rt.Lang.Info,
                               platform::MessageIcon::Information);
            return false;
        }
        if (grid->itemID() == -1) {
            rt.ui().messageBox(&form, rt.Lang.Please_select_record_in_grid, rt.Lang.Error,
                               platform::MessageIcon::Information);
            return false;
        }
        button.FGeneralTableId = grid->itemID();
    }
    const QString sql = ReportStatement(rt, button, form);
    reports::ReportData data;
    reports::ReportData *bound = nullptr;
    // A blank or whitespace-only statement opens no data, and produce then gets a null data
    // pointer.
    if (!sql.trimmed().isEmpty()) {
        if (!openData(rt, sql, form, button, data))
            return false;
        bound = &data;
    }
    return produce(rt, button, form, bound, {}, captured);
}

bool ReportNoSqlAction(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    const reports::PrintOptions captured = capturePrintOptions(rt);
    const SearchReportQuery query = BuildSearchReportQuery(rt, button, form);
    reports::ReportData data;
    // Unlike ReportAction, the query is always opened, even when it is empty.
    if (!openData(rt, query.sql, form, button, data))
        return false;
    QList<reports::ReportVariable> variables;
    variables.append({QStringLiteral(" Components"), QString()});
    for (const auto &pair : query.values) {
        QString value = pair.second;
        // Each value becomes a quoted literal with its quotes doubled, so O'Hara is passed as
        // 'O''Hara'.
        value.replace(QLatin1Char('\''), QLatin1String("''"));
        variables.append({pair.first, QLatin1Char('\'') + value + QLatin1Char('\'')});
    }
    return produce(rt, button, form, &data, variables, captured);
}

} // namespace actions
