// The report classes of the script library, over the report engine and its exports.

#include "HostReports.h"

#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "actions/ReportActions.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFunctions.h"
#include "reports/ReportOutput.h"
#include "reports/Template.h"
#include "reports/designer/ReportDesigner.h"
#include "reports/export/ReportExports.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <pascal/engine.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace script
{

namespace
{

using pascal::Call;
using reports::OpenIn;

// Holds one report designer for the whole process. When it tests true, DesignReport hands the
// template path, the data and the main form to it and skips the program's own designer and its
// folders.
ScriptReportDesigner &designerHook()
{
    static ScriptReportDesigner designer;
    return designer;
}

// A script's report data set. Assigning DataSet copies the rows of a script result set into data.
// UserName is the name the template reads the rows under.
class ScriptDbDataset : public QObject
{
    Q_OBJECT
public:
    // A copy taken when DataSet is assigned, so later changes to the source's rows do not reach
    // the report until DataSet is assigned again.
    reports::ReportData data;
    // A guarded pointer. Once the source object is destroyed, it reads as null and the DataSet
    // getter returns nothing, while the copied rows in data stay.
    QPointer<QObject> source;
    QString userName = QStringLiteral("Report");
};

class ScriptReportDataSets : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Guarded pointers: a data set destroyed after Add leaves a null entry, which data() skips.
    // Adding the same data set twice keeps both entries, and only the first is ever read.
    QList<QPointer<ScriptDbDataset>> items;
};

class ScriptReport : public QObject
{
    Q_OBJECT
public:
    // The list is a child of the report, so Qt destroys it with the report.
    ScriptReport() : dataSets(new ScriptReportDataSets(this)) {}
    ScriptReportDataSets *dataSets;
    QString templatePath;
    // The pages of the last successful PrepareReport. isPrepared says whether they belong to the
    // current template. LoadFromFile and every prepare call clear it first.
    reports::PreparedReport prepared;
    bool isPrepared = false;

    // The first data set still alive: the one the template's "Report" reads.
    reports::ReportData *data() const
    {
        // A UserName changed after Add is honoured because the name is written on every call, not
        // when the data set is added. For example, UserName set to "" makes the template see
        // "Report".
        for (const auto &ds : dataSets->items)
            if (ds) {
                ds->data.name = ds->userName.isEmpty() ? QStringLiteral("Report") : ds->userName;
                return &ds->data;
            }
        return nullptr;
    }
};

// The designer component of a script: the folders its open and save dialogs start in. The
// report's DesignReport uses the designer created last that is still alive, as a report uses
// the one designer component of its program.
class ScriptDesigner : public QObject
{
    Q_OBJECT
public:
    QString openDir;
    QString saveDir;
};

QPointer<ScriptDesigner> &currentDesigner()
{
    // Guarded so that a destroyed designer reads as null. DesignReport then keeps the folders from
    // the program's default request.
    static QPointer<ScriptDesigner> designer;
    return designer;
}

// A designer folder as the script gives it: relative ones lie in the project folder.
QString designerFolder(platform::Runtime &rt, const QString &folder)
{
    // For example, a folder of "Out\Pdf" with ProjectFolder "/p/" becomes "/p/Out/Pdf".
    // ProjectFolder is joined without adding a separator, so it has to end in one. An empty folder
    // comes back empty.
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    return rt.paths.ProjectFolder + path;
}

class ScriptExportFilter : public QObject
{
    Q_OBJECT
public:
    explicit ScriptExportFilter(OpenIn kind) : kind(kind)
    {
        // JPEG filters start with one file per page, and every other kind starts with separate
        // files off.
        pictures.separateFiles = kind == OpenIn::Jpeg;
    }
    OpenIn kind;
    QString fileName;
    bool showDialog = true;
    bool openAfterExport = false;
    reports::PictureSettings pictures;
};

// Always returns false, so that callers can write "return showError(...)" as their failure result.
bool showError(ScriptHost &host, const QString &message)
{
    platform::Runtime &rt = host.runtime();
    rt.ui().messageBox(host.mainForm(), message, rt.Lang.Error, platform::MessageIcon::Error);
    return false;
}

// A relative template path is taken from the project's report folder first, then from the
// project folder.
QString templateFile(platform::Runtime &rt, const QString &name)
{
    // For example, "Sales" becomes ProjectFolder + "Report/Sales" when that file exists, and
    // ProjectFolder + "Sales" otherwise. An absolute path is used as it is.
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isAbsolute())
        return path;
    const QString inReports = rt.paths.ProjectFolder + QStringLiteral("Report/") + path;
    return QFileInfo::exists(inReports) ? inReports : rt.paths.ProjectFolder + path;
}

