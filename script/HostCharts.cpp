// The chart pack for scripts. The members the program adds come with their declarations from
// the declaration tables; the pack's own members that scripts commonly use (constructors,
// Clear, Count, the axes' ranges, ...) are declared here beside their handlers.

#include "HostCharts.h"

#include "HostChartsMembers.h"
#include "HostChartsModel.h"
#include "HostLibrary.h"
#include "HostPrinter.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "reports/ReportOutput.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <pascal/engine.h>
#include <pascal/stdaccess.h>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <cstdio>
#include <numeric>

namespace script
{

using namespace charts;
using pascal::Call;
using pascal::HostClass;

namespace
{

// TChartAxisTitle: a view on the text of its axis.
class AxisTitle : public ChartPart
{
    Q_OBJECT
public:
    using ChartPart::ChartPart;
};

// Where the print of a chart goes: the file that stands in for the print queues, or the
// system's default queue.
void printChart(Call &c, ChartControl *chart)
{
    // The print goes to whatever AimScriptPrinter sets up on the high-resolution printer. When it
    // reports failure, the script gets an EPrinter error saying no default printer is selected.
    QPrinter printer(QPrinter::HighResolution);
    if (!AimScriptPrinter(printer))
        c.raise(QStringLiteral("There is no default printer currently selected"),
                QStringLiteral("EPrinter"));
    // ChartControl::print fills in the error text when the painter cannot start the document, and
    // that text becomes the EPrinter message.
    QString error;
    if (!chart->print(printer, &error))
        c.raise(error, QStringLiteral("EPrinter"));
}

// Without a user the preview shows nothing: its page goes to the file that stands in for the
// printer, or to a new private PDF file, named on standard error like the reports' own.
void previewWithoutUser(platform::Runtime &rt, ChartControl &chart)
{
    QString error;
    QPrinter printer(QPrinter::HighResolution);
    QString file;
    // A PDF file is made only when AimScriptPrinter fails or leaves the printer without an output
    // file name. Otherwise the page goes to the file the printer already names.
    if (!AimScriptPrinter(printer) || printer.outputFileName().isEmpty()) {
        // If the temporary file cannot be created, the error is shown in a message box over the
        // chart and nothing is printed.
        const QString temp = reports::newTemporaryFile(&error);
        if (temp.isEmpty()) {
            rt.ui().messageBox(&chart, error, rt.Lang.Error, platform::MessageIcon::Error);
            return;
        }
        // The PDF gets the temporary file's directory and complete base name with a .pdf suffix,
        // e.g. abc.tmp becomes abc.pdf in the same directory. Any file already there under that
        // name is removed so the rename can take its place.
        const QFileInfo info(temp);
        file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
        QFile::remove(file);
        QFile::rename(temp, file); // keeps the private permissions of the new file
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    // Read back from the printer so the path reported is the printer's own output file in both
    // branches.
    file = printer.outputFileName();
    if (!chart.print(printer, &error)) {
        rt.ui().messageBox(&chart, error, rt.Lang.Error, platform::MessageIcon::Error);
        return;
    }
    // The path is recorded as the last output file only after the chart printed without error. It
    // is then written alone on a line of standard error.
    rt.reports.LastOutputFile = file;
    fprintf(stderr, "%s\n", qPrintable(file));
}

} // namespace

// Registers the enums, the chart classes and their members with the engine. The returned list
// gathers only what registerClassMembers and registerChartSeries return.
QStringList registerCharts(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    platform::Runtime &rt = host.runtime();
    QStringList errors;
    // The enums are added before the classes whose declared properties are typed by them, such as
    // TSeriesPointer.Style and TChartLegend.Alignment.
    e.addEnum(QStringLiteral("TSeriesPointerStyle"),
              QStringLiteral("psRectangle, psCircle, psTriangle, psDownTriangle, psCross, "
                             "psDiagCross, psStar, psDiamond, psSmallDot"));
    e.addEnum(QStringLiteral("TChartShapeStyle"),
              QStringLiteral("chasRectangle, chasCircle, chasVertLine, chasHorizLine, "
                             "chasTriangle, chasInvertTriangle, chasLine, chasDiamond, chasCube, "
                             "chasCross, chasDiagCross, chasStar, chasPyramid, chasInvertPyramid"));
    e.addEnum(QStringLiteral("TLegendAlignment"),
              QStringLiteral("laLeft, laRight, laTop, laBottom"));
    // These three classes are added here rather than through registerClassMembers, so findClass
    // can reach them when addDeclared gives them members below. TChartAxisTitle is backed by the
    // local AxisTitle type.
    e.addClass(QStringLiteral("TChartTitle"), QStringLiteral("TPersistent"),
               &ChartTitle::staticMetaObject);
    e.addClass(QStringLiteral("TChartLegend"), QStringLiteral("TPersistent"),
               &ChartLegend::staticMetaObject);
    e.addClass(QStringLiteral("TChartAxisTitle"), QStringLiteral("TPersistent"),
               &AxisTitle::staticMetaObject);

    // --- TChart ---------------------------------------------------------------------------
    errors << registerClassMembers(
        e, "TChart",
        std::vector<MemberHandler>{
            {"AddSeries",
             [](Call &c) {
                 // Only a ChartSeries object is accepted. The same series is returned as the
                 // result. addSeries ignores a series already in this chart and takes one over
                 // from another chart.
                 auto *s = qobject_cast<ChartSeries *>(c.objectArg(0));
                 if (!s)
                     c.raise(QStringLiteral("AddSeries needs a chart series"));
                 chartSelf(c)->addSeries(s);
                 c.setObjectResult(s);
             }},
            {"SaveToBitmapFile",
             [](Call &c) {
                 // The extension picks the format: PNG for .png, BMP for anything else.
                 const QString file = c.stringArg(0);
                 // The suffix test ignores case: "chart.PNG" gives PNG, while "chart.bmp" or a
                 // name with no suffix gives BMP.
                 const bool png = QFileInfo(file).suffix().compare(QLatin1String("png"),
                                                                   Qt::CaseInsensitive) == 0;
                 const QImage image = chartSelf(c)->picture();
                 // The ARGB picture is converted to RGB32, dropping its alpha channel before
                 // either format is written.
                 const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
                 writeScriptFile(
                     c, file, [&](QIODevice &out) { return rgb.save(&out, png ? "PNG" : "BMP"); });
             }},
            // Metafiles are a Windows format; the drawing is written as SVG under the name given.
            {"SaveToMetaFile",
             [](Call &c) {
                 // Both metafile members write the same SVG through saveSvg, which writes the file
                 // atomically. A failed write becomes an EFCreateError carrying the file name and
                 // the reason.
                 QString error;
                 if (!chartSelf(c)->saveSvg(c.stringArg(0), &error))
                     c.raise(error, QStringLiteral("EFCreateError"));
             }},
            {"SaveToMetaFileEnh",
             [](Call &c) {
                 QString error;
                 if (!chartSelf(c)->saveSvg(c.stringArg(0), &error))
                     c.raise(error, QStringLiteral("EFCreateError"));
             }},
            {"CopyToClipboardBitmap",
             [&rt](Call &c) { rt.ui().setClipboardPicture(chartSelf(c)->picture()); }},
            {"CopyToClipboardMetafile",
             [&rt](Call &c) {
                 // The clipboard receives the bitmap and the SVG bytes of the same drawing. Each
                 // of the two calls paints the chart again.
                 ChartControl *chart = chartSelf(c);
                 rt.ui().setClipboardPicture(chart->picture(), chart->svg());
             }},
            {"Print", [](Call &c) { printChart(c, chartSelf(c)); }},
            {"Preview", [](Call &c) { chartSelf(c)->printPreview(); }},
            {"Series",
             [](Call &c) {
                 // The chart's list holds QPointers, so a destroyed series leaves a null entry.
                 // The index counts only live series, which matches SeriesCount. E.g. with entries
                 // [A, null, B], Series(1) is B.
                 ChartControl *chart = chartSelf(c);
                 const QList<ChartSeries *> all = [&] {
                     QList<ChartSeries *> list;
                     for (const auto &s : chart->series)
                         if (s)
                             list << s.data();
                     return list;
                 }();
                 // An index outside 0..count-1 raises an EListError with the index in its message.
                 const qint64 i = c.intArg(0);
                 if (i < 0 || i >= all.size())
                     c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                             QStringLiteral("EListError"));
                 c.setObjectResult(all[int(i)]);
             }},
            {"Axes", [](Call &c) { c.setObjectResult(chartSelf(c)->axesList, "TChartAxes"); }},
        },
        &ChartControl::staticMetaObject);
    // Builds an axis property handler with an empty name, because addDeclared takes the name from
    // the declaration text. Each handler captures its side by value.
    const auto axisOf = [](ChartAxis::Side side) {
        return MemberHandler{
            "", [side](Call &c) { c.setObjectResult(chartSelf(c)->axes[side], "TChartAxis"); }};
    };
    addDeclared(
        e.findClass(QStringLiteral("TChart")),
        {
            {QStringLiteral("constructor Create(AOwner: TComponent)"), getter([&rt](Call &c) {
                 // With no owner, true is passed as setCreated's second argument. With an owner,
                 // AdoptScriptOwner ties the new chart to it.
                 QObject *owner = c.objectArg(0);
                 auto *chart = new ChartControl;
                 AdoptScriptOwner(chart, owner);
                 // In unattended runs the chart's preview hook is set, so printPreview writes the
                 // page to a file instead of opening a dialog. The hook captures rt by reference,
                 // so the runtime must outlive the chart.
                 if (rt.flags.Unattended)
                     chart->unattendedPreview = [&rt](ChartControl &ch) {
                         previewWithoutUser(rt, ch);
                     };
                 c.setCreated(chart, owner == nullptr);
             })},
            {QStringLiteral("function SeriesCount: Integer"), getter([](Call &c) {
                 // Counts only live series, skipping entries whose series was destroyed.
                 int n = 0;
                 for (const auto &s : chartSelf(c)->series)
                     n += s ? 1 : 0;
                 c.setIntResult(n);
             })},
            {QStringLiteral("procedure RemoveSeries(ASeries: TChartSeries)"), getter([](Call &c) {
                 // An argument that is not a series is ignored without an error. removeSeries
                 // likewise ignores a series not in this chart.
                 if (auto *s = qobject_cast<ChartSeries *>(c.objectArg(0)))
                     chartSelf(c)->removeSeries(s);
             })},
            {QStringLiteral("procedure RemoveAllSeries"), getter([](Call &c) {
                 // Each live series is detached before the list is cleared. Its parts' chart()
                 // walk then finds no chart, so their later changes no longer schedule rebuilds
                 // here.
                 ChartControl *chart = chartSelf(c);
                 for (const auto &s : chart->series)
                     if (s)
                         s->parentChart = nullptr;
                 chart->series.clear();
                 chart->scheduleRebuild();
             })},
            {QStringLiteral("BottomAxis: TChartAxis"), axisOf(ChartAxis::Bottom)},
            {QStringLiteral("LeftAxis: TChartAxis"), axisOf(ChartAxis::Left)},
            {QStringLiteral("TopAxis: TChartAxis"), axisOf(ChartAxis::Top)},
            {QStringLiteral("RightAxis: TChartAxis"), axisOf(ChartAxis::Right)},
            {QStringLiteral("Title: TChartTitle"),
             getter([](Call &c) { c.setObjectResult(chartSelf(c)->title); })},
            {QStringLiteral("Legend: TChartLegend"),
             getter([](Call &c) { c.setObjectResult(chartSelf(c)->legend); })},
            {QStringLiteral("View3D: Boolean"),
             getter([](Call &c) { c.setBoolResult(chartSelf(c)->view3D); },
                    [](Call &c) { chartSelf(c)->view3D = c.boolArg(0); })},
            {QStringLiteral("Color: TColor"),
             getter([](Call &c) { c.setIntResult(valueOfColor(chartSelf(c)->background)); },
                    [](Call &c) {
                        ChartControl *chart = chartSelf(c);
                        // The default colour value decodes to an invalid colour, which the
                        // background stores as white.
                        const QColor color = colorOfValue(c.intArg(0));
                        chart->background = color.isValid() ? color : QColor(Qt::white);
                        chart->scheduleRebuild();
                    })},
        });
    addDeclared(e.findClass(QStringLiteral("TChartTitle")),
                {
                    {QStringLiteral("Text: TStrings"), getter([](Call &c) {
                         // Text and Font return objects the title itself owns, typed for the
                         // engine as TStrings and TTeeFont.
                         c.setObjectResult(selfAs<ChartTitle>(c, "a chart title")->text,
                                           QStringLiteral("TStrings"));
                     })},
                    {QStringLiteral("Font: TTeeFont"), getter([](Call &c) {
                         c.setObjectResult(selfAs<ChartTitle>(c, "a chart title")->font,
                                           QStringLiteral("TTeeFont"));
                     })},
                    {QStringLiteral("Visible: Boolean"),
                     field(
                         "Visible", +[](Call &c) { return selfAs<ChartTitle>(c, "a title"); },
                         &ChartTitle::visible)},
                });
    addDeclared(e.findClass(QStringLiteral("TChartLegend")),
                {
                    {QStringLiteral("Visible: Boolean"),
                     field(
                         "Visible", +[](Call &c) { return selfAs<ChartLegend>(c, "a legend"); },
                         &ChartLegend::visible)},
                    {QStringLiteral("Alignment: TLegendAlignment"),
                     field(
                         "Alignment", +[](Call &c) { return selfAs<ChartLegend>(c, "a legend"); },
                         &ChartLegend::alignment)},
                });

