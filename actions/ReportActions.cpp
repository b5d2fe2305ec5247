#include "actions/ReportActions.h"

#include "actions/ButtonActions.h"
#include "actions/FillForm.h"
#include "controls/DataControl.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbEditCount.h"
#include "controls/dbMemo.h"
#include "controls/dbMonthCalendar.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "records/ReportQuery.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "reports/ReportFunctions.h"
#include "reports/ReportOutput.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

#include <map>

namespace actions
{

using controls::TActionDbType;

namespace
{

// The print options of the report component, shared by every report button while the
// program runs (a template loads its own over them).
reports::PrintOptions &componentPrintOptions()
{
    static reports::PrintOptions options;
    return options;
}

QString &lastFile()
{
    static QString file;
    return file;
}

reports::PrintOptions capturePrintOptions()
{
    reports::PrintOptions captured;
    const reports::PrintOptions &now = componentPrintOptions();
    if (!now.printer.isEmpty() && now.printer != QLatin1String("Default"))
        captured.printer = now.printer;
    if (now.copies != 1)
        captured.copies = now.copies;
    return captured;
}

// The value text of a component for the report's placeholders; nullopt for kinds that
// replace nothing.
std::optional<QString> placeholderValue(platform::Runtime &rt, QObject *c)
{
    if (auto *edit = qobject_cast<controls::TdbEdit *>(c)) {
        QString text = edit->text();
        if (!text.isEmpty() &&
            records::FieldTypeOf(rt.schema(), edit->FTable, edit->FField) == QLatin1String("REAL"))
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        return text;
    }
    if (auto *memo = qobject_cast<controls::TdbMemo *>(c))
        return memo->toPlainText();
    if (auto *count = qobject_cast<controls::TdbEditCount *>(c))
        return count->text();
    if (auto *combo = qobject_cast<controls::TdbComboBox *>(c))
        return QString::number(combo->itemID());
    if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(c))
        return QString::number(grid->itemID());
    if (auto *check = qobject_cast<controls::TdbCheckBox *>(c))
        return check->checkState() == Qt::Checked     ? QStringLiteral("1")
               : check->checkState() == Qt::Unchecked ? QStringLiteral("0")
                                                      : QStringLiteral("NULL");
    if (auto *picker = qobject_cast<controls::TdbDateTimePicker *>(c)) {
        if (!picker->isChecked())
            return QStringLiteral("NULL");
        return picker->FKind == QLatin1String("dtkTime") ? picker->sqlTime() : picker->sqlDate();
    }
    if (auto *calendar = qobject_cast<controls::TdbMonthCalendar *>(c))
        return calendar->dbStringDateTime();
    return std::nullopt;
}

// Saves the record open on the form with its first save button (of the given table, when
// one is given) and binds the form's buttons to it.
void saveOpenRecord(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form,
                    const QString &table)
{
    if (&form == rt.mainForm())
        return;
    controls::TdbButton *save = nullptr;
    for (controls::TdbButton *b : form.findChildren<controls::TdbButton *>())
        if (!save && b->FActionType == TActionDbType::adbSaveRecord &&
            (table.isNull() || b->FGeneralTable.compare(table, Qt::CaseInsensitive) == 0))
            save = b;
    if (!save)
        return;
    save->FDoCloseForm = false;
    save->FDontResetID = true;
    OnButtonClick(rt, *save);
    button.FGeneralTableId = save->FGeneralTableId;
    FillForm2(save->FGeneralTableId, form, save->FGeneralTable);
}

QWidget *findOnForm(project::TAForm &form, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (QWidget *w : form.findChildren<QWidget *>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Reads the query's rows into the report's data set "Report".
bool openData(platform::Runtime &rt, const QString &sql, project::TAForm &form,
              controls::TdbButton &button, reports::ReportData &data)
{
    auto result = records::OpenResultSet(rt, sql, &form, &button);
    if (!result)
        return false;
    QString error;
    if (!reports::ReportData::fromResultSet(*result, data, &error)) {
        records::ReportSqlError(rt, sql, error, &form, &button);
        return false;
    }
    data.name = QStringLiteral("Report");
    return true;
}

// Produces the report from the button's template; the missing template and the missing
// designer are reported and do not stop the click.
bool produce(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form,
             reports::ReportData *data, const QList<reports::ReportVariable> &variables,
             const reports::PrintOptions &captured)
{
    lastFile().clear();
    if (button.FReportFile.isEmpty()) {
        rt.ui().messageBox(&form,
                           QStringLiteral("The report designer is not part of this program yet, "
                                          "and the button %1 names no report template "
                                          "(dbReportFile).")
                               .arg(button.objectName()),
                           rt.Lang.Info, platform::MessageIcon::Information);
        return true;
    }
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
    output.produce(request, componentPrintOptions());
    lastFile() = output.writtenFile();
    return true;
}

} // namespace

reports::RuntimeReportServices &ReportServicesOf(platform::Runtime &rt)
{
    // One per runtime: tests create several runtimes one after the other.
    static std::map<platform::Runtime *, std::unique_ptr<reports::RuntimeReportServices>> all;
    auto &s = all[&rt];
    if (!s)
        s = std::make_unique<reports::RuntimeReportServices>(rt);
    return *s;
}

QString LastReportFile()
{
    return lastFile();
}

QString ReportStatement(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    QString sql = button.FSQL;
    if (button.FGeneralTableId != -1)
        sql.replace(QStringLiteral("$id"), QString::number(button.FGeneralTableId),
                    Qt::CaseInsensitive);
    for (QObject *c : form.findChildren<QObject *>()) {
        if (c->objectName().isEmpty())
            continue;
        const std::optional<QString> value = placeholderValue(rt, c);
        if (value)
            sql.replace(QLatin1Char('{') + c->objectName() + QLatin1Char('}'), *value,
                        Qt::CaseInsensitive);
    }
    return sql;
}

bool ReportAction(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    const reports::PrintOptions captured = capturePrintOptions();
    saveOpenRecord(rt, button, form, QString());
    if (!button.FResultControl.isEmpty()) {
        auto *grid =
            qobject_cast<controls::TdbStringGridEx *>(findOnForm(form, button.FResultControl));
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
    if (!sql.trimmed().isEmpty()) {
        if (!openData(rt, sql, form, button, data))
            return false;
        bound = &data;
    }
    return produce(rt, button, form, bound, {}, captured);
}

bool ReportNoSqlAction(platform::Runtime &rt, controls::TdbButton &button, project::TAForm &form)
{
    const reports::PrintOptions captured = capturePrintOptions();
    saveOpenRecord(rt, button, form, button.FGeneralTable);
    records::ReportQuerySettings settings;
    settings.generalTable = button.FGeneralTable;
    settings.listFields = button.FListFields;
    settings.generalTableId = button.FGeneralTableId;
    settings.parentTable = button.FParentTable;
    settings.filter = button.FdbFilter;
    settings.customOrderBy = button.FCustomOrderBy;
    settings.sortField = button.FSortField;
    settings.sortAsc = button.FSortAsc;
    settings.yesText = rt.Lang.Yes;
    settings.noText = rt.Lang.No;
    settings.dateFormat = rt.format().shortDateFormat;
    settings.timeFormat = rt.format().longTimeFormat;
    const controls::RecordContext context = controls::RecordContext::of(rt);
    for (const QString &raw : button.FListControls.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QWidget *w = findOnForm(form, raw.trimmed());
        controls::DataControl *control = controls::DataControlOf(w);
        if (!control)
            continue;
        if (auto term = control->searchTerm(context)) {
            term->name = w->objectName();
            settings.controls << *term;
        }
    }
    const records::ReportQuery query =
        records::BuildReportQuery(rt.schema(), rt.dialect(), settings);
    for (const records::SearchInput &rejected : query.notANumber) {
        rt.ui().messageBox(
            &form, QLatin1Char('"') + rejected.text + QStringLiteral("\" ") + rt.Lang.Not_a_number,
            rt.Lang.Error, platform::MessageIcon::Information);
        if (auto *edit = qobject_cast<QLineEdit *>(findOnForm(form, rejected.name)))
            edit->clear();
    }
    button.FGetSqlStatement = query.sql;
    reports::ReportData data;
    if (!openData(rt, query.sql, form, button, data))
        return false;
    QList<reports::ReportVariable> variables;
    variables.append({QStringLiteral(" Components"), QString()});
    for (const auto &pair : query.values) {
        QString value = pair.second;
        value.replace(QLatin1Char('\''), QLatin1String("''"));
        variables.append({pair.first, QLatin1Char('\'') + value + QLatin1Char('\'')});
    }
    return produce(rt, button, form, &data, variables, captured);
}

} // namespace actions