bool prepare(ScriptHost &host, ScriptReport &report)
{
    // Cleared before anything can fail, so every early return below leaves the report unprepared.
    report.isPrepared = false;
    if (report.templatePath.isEmpty())
        return showError(host, QStringLiteral("The report has no template: call LoadFromFile "
                                              "before PrepareReport."));
    // The template is read from disk and the model is rebuilt on each call, so edits to the file
    // made since LoadFromFile are picked up.
    reports::Template t;
    reports::ReportModel model;
    QString error;
    if (!reports::loadTemplateFile(report.templatePath, t, &error) ||
        !reports::buildReportModel(t, model, &error))
        return showError(host, error);
    // report.data() is null when no added data set is alive, and the engine then runs without data
    // rows.
    reports::ReportEngine engine(model, report.data(), &actions::ReportServicesOf(host.runtime()));
    // Emptied before the engine fills it, so that pages from an earlier run cannot mix with the
    // new ones.
    report.prepared = reports::PreparedReport();
    if (!engine.prepare(report.prepared, &error)) {
        // A run the user cancelled still returns false, but without a message box.
        if (!engine.cancelled())
            showError(host, error);
        return false;
    }
    report.isPrepared = true;
    return true;
}

bool exportWith(ScriptHost &host, ScriptReport &report, ScriptExportFilter &filter)
{
    platform::Runtime &rt = host.runtime();
    // Prepares on demand only when no preparation matches the current template. An earlier
    // PrepareReport is reused as it stands.
    if (!report.isPrepared && !prepare(host, report))
        return false;
    QString path = filter.fileName;
    // A copy, so that choices made in the picture dialog apply to this export only and leave the
    // filter's own settings unchanged.
    reports::PictureSettings settings = filter.pictures;
    const bool pictures = filter.kind == OpenIn::Jpeg || filter.kind == OpenIn::Tiff;
    const QString extension = reports::exportExtension(filter.kind);
    // The dialog appears only when FileName is empty and ShowDialog is true. Cancelling it leaves
    // the path empty, which returns false without a message.
    if (path.isEmpty() && filter.showDialog) {
        // This local shadows the filter parameter until the end of the block, and it holds the
        // dialog's pattern, with the extension in both its description and its mask.
        const QString filter = QStringLiteral("*%1|*%1").arg(extension);
        if (pictures) {
            if (!reports::askPictureExport(rt.ui(), host.mainForm(), filter, path, settings))
                return false;
        } else {
            path = rt.ui().saveFileName(host.mainForm(), QStringLiteral("Export"),
                                        rt.paths.ProjectFolder, filter);
        }
        if (path.isEmpty())
            return false;
    }
    // Reached with an empty path only when ShowDialog is false, which makes a missing FileName an
    // error.
    if (path.isEmpty())
        return showError(host, QStringLiteral("The export filter has no FileName."));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A relative export path is placed under the project folder, the same as template and designer
    // folders.
    if (QFileInfo(path).isRelative())
        path = rt.paths.ProjectFolder + path;
    QString error;
    if (!reports::exportReport(report.prepared, filter.kind, path, settings, &error))
        return showError(host, error);
    // The exported file is never opened in unattended runs, even when OpenAfterExport is set.
    if (filter.openAfterExport && !rt.flags.Unattended)
        rt.ui().shellOpen(path);
    return true;
}