    // The series kinds are registered after TChart and before the axes, and their errors join the
    // same list.
    errors << registerChartSeries(e);

    // --- axes, value lists, pointer, pens, fonts -------------------------------------------
    errors << registerClassMembers(
        e, "TChartAxis",
        std::vector<MemberHandler>{
            {"AdjustMaxMin", [](Call &c) { axisSelf(c)->adjustMaxMin(); }},
            {"IsDateTime", [](Call &c) { c.setBoolResult(axisSelf(c)->isDateTime()); }},
            {"Ticks", [](Call &c) { c.setObjectResult(axisSelf(c)->ticks, "TTicks"); }},
        },
        &ChartAxis::staticMetaObject);
    // Builds the setter for one end of an axis. It stores the value and turns off that end's
    // automatic flag and the overall Automatic, leaving the other end's flag unchanged. E.g.
    // Minimum := 0 on a fully automatic axis keeps AutomaticMaximum true, so adjustMaxMin still
    // moves the maximum.
    const auto setEnd = [](bool isMinimum) {
        return [isMinimum](Call &c) {
            ChartAxis *a = axisSelf(c);
            (isMinimum ? a->minimum : a->maximum) = c.realArg(0);
            (isMinimum ? a->automaticMinimum : a->automaticMaximum) = false;
            a->automatic = false;
            a->changed();
        };
    };
    addDeclared(
        e.findClass(QStringLiteral("TChartAxis")),
        {
            {QStringLiteral("Minimum: Double"),
             getter([](Call &c) { c.setRealResult(axisSelf(c)->minimum); }, setEnd(true))},
            {QStringLiteral("Maximum: Double"),
             getter([](Call &c) { c.setRealResult(axisSelf(c)->maximum); }, setEnd(false))},
            {QStringLiteral("procedure SetMinMax(AMin, AMax: Double)"), getter([](Call &c) {
                 // Sets both ends and turns off all three automatic flags, so adjustMaxMin leaves
                 // both ends as given.
                 ChartAxis *a = axisSelf(c);
                 a->minimum = c.realArg(0);
                 a->maximum = c.realArg(1);
                 a->automatic = a->automaticMinimum = a->automaticMaximum = false;
                 a->changed();
             })},
            {QStringLiteral("Automatic: Boolean"),
             getter([](Call &c) { c.setBoolResult(axisSelf(c)->automatic); },
                    [](Call &c) {
                        // One value goes into all three flags. True lets adjustMaxMin move both
                        // ends again; False pins both ends.
                        ChartAxis *a = axisSelf(c);
                        a->automatic = a->automaticMinimum = a->automaticMaximum = c.boolArg(0);
                        a->changed();
                    })},
            {QStringLiteral("AutomaticMinimum: Boolean"),
             field("", &axisSelf, &ChartAxis::automaticMinimum)},
            {QStringLiteral("AutomaticMaximum: Boolean"),
             field("", &axisSelf, &ChartAxis::automaticMaximum)},
            {QStringLiteral("Increment: Double"), field("", &axisSelf, &ChartAxis::increment)},
            {QStringLiteral("Visible: Boolean"), field("", &axisSelf, &ChartAxis::visible)},
            {QStringLiteral("Inverted: Boolean"), field("", &axisSelf, &ChartAxis::inverted)},
            {QStringLiteral("DateTimeFormat: string"),
             field("", &axisSelf, &ChartAxis::dateTimeFormat)},
            {QStringLiteral("Grid: TAxisGridPen"),
             getter([](Call &c) { c.setObjectResult(axisSelf(c)->grid, "TAxisGridPen"); })},
            {QStringLiteral("LabelsFont: TTeeFont"),
             getter([](Call &c) { c.setObjectResult(axisSelf(c)->labelsFont, "TTeeFont"); })},
            {QStringLiteral("Title: TChartAxisTitle"), getter([](Call &c) {
                 // The title object is created on first read as a direct child of the axis and
                 // found again on later reads, so each axis gets at most one. Its caption is kept
                 // in the axis itself.
                 ChartAxis *a = axisSelf(c);
                 auto *t = a->findChild<AxisTitle *>(QString(), Qt::FindDirectChildrenOnly);
                 c.setObjectResult(t ? t : new AxisTitle(a));
             })},
        });
    addDeclared(e.findClass(QStringLiteral("TChartAxisTitle")),
                {{QStringLiteral("Caption: string"),
                  getter(
                      [](Call &c) {
                          // Caption reads and writes the parent axis' title. A title object
                          // without an axis parent reads an empty string and ignores writes.
                          auto *a = qobject_cast<ChartAxis *>(c.self()->parent());
                          c.setStringResult(a ? a->title : QString());
                      },
                      [](Call &c) {
                          if (auto *a = qobject_cast<ChartAxis *>(c.self()->parent())) {
                              a->title = c.stringArg(0);
                              a->changed();
                          }
                      })}});
    // The four axes are the chart's; the list only hands them out.
    const auto axisOfList = [](ChartAxis::Side side) {
        return [side](Call &c) {
            // The chart is found through parent() because ChartAxes is constructed with the chart
            // as its parent. Any other parent yields a nil axis.
            auto *chart =
                qobject_cast<ChartControl *>(selfAs<ChartAxes>(c, "the chart's axes")->parent());
            c.setObjectResult(chart ? chart->axes[side] : nullptr, "TChartAxis");
        };
    };
    errors << registerClassMembers(e, "TChartAxes",
                                   std::vector<MemberHandler>{
                                       {"Bottom", axisOfList(ChartAxis::Bottom)},
                                       {"Left", axisOfList(ChartAxis::Left)},
                                       {"Top", axisOfList(ChartAxis::Top)},
                                       {"Right", axisOfList(ChartAxis::Right)},
                                   },
                                   &ChartAxes::staticMetaObject);

    // DateTime goes through the field template, so a write calls changed() and the owning chart
    // schedules a rebuild.
    errors << registerClassMembers(
        e, "TChartValueList",
        std::vector<MemberHandler>{field("DateTime", &valuesSelf, &ChartValueList::dateTime)},
        &ChartValueList::staticMetaObject);
    // Wraps a reduction over a value list into a read-only property. An empty list gives 0.0, so
    // op never runs on an empty list and max_element and min_element are never dereferenced at
    // end. E.g. for values {2, 5, 3}: MaxValue is 5, MinValue is 2 and Total is 10.
    const auto reduce = [](auto op) {
        return getter([op](Call &c) {
            const QList<double> v = valuesSelf(c)->values();
            c.setRealResult(v.isEmpty() ? 0.0 : op(v));
        });
    };
    addDeclared(
        e.findClass(QStringLiteral("TChartValueList")),
        {
            {QStringLiteral("function Count: Integer"),
             getter([](Call &c) { c.setIntResult(valuesSelf(c)->values().size()); })},
            {QStringLiteral("MaxValue: Double"),
             reduce([](const QList<double> &v) { return *std::max_element(v.begin(), v.end()); })},
            {QStringLiteral("MinValue: Double"),
             reduce([](const QList<double> &v) { return *std::min_element(v.begin(), v.end()); })},
            {QStringLiteral("Total: Double"), reduce([](const QList<double> &v) {
                 return std::accumulate(v.begin(), v.end(), 0.0);
             })},
        });
    e.findClass(QStringLiteral("TChartValueList"))
        .addDefaultProperty(QStringLiteral("Value"), QStringLiteral("Integer"),
                            QStringLiteral("Double"), [](Call &c) {
                                // Value[i] reads the i-th entry of the list that values() builds
                                // from the series' points for this column. An index outside
                                // 0..count-1 raises EListError.
                                const QList<double> v = valuesSelf(c)->values();
                                const qint64 i = c.intArg(0);
                                if (i < 0 || i >= v.size())
                                    c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                                            QStringLiteral("EListError"));
                                c.setRealResult(v[int(i)]);
                            });