struct FilterClass {
    const char *name;
    OpenIn kind;
};
// Each entry becomes a script class whose constructor makes a ScriptExportFilter of that kind. The
// loop at the end of registerReportLibrary adds the picture properties to the Jpeg and Tiff
// entries.
constexpr FilterClass FilterClasses[] = {
    {"TfrxPDFExport", OpenIn::Pdf},   {"TfrxRTFExport", OpenIn::Word},
    {"TfrxXLSExport", OpenIn::Excel}, {"TfrxHTMLExport", OpenIn::Html},
    {"TfrxODTExport", OpenIn::Odt},   {"TfrxODSExport", OpenIn::Ods},
    {"TfrxJPEGExport", OpenIn::Jpeg}, {"TfrxTIFFExport", OpenIn::Tiff},
};

} // namespace

void setScriptReportDesigner(ScriptReportDesigner designer)
{
    // Replaces the process-wide hook. A value that tests false sends DesignReport back to the
    // program's designer.
    designerHook() = std::move(designer);
}

QStringList registerReportLibrary(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    // The one constructor signature all these classes share. The constructors shown never read
    // AOwner.
    const QString createDeclaration = QStringLiteral("constructor Create(AOwner: TComponent)");

    errors << registerClassMembers(
        e, "TfrxReportDataSets",
        std::vector<MemberHandler>{
            {"Add",
             [](Call &c) {
                 // Anything other than a TfrxDBDataset, including nil, raises a script error
                 // instead of being appended.
                 auto *ds = qobject_cast<ScriptDbDataset *>(c.objectArg(0));
                 if (!ds)
                     c.raise(QStringLiteral("DataSets.Add needs a TfrxDBDataset"));
                 selfAs<ScriptReportDataSets>(c, "a data set list")->items.append(ds);
             }},
            {"Clear",
             [](Call &c) { selfAs<ScriptReportDataSets>(c, "a data set list")->items.clear(); }},
        },
        &ScriptReportDataSets::staticMetaObject);

    errors << registerClassMembers(
        e, "TfrxReport",
        std::vector<MemberHandler>{
            {"DataSets",
             [](Call &c) {
                 // Returns the report's own list object, so Add and Clear called through it change
                 // this report's data sets.
                 c.setObjectResult(selfAs<ScriptReport>(c, "a report")->dataSets,
                                   QStringLiteral("TfrxReportDataSets"));
             }},
            {"PrepareReport",
             [&host](Call &c) {
                 c.setBoolResult(prepare(host, *selfAs<ScriptReport>(c, "a report")));
             }},
            {"Export",
             [&host](Call &c) {
                 auto *filter = qobject_cast<ScriptExportFilter *>(c.objectArg(0));
                 if (!filter)
                     c.raise(QStringLiteral("Export needs an export filter"));
                 c.setBoolResult(exportWith(host, *selfAs<ScriptReport>(c, "a report"), *filter));
             }},
            {"DesignReport",
             [&host](Call &c) {
                 ScriptReport *report = selfAs<ScriptReport>(c, "a report");
                 // With the hook set, the designer folders and the default request are skipped
                 // entirely.
                 if (designerHook()) {
                     designerHook()(report->templatePath, report->data(), host.mainForm());
                     return;
                 }
                 reports::DesignerRequest request = actions::ReportDesignerRequest(host.runtime());
                 // Only the non-empty OpenDir and SaveDir of the latest TfrxDesigner still alive
                 // override the folders of the program's default request.
                 if (ScriptDesigner *d = currentDesigner()) {
                     if (!d->openDir.isEmpty())
                         request.openFolder = designerFolder(host.runtime(), d->openDir);
                     if (!d->saveDir.isEmpty())
                         request.saveFolder = designerFolder(host.runtime(), d->saveDir);
                 }
                 request.templatePath = report->templatePath;
                 request.data = report->data();
                 reports::openReportDesigner(host.runtime(), request, host.mainForm());
             }},
        },
        &ScriptReport::staticMetaObject);
    // The constructor, methods and property are added to the class that registerClassMembers
    // created just above, so that call must come first.
    e.findClass(QStringLiteral("TfrxReport"))
        .addConstructor(createDeclaration, [](Call &c) { c.setCreated(new ScriptReport); })
        .addMethod(QStringLiteral("function LoadFromFile(const FileName: string): Boolean"),
                   [&host](Call &c) {
                       ScriptReport *report = selfAs<ScriptReport>(c, "a report");
                       const QString path = templateFile(host.runtime(), c.stringArg(0));
                       // Cleared even when the file is missing. A failed load then keeps the
                       // previous templatePath, and the next Export prepares that older template
                       // again.
                       report->isPrepared = false;
                       if (!QFileInfo(path).isFile()) {
                           showError(host, host.runtime().Lang.Report_file_not_found +
                                               QStringLiteral(":\r") + path);
                           c.setBoolResult(false);
                           return;
                       }
                       report->templatePath = path;
                       c.setBoolResult(true);
                   })
        .addMethod(QStringLiteral("procedure ShowReport"),
                   [&host](Call &c) {
                       ScriptReport *report = selfAs<ScriptReport>(c, "a report");
                       if (report->templatePath.isEmpty()) {
                           showError(host, QStringLiteral("The report has no template."));
                           return;
                       }
                       // ShowReport neither uses nor updates the prepared pages. The output builds
                       // the report from the template itself, with default print options.
                       reports::ReportRequest request;
                       request.templatePath = report->templatePath;
                       request.data = report->data();
                       reports::PrintOptions options;
                       reports::ReportOutput(host.runtime(),
                                             &actions::ReportServicesOf(host.runtime()),
                                             host.mainForm())
                           .produce(request, options);
                   })
        .addProperty(QStringLiteral("FileName"), QStringLiteral("string"), [](Call &c) {
            // Read-only: the resolved path LoadFromFile stored, not the name the script passed.
            c.setStringResult(selfAs<ScriptReport>(c, "a report")->templatePath);
        });

    errors << registerClassMembers(e, "TfrxDBDataset", {}, &ScriptDbDataset::staticMetaObject);
    e.findClass(QStringLiteral("TfrxDBDataset"))
        .addConstructor(createDeclaration, [](Call &c) { c.setCreated(new ScriptDbDataset); })
        .addProperty(
            QStringLiteral("DataSet"), QStringLiteral("TDataSet"),
            [](Call &c) {
                c.setObjectResult(selfAs<ScriptDbDataset>(c, "a report data set")->source);
            },
            [](Call &c) {
                ScriptDbDataset *ds = selfAs<ScriptDbDataset>(c, "a report data set");
                // A nil source gives empty fields and rows and clears source. A non-nil object
                // that is not a script result set raises an error instead.
                QObject *source = c.objectArg(0);
                QList<QVariantList> rows;
                reports::ReportData data;
                if (source && !dataSetContents(source, data.fields, data.classes, rows))
                    c.raise(QStringLiteral("DataSet needs a result set of the script"));
                // The rows are taken now, as the program's reports take a query's rows whole.
                for (QVariantList &row : rows) {
                    // Null values from the result set become invalid variants, so the report
                    // engine sees them as empty values rather than as a null pointer type.
                    for (QVariant &v : row)
                        if (v.typeId() == QMetaType::Nullptr)
                            v = QVariant();
                    data.rows.push_back(std::move(row));
                }
                // The old name is carried over, although data() overwrites it from UserName on
                // every read anyway.
                data.name = ds->data.name;
                ds->data = std::move(data);
                ds->source = source;
            })
        .addProperty(
            QStringLiteral("UserName"), QStringLiteral("string"),
            [](Call &c) {
                c.setStringResult(selfAs<ScriptDbDataset>(c, "a report data set")->userName);
            },
            [](Call &c) {
                selfAs<ScriptDbDataset>(c, "a report data set")->userName = c.stringArg(0);
            });

    errors << registerClassMembers(e, "TfrxDesigner", {}, &ScriptDesigner::staticMetaObject);
    // Copied into each handler below, and each copy casts the call's object to ScriptDesigner.
    const auto designerSelf = [](Call &c) { return selfAs<ScriptDesigner>(c, "a designer"); };
    e.findClass(QStringLiteral("TfrxDesigner"))
        .addConstructor(createDeclaration,
                        [](Call &c) {
                            auto *d = new ScriptDesigner;
                            // Each new designer becomes the current one and replaces any earlier
                            // designer, whether or not that one still exists.
                            currentDesigner() = d;
                            c.setCreated(d);
                        })
        .addProperty(
            QStringLiteral("OpenDir"), QStringLiteral("string"),
            [designerSelf](Call &c) { c.setStringResult(designerSelf(c)->openDir); },
            [designerSelf](Call &c) { designerSelf(c)->openDir = c.stringArg(0); })
        .addProperty(
            QStringLiteral("SaveDir"), QStringLiteral("string"),
            [designerSelf](Call &c) { c.setStringResult(designerSelf(c)->saveDir); },
            [designerSelf](Call &c) { designerSelf(c)->saveDir = c.stringArg(0); });

    errors << registerClassMembers(e, "TfrxCustomExportFilter", {},
                                   &ScriptExportFilter::staticMetaObject);
    const auto filterSelf = [](Call &c) {
        return selfAs<ScriptExportFilter>(c, "an export filter");
    };
    e.findClass(QStringLiteral("TfrxCustomExportFilter"))
        .addProperty(
            QStringLiteral("FileName"), QStringLiteral("string"),
            [filterSelf](Call &c) { c.setStringResult(filterSelf(c)->fileName); },
            [filterSelf](Call &c) { filterSelf(c)->fileName = c.stringArg(0); })
        .addProperty(
            QStringLiteral("ShowDialog"), QStringLiteral("Boolean"),
            [filterSelf](Call &c) { c.setBoolResult(filterSelf(c)->showDialog); },
            [filterSelf](Call &c) { filterSelf(c)->showDialog = c.boolArg(0); })
        .addProperty(
            QStringLiteral("OpenAfterExport"), QStringLiteral("Boolean"),
            [filterSelf](Call &c) { c.setBoolResult(filterSelf(c)->openAfterExport); },
            [filterSelf](Call &c) { filterSelf(c)->openAfterExport = c.boolArg(0); });
    for (const FilterClass &fc : FilterClasses) {
        const OpenIn kind = fc.kind;
        // Only the JPEG class gets the SeparateFiles member. Every other export class is
        // registered with no members of its own.
        std::vector<MemberHandler> members;
        if (kind == OpenIn::Jpeg)
            members.push_back(
                {"SeparateFiles",
                 [filterSelf](Call &c) { c.setBoolResult(filterSelf(c)->pictures.separateFiles); },
                 [filterSelf](Call &c) { filterSelf(c)->pictures.separateFiles = c.boolArg(0); }});
        errors << registerClassMembers(e, fc.name, members);
        pascal::HostClass cls = e.findClass(QLatin1String(fc.name));
        cls.addConstructor(createDeclaration,
                           [kind](Call &c) { c.setCreated(new ScriptExportFilter(kind)); });
        if (kind == OpenIn::Jpeg || kind == OpenIn::Tiff) {
            cls.addProperty(
                QStringLiteral("Resolution"), QStringLiteral("Integer"),
                [filterSelf](Call &c) { c.setIntResult(filterSelf(c)->pictures.dpi); },
                [filterSelf](Call &c) {
                    // Clamped to the range 24 to 1200, so 2000 becomes 1200 and 10 becomes 24.
                    filterSelf(c)->pictures.dpi = int(std::clamp<qint64>(c.intArg(0), 24, 1200));
                });
        }
        if (kind == OpenIn::Jpeg)
            cls.addProperty(
                QStringLiteral("JPEGQuality"), QStringLiteral("Integer"),
                [filterSelf](Call &c) { c.setIntResult(filterSelf(c)->pictures.quality); },
                [filterSelf](Call &c) {
                    // Clamped to the range 1 to 100, so 0 becomes 1 and 150 becomes 100.
                    filterSelf(c)->pictures.quality = int(std::clamp<qint64>(c.intArg(0), 1, 100));
                });
    }
    // The messages returned by every registerClassMembers call, in the order the classes were
    // registered.
    return errors;
}

} // namespace script

#include "HostReports.moc"