    // Size, Color and Frame come from the declaration tables; Visible and Style are declared below
    // beside their fields.
    errors << registerClassMembers(
        e, "TSeriesPointer",
        std::vector<MemberHandler>{
            field("Size", &pointerSelf, &SeriesPointer::size),
            field("Color", &pointerSelf, &SeriesPointer::color),
            {"Frame", [](Call &c) { c.setObjectResult(pointerSelf(c)->frame, "TChartPen"); }},
        },
        &SeriesPointer::staticMetaObject);
    addDeclared(
        e.findClass(QStringLiteral("TSeriesPointer")),
        {
            {QStringLiteral("Visible: Boolean"), field("", &pointerSelf, &SeriesPointer::visible)},
            {QStringLiteral("Style: TSeriesPointerStyle"),
             field("", &pointerSelf, &SeriesPointer::style)},
        });

    errors << registerClassMembers(
        e, "TChartPen", std::vector<MemberHandler>{field("Color", &penSelf, &ChartPen::color)},
        &ChartPen::staticMetaObject);
    addDeclared(e.findClass(QStringLiteral("TChartPen")),
                {
                    {QStringLiteral("Width: Integer"), field("", &penSelf, &ChartPen::width)},
                    {QStringLiteral("Visible: Boolean"), field("", &penSelf, &ChartPen::visible)},
                });

    // TTeeFont derives from TFont in the engine but is backed by ChartFont. Its Size and Name
    // reach the wrapped QFont through fontSelf.
    e.addClass(QStringLiteral("TTeeFont"), QStringLiteral("TFont"), &ChartFont::staticMetaObject);
    addDeclared(e.findClass(QStringLiteral("TTeeFont")),
                {
                    {QStringLiteral("Color: TColor"), field("", &fontSelf, &ChartFont::color)},
                    {QStringLiteral("Size: Integer"),
                     getter([](Call &c) { c.setIntResult(fontSelf(c)->font.pointSize()); },
                            [](Call &c) {
                                ChartFont *f = fontSelf(c);
                                // Sizes below 1 become 1, e.g. Size := 0 or -5 gives a 1-point
                                // font. Every write calls changed() so the chart is redrawn.
                                f->font.setPointSize(std::max<int>(1, int(c.intArg(0))));
                                f->changed();
                            })},
                    {QStringLiteral("Name: string"),
                     getter([](Call &c) { c.setStringResult(fontSelf(c)->font.family()); },
                            [](Call &c) {
                                ChartFont *f = fontSelf(c);
                                // The family is stored exactly as given. changed() schedules a
                                // rebuild of the owning chart if the font has one.
                                f->font.setFamily(c.stringArg(0));
                                f->changed();
                            })},
                });
    return errors;
}

} // namespace script

#include "HostCharts.moc"
