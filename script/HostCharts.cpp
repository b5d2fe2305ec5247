// The chart pack for scripts. The members the program adds come with their declarations from
// the declaration tables; the pack's own members that scripts commonly use (constructors,
// Clear, Count, the axes' ranges, ...) are declared here beside their handlers.

#include "HostCharts.h"

#include "HostChartsModel.h"
#include "HostLibrary.h"
#include "HostPictures.h"
#include "HostPrinter.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "project/Parsers.h"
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

// One QObject class per series kind, so that scripts see each series as its own class.
#define CHART_SERIES_CLASS(Name, Kind)                                                             \
    class Name : public ChartSeries                                                                \
    {                                                                                              \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        explicit Name(QObject *owner) : ChartSeries(owner, SeriesKind::Kind) {}                    \
    };

CHART_SERIES_CLASS(LineSeries, Line)
CHART_SERIES_CLASS(FastLineSeries, FastLine)
CHART_SERIES_CLASS(BarSeries, Bar)
CHART_SERIES_CLASS(HorizBarSeries, HorizBar)
CHART_SERIES_CLASS(AreaSeries, Area)
CHART_SERIES_CLASS(PieSeries, Pie)
CHART_SERIES_CLASS(PointSeries, Point)
CHART_SERIES_CLASS(HorizLineSeries, HorizLine)
CHART_SERIES_CLASS(HorizAreaSeries, HorizArea)
CHART_SERIES_CLASS(BubbleSeries, Bubble)
CHART_SERIES_CLASS(ArrowSeries, Arrow)
CHART_SERIES_CLASS(ShapeSeries, Shape)
CHART_SERIES_CLASS(GanttSeries, Gantt)

// TSeriesMarks and TChartAxisTitle: small views on a flag or text of their owner.
class SeriesMarks : public ChartPart
{
    Q_OBJECT
public:
    using ChartPart::ChartPart;
};

class AxisTitle : public ChartPart
{
    Q_OBJECT
public:
    using ChartPart::ChartPart;
};

QColor colorOfValue(qint64 value)
{
    if (value == DefaultColor)
        return QColor();
    const QColor c = project::ColorFromInteger(int(value));
    return c.isValid() ? c : QColor(Qt::black);
}

qint64 valueOfColor(const QColor &c)
{
    return c.isValid() ? qint64(c.red() | (c.green() << 8) | (c.blue() << 16)) : DefaultColor;
}

ChartControl *chartSelf(Call &c)
{
    return selfAs<ChartControl>(c, "a chart");
}
ChartSeries *seriesSelf(Call &c)
{
    return selfAs<ChartSeries>(c, "a chart series");
}
ChartAxis *axisSelf(Call &c)
{
    return selfAs<ChartAxis>(c, "a chart axis");
}
ChartValueList *valuesSelf(Call &c)
{
    return selfAs<ChartValueList>(c, "a chart value list");
}
ChartPen *penSelf(Call &c)
{
    return selfAs<ChartPen>(c, "a chart pen");
}
ChartFont *fontSelf(Call &c)
{
    return selfAs<ChartFont>(c, "a chart font");
}
SeriesPointer *pointerSelf(Call &c)
{
    return selfAs<SeriesPointer>(c, "a series pointer");
}

ChartPoint pointOf(double x, double y, const QString &label = QString(),
                   const QColor &color = QColor())
{
    ChartPoint p;
    p.x = x;
    p.y = y;
    p.label = label;
    p.color = color;
    return p;
}

// The point at argument 0, or a list error.
const ChartPoint &pointAt(Call &c, ChartSeries *s)
{
    const qint64 i = c.intArg(0);
    if (i < 0 || i >= s->points.size())
        c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                QStringLiteral("EListError"));
    return s->points[int(i)];
}

ChartPoint &pointToChange(Call &c, ChartSeries *s)
{
    pointAt(c, s);
    return s->points[int(c.intArg(0))];
}

// A property that reads and writes one field of the object, and redraws the chart.
template <typename Obj, typename Field>
MemberHandler field(const char *name, Obj *(*get)(Call &), Field Obj::*member)
{
    MemberHandler h{name, {}, {}};
    h.fn = [get, member](Call &c) {
        const Field &v = get(c)->*member;
        if constexpr (std::is_same_v<Field, bool>)
            c.setBoolResult(v);
        else if constexpr (std::is_same_v<Field, QString>)
            c.setStringResult(v);
        else if constexpr (std::is_same_v<Field, QColor>)
            c.setIntResult(valueOfColor(v));
        else if constexpr (std::is_same_v<Field, double>)
            c.setRealResult(v);
        else
            c.setIntResult(v);
    };
    h.setter = [get, member](Call &c) {
        Obj *o = get(c);
        if constexpr (std::is_same_v<Field, bool>)
            o->*member = c.boolArg(0);
        else if constexpr (std::is_same_v<Field, QString>)
            o->*member = c.stringArg(0);
        else if constexpr (std::is_same_v<Field, QColor>)
            o->*member = colorOfValue(c.intArg(0));
        else if constexpr (std::is_same_v<Field, double>)
            o->*member = c.realArg(0);
        else
            o->*member = Field(c.intArg(0));
        o->changed();
    };
    return h;
}

// Adds members declared here to a class the registration already made. Declarations the
// engine refuses show among the engine's registration errors.
void addDeclared(HostClass cls, const QList<std::pair<QString, MemberHandler>> &members)
{
    if (!cls.isValid())
        return;
    for (const auto &[declaration, h] : members) {
        const QString text = declaration;
        if (text.startsWith(QLatin1String("constructor ")))
            cls.addConstructor(text, h.fn);
        else if (text.startsWith(QLatin1String("procedure ")) ||
                 text.startsWith(QLatin1String("function ")))
            cls.addMethod(text, h.fn);
        else if (const qsizetype open = text.indexOf(QLatin1Char('[')); open > 0) {
            // "Name[Index: Integer]: Type"
            const QString name = text.left(open).trimmed();
            const qsizetype close = text.indexOf(QLatin1Char(']'));
            const QString index = text.mid(open + 1, close - open - 1).section(QLatin1Char(':'), 1);
            const QString type = text.mid(close + 1).section(QLatin1Char(':'), 1).trimmed();
            cls.addIndexProperty(name, index.trimmed(), type, h.fn, h.setter);
        } else {
            // "Name: Type"
            cls.addProperty(text.section(QLatin1Char(':'), 0, 0).trimmed(),
                            text.section(QLatin1Char(':'), 1).trimmed(), h.fn, h.setter);
        }
    }
}

MemberHandler getter(pascal::HostFn fn, pascal::HostFn setter = {})
{
    return {"", std::move(fn), std::move(setter)};
}

template <typename Series> pascal::HostFn seriesConstructor()
{
    return [](Call &c) {
        QObject *owner = c.objectArg(0);
        auto *s = new Series(nullptr);
        AdoptScriptOwner(s, owner);
        c.setCreated(s, owner == nullptr);
    };
}

// Where the print of a chart goes: the file that stands in for the print queues, or the
// system's default queue.
void printChart(Call &c, ChartControl *chart)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!AimScriptPrinter(printer))
        c.raise(QStringLiteral("There is no default printer currently selected"),
                QStringLiteral("EPrinter"));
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
    if (!AimScriptPrinter(printer) || printer.outputFileName().isEmpty()) {
        const QString temp = reports::newTemporaryFile(&error);
        if (temp.isEmpty()) {
            rt.ui().messageBox(&chart, error, rt.Lang.Error, platform::MessageIcon::Error);
            return;
        }
        const QFileInfo info(temp);
        file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
        QFile::remove(file);
        QFile::rename(temp, file); // keeps the private permissions of the new file
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    file = printer.outputFileName();
    if (!chart.print(printer, &error)) {
        rt.ui().messageBox(&chart, error, rt.Lang.Error, platform::MessageIcon::Error);
        return;
    }
    rt.reports.LastOutputFile = file;
    fprintf(stderr, "%s\n", qPrintable(file));
}

} // namespace

QStringList registerCharts(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    platform::Runtime &rt = host.runtime();
    QStringList errors;
    e.addEnum(QStringLiteral("TSeriesPointerStyle"),
              QStringLiteral("psRectangle, psCircle, psTriangle, psDownTriangle, psCross, "
                             "psDiagCross, psStar, psDiamond, psSmallDot"));
    e.addEnum(QStringLiteral("TChartShapeStyle"),
              QStringLiteral("chasRectangle, chasCircle, chasVertLine, chasHorizLine, "
                             "chasTriangle, chasInvertTriangle, chasLine, chasDiamond, chasCube, "
                             "chasCross, chasDiagCross, chasStar, chasPyramid, chasInvertPyramid"));
    e.addEnum(QStringLiteral("TLegendAlignment"),
              QStringLiteral("laLeft, laRight, laTop, laBottom"));
    e.addClass(QStringLiteral("TChartTitle"), QStringLiteral("TPersistent"),
               &ChartTitle::staticMetaObject);
    e.addClass(QStringLiteral("TChartLegend"), QStringLiteral("TPersistent"),
               &ChartLegend::staticMetaObject);
    e.addClass(QStringLiteral("TSeriesMarks"), QStringLiteral("TPersistent"),
               &SeriesMarks::staticMetaObject);
    e.addClass(QStringLiteral("TChartAxisTitle"), QStringLiteral("TPersistent"),
               &AxisTitle::staticMetaObject);

    // --- TChart ---------------------------------------------------------------------------
    errors << registerClassMembers(
        e, "TChart",
        std::vector<MemberHandler>{
            {"AddSeries",
             [](Call &c) {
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
                 const bool png = QFileInfo(file).suffix().compare(QLatin1String("png"),
                                                                   Qt::CaseInsensitive) == 0;
                 const QImage image = chartSelf(c)->picture();
                 if (!image.convertToFormat(QImage::Format_RGB32).save(file, png ? "PNG" : "BMP"))
                     c.raise(QStringLiteral("Cannot create file \"%1\"").arg(file),
                             QStringLiteral("EFCreateError"));
             }},
            // Metafiles are a Windows format; the drawing is written as SVG under the name given.
            {"SaveToMetaFile",
             [](Call &c) {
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
                 ChartControl *chart = chartSelf(c);
                 rt.ui().setClipboardPicture(chart->picture(), chart->svg());
             }},
            {"Print", [](Call &c) { printChart(c, chartSelf(c)); }},
            {"Preview", [](Call &c) { chartSelf(c)->printPreview(); }},
            {"Series",
             [](Call &c) {
                 ChartControl *chart = chartSelf(c);
                 const QList<ChartSeries *> all = [&] {
                     QList<ChartSeries *> list;
                     for (const auto &s : chart->series)
                         if (s)
                             list << s.data();
                     return list;
                 }();
                 const qint64 i = c.intArg(0);
                 if (i < 0 || i >= all.size())
                     c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                             QStringLiteral("EListError"));
                 c.setObjectResult(all[int(i)]);
             }},
            {"Axes", [](Call &c) { c.setObjectResult(chartSelf(c)->axesList, "TChartAxes"); }},
        },
        &ChartControl::staticMetaObject);
    const auto axisOf = [](ChartAxis::Side side) {
        return MemberHandler{
            "", [side](Call &c) { c.setObjectResult(chartSelf(c)->axes[side], "TChartAxis"); }};
    };
    addDeclared(
        e.findClass(QStringLiteral("TChart")),
        {
            {QStringLiteral("constructor Create(AOwner: TComponent)"), getter([&rt](Call &c) {
                 QObject *owner = c.objectArg(0);
                 auto *chart = new ChartControl;
                 AdoptScriptOwner(chart, owner);
                 if (rt.flags.Unattended)
                     chart->unattendedPreview = [&rt](ChartControl &ch) {
                         previewWithoutUser(rt, ch);
                     };
                 c.setCreated(chart, owner == nullptr);
             })},
            {QStringLiteral("function SeriesCount: Integer"), getter([](Call &c) {
                 int n = 0;
                 for (const auto &s : chartSelf(c)->series)
                     n += s ? 1 : 0;
                 c.setIntResult(n);
             })},
            {QStringLiteral("procedure RemoveSeries(ASeries: TChartSeries)"), getter([](Call &c) {
                 if (auto *s = qobject_cast<ChartSeries *>(c.objectArg(0)))
                     chartSelf(c)->removeSeries(s);
             })},
            {QStringLiteral("procedure RemoveAllSeries"), getter([](Call &c) {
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
                        const QColor color = colorOfValue(c.intArg(0));
                        chart->background = color.isValid() ? color : QColor(Qt::white);
                        chart->scheduleRebuild();
                    })},
        });
    addDeclared(e.findClass(QStringLiteral("TChartTitle")),
                {
                    {QStringLiteral("Text: TStrings"), getter([](Call &c) {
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

    // --- series ---------------------------------------------------------------------------
    const auto addPoint = [](Call &c, ChartPoint p) {
        c.setIntResult(seriesSelf(c)->add(std::move(p)));
    };
    errors << registerClassMembers(
        e, "TChartSeries",
        std::vector<MemberHandler>{
            {"AddXY",
             [addPoint](Call &c) {
                 addPoint(c, pointOf(c.realArg(0), c.realArg(1), c.stringArg(2),
                                     colorOfValue(c.intArg(3))));
             }},
            {"AddNull",
             [addPoint](Call &c) {
                 ChartPoint p;
                 p.x = seriesSelf(c)->points.size();
                 p.y = c.realArg(0);
                 p.null = true;
                 addPoint(c, p);
             }},
            {"AddNullXY",
             [addPoint](Call &c) {
                 ChartPoint p = pointOf(c.realArg(0), c.realArg(1), c.stringArg(2));
                 p.null = true;
                 addPoint(c, p);
             }},
            {"AddX",
             [addPoint](Call &c) {
                 addPoint(c, pointOf(c.realArg(0), double(seriesSelf(c)->points.size()),
                                     c.stringArg(1), colorOfValue(c.intArg(2))));
             }},
            {"AddY",
             [addPoint](Call &c) {
                 addPoint(c, pointOf(double(seriesSelf(c)->points.size()), c.realArg(0),
                                     c.stringArg(1), colorOfValue(c.intArg(2))));
             }},
            field("Title", &seriesSelf, &ChartSeries::title),
            {"XValues", [](Call &c) { c.setObjectResult(seriesSelf(c)->xValues); }},
            {"YValues", [](Call &c) { c.setObjectResult(seriesSelf(c)->yValues); }},
            field("VertAxis", &seriesSelf, &ChartSeries::vertAxis),
            field("HorizAxis", &seriesSelf, &ChartSeries::horizAxis),
        },
        &ChartSeries::staticMetaObject);
    addDeclared(
        e.findClass(QStringLiteral("TChartSeries")),
        {
            // Add puts the value along the series' value axis: Y, or X for the horizontal kinds.
            {QStringLiteral("function Add(const AValue: Double; const ALabel: string = ''; "
                            "AColor: TColor = 536870912): Integer"),
             getter([addPoint](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 const double index = double(s->points.size());
                 ChartPoint p =
                     pointOf(index, c.realArg(0), c.stringArg(1), colorOfValue(c.intArg(2)));
                 if (s->horizontal())
                     std::swap(p.x, p.y);
                 addPoint(c, p);
             })},
            {QStringLiteral("procedure Clear"), getter([](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 s->points.clear();
                 s->changed();
             })},
            {QStringLiteral("procedure Delete(ValueIndex: Integer)"), getter([](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 pointAt(c, s);
                 s->points.removeAt(int(c.intArg(0)));
                 s->changed();
             })},
            {QStringLiteral("function Count: Integer"),
             getter([](Call &c) { c.setIntResult(seriesSelf(c)->points.size()); })},
            {QStringLiteral("SeriesColor: TColor"),
             getter([](Call &c) { c.setIntResult(valueOfColor(seriesSelf(c)->seriesColor())); },
                    [](Call &c) {
                        ChartSeries *s = seriesSelf(c);
                        s->color = colorOfValue(c.intArg(0));
                        s->changed();
                    })},
            {QStringLiteral("ColorEachPoint: Boolean"),
             field("", &seriesSelf, &ChartSeries::colorEachPoint)},
            {QStringLiteral("Active: Boolean"), field("", &seriesSelf, &ChartSeries::active)},
            {QStringLiteral("ShowInLegend: Boolean"),
             field("", &seriesSelf, &ChartSeries::showInLegend)},
            {QStringLiteral("ParentChart: TChart"),
             getter([](Call &c) { c.setObjectResult(seriesSelf(c)->parentChart.data()); },
                    [](Call &c) {
                        ChartSeries *s = seriesSelf(c);
                        QObject *target = c.objectArg(0);
                        auto *chart = qobject_cast<ChartControl *>(target);
                        if (target && !chart)
                            c.raise(QStringLiteral("A series' parent must be a chart"));
                        if (chart)
                            chart->addSeries(s);
                        else if (s->parentChart)
                            s->parentChart->removeSeries(s);
                    })},
            {QStringLiteral("Marks: TSeriesMarks"), getter([](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 auto *marks = s->findChild<SeriesMarks *>(QString(), Qt::FindDirectChildrenOnly);
                 c.setObjectResult(marks ? marks : new SeriesMarks(s));
             })},
            {QStringLiteral("Pen: TChartPen"),
             getter([](Call &c) { c.setObjectResult(seriesSelf(c)->pen, "TChartPen"); })},
            {QStringLiteral("XValue[Index: Integer]: Double"),
             getter([](Call &c) { c.setRealResult(pointAt(c, seriesSelf(c)).x); },
                    [](Call &c) {
                        ChartSeries *s = seriesSelf(c);
                        pointToChange(c, s).x = c.realArg(1);
                        s->changed();
                    })},
            {QStringLiteral("YValue[Index: Integer]: Double"),
             getter([](Call &c) { c.setRealResult(pointAt(c, seriesSelf(c)).y); },
                    [](Call &c) {
                        ChartSeries *s = seriesSelf(c);
                        pointToChange(c, s).y = c.realArg(1);
                        s->changed();
                    })},
            {QStringLiteral("XLabel[Index: Integer]: string"),
             getter([](Call &c) { c.setStringResult(pointAt(c, seriesSelf(c)).label); },
                    [](Call &c) {
                        ChartSeries *s = seriesSelf(c);
                        pointToChange(c, s).label = c.stringArg(1);
                        s->changed();
                    })},
            {QStringLiteral("ValueColor[Index: Integer]: TColor"),
             getter(
                 [](Call &c) {
                     ChartSeries *s = seriesSelf(c);
                     const ChartPoint &p = pointAt(c, s);
                     c.setIntResult(valueOfColor(s->colorOf(p, int(c.intArg(0)))));
                 },
                 [](Call &c) {
                     ChartSeries *s = seriesSelf(c);
                     pointToChange(c, s).color = colorOfValue(c.intArg(1));
                     s->changed();
                 })},
        });
    addDeclared(e.findClass(QStringLiteral("TSeriesMarks")),
                {{QStringLiteral("Visible: Boolean"),
                  getter(
                      [](Call &c) {
                          auto *s = qobject_cast<ChartSeries *>(c.self()->parent());
                          c.setBoolResult(s && s->marksVisible);
                      },
                      [](Call &c) {
                          if (auto *s = qobject_cast<ChartSeries *>(c.self()->parent())) {
                              s->marksVisible = c.boolArg(0);
                              s->changed();
                          }
                      })}});
    addDeclared(e.findClass(QStringLiteral("TCustomSeries")),
                {
                    {QStringLiteral("Pointer: TSeriesPointer"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->pointer); })},
                    {QStringLiteral("LinePen: TChartPen"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->pen, "TChartPen"); })},
                });

    // Every series kind with its constructor, the kinds of the declaration tables first.
    const auto ctor = [](pascal::HostFn fn) {
        return std::vector<MemberHandler>{{"Create", std::move(fn)}};
    };
    errors << registerClassMembers(e, "THorizLineSeries",
                                   ctor(seriesConstructor<HorizLineSeries>()),
                                   &HorizLineSeries::staticMetaObject);
    errors << registerClassMembers(e, "THorizAreaSeries",
                                   ctor(seriesConstructor<HorizAreaSeries>()),
                                   &HorizAreaSeries::staticMetaObject);
    errors << registerClassMembers(e, "TChartShape", ctor(seriesConstructor<ShapeSeries>()),
                                   &ShapeSeries::staticMetaObject);
    errors << registerClassMembers(e, "TBubbleSeries", ctor(seriesConstructor<BubbleSeries>()),
                                   &BubbleSeries::staticMetaObject);
    errors << registerClassMembers(e, "TArrowSeries", ctor(seriesConstructor<ArrowSeries>()),
                                   &ArrowSeries::staticMetaObject);
    errors << registerClassMembers(
        e, "TGanttSeries",
        std::vector<MemberHandler>{{"AddGantt",
                                    [addPoint](Call &c) {
                                        ChartPoint p =
                                            pointOf(c.realArg(0), c.realArg(2), c.stringArg(3));
                                        p.extra = c.realArg(1);
                                        addPoint(c, p);
                                    }}},
        &GanttSeries::staticMetaObject);
    const QString createDeclaration = QStringLiteral("constructor Create(AOwner: TComponent)");
    e.findClass(QStringLiteral("TGanttSeries"))
        .addConstructor(createDeclaration, seriesConstructor<GanttSeries>());
    e.addClass(QStringLiteral("TCustomBarSeries"), QStringLiteral("TChartSeries"));
    const struct {
        const char *name, *ancestor;
        const QMetaObject *meta;
        pascal::HostFn create;
    } kinds[] = {
        {"TLineSeries", "TCustomSeries", &LineSeries::staticMetaObject,
         seriesConstructor<LineSeries>()},
        {"TFastLineSeries", "TChartSeries", &FastLineSeries::staticMetaObject,
         seriesConstructor<FastLineSeries>()},
        {"TBarSeries", "TCustomBarSeries", &BarSeries::staticMetaObject,
         seriesConstructor<BarSeries>()},
        {"THorizBarSeries", "TCustomBarSeries", &HorizBarSeries::staticMetaObject,
         seriesConstructor<HorizBarSeries>()},
        {"TAreaSeries", "TCustomSeries", &AreaSeries::staticMetaObject,
         seriesConstructor<AreaSeries>()},
        {"TPieSeries", "TChartSeries", &PieSeries::staticMetaObject,
         seriesConstructor<PieSeries>()},
        {"TPointSeries", "TCustomSeries", &PointSeries::staticMetaObject,
         seriesConstructor<PointSeries>()},
    };
    for (const auto &k : kinds)
        e.addClass(QLatin1String(k.name), QLatin1String(k.ancestor), k.meta)
            .addConstructor(createDeclaration, k.create);
    addDeclared(
        e.findClass(QStringLiteral("TBubbleSeries")),
        {
            {QStringLiteral("function AddBubble(const AX, AY, ARadius: Double; const AXLabel: "
                            "string = ''; const AColor: TColor = 536870912): Integer"),
             getter([addPoint](Call &c) {
                 ChartPoint p =
                     pointOf(c.realArg(0), c.realArg(1), c.stringArg(3), colorOfValue(c.intArg(4)));
                 p.extra = c.realArg(2);
                 addPoint(c, p);
             })},
            {QStringLiteral("RadiusValues: TChartValueList"),
             getter([](Call &c) { c.setObjectResult(seriesSelf(c)->extraValues); })},
        });
    addDeclared(e.findClass(QStringLiteral("TArrowSeries")),
                {
                    {QStringLiteral("function AddArrow(const X0, Y0, X1, Y1: Double; const ALabel: "
                                    "string = ''; const AColor: TColor = 536870912): Integer"),
                     getter([addPoint](Call &c) {
                         ChartPoint p = pointOf(c.realArg(0), c.realArg(1), c.stringArg(4),
                                                colorOfValue(c.intArg(5)));
                         p.extra = c.realArg(2);
                         p.extraY = c.realArg(3);
                         addPoint(c, p);
                     })},
                    {QStringLiteral("EndXValues: TChartValueList"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->extraValues); })},
                    {QStringLiteral("EndYValues: TChartValueList"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->extraYValues); })},
                });
    addDeclared(e.findClass(QStringLiteral("TGanttSeries")),
                {
                    {QStringLiteral("StartValues: TChartValueList"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->xValues); })},
                    {QStringLiteral("EndValues: TChartValueList"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->extraValues); })},
                });
    addDeclared(e.findClass(QStringLiteral("TChartShape")),
                {
                    {QStringLiteral("X0: Double"), field("", &seriesSelf, &ChartSeries::x0)},
                    {QStringLiteral("Y0: Double"), field("", &seriesSelf, &ChartSeries::y0)},
                    {QStringLiteral("X1: Double"), field("", &seriesSelf, &ChartSeries::x1)},
                    {QStringLiteral("Y1: Double"), field("", &seriesSelf, &ChartSeries::y1)},
                    {QStringLiteral("Style: TChartShapeStyle"),
                     field("", &seriesSelf, &ChartSeries::shapeStyle)},
                });

    // --- axes, value lists, pointer, pens, fonts -------------------------------------------
    errors << registerClassMembers(
        e, "TChartAxis",
        std::vector<MemberHandler>{
            {"AdjustMaxMin", [](Call &c) { axisSelf(c)->adjustMaxMin(); }},
            {"IsDateTime", [](Call &c) { c.setBoolResult(axisSelf(c)->isDateTime()); }},
            {"Ticks", [](Call &c) { c.setObjectResult(axisSelf(c)->ticks, "TTicks"); }},
        },
        &ChartAxis::staticMetaObject);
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
                 ChartAxis *a = axisSelf(c);
                 a->minimum = c.realArg(0);
                 a->maximum = c.realArg(1);
                 a->automatic = a->automaticMinimum = a->automaticMaximum = false;
                 a->changed();
             })},
            {QStringLiteral("Automatic: Boolean"),
             getter([](Call &c) { c.setBoolResult(axisSelf(c)->automatic); },
                    [](Call &c) {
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
                 ChartAxis *a = axisSelf(c);
                 auto *t = a->findChild<AxisTitle *>(QString(), Qt::FindDirectChildrenOnly);
                 c.setObjectResult(t ? t : new AxisTitle(a));
             })},
        });
    addDeclared(e.findClass(QStringLiteral("TChartAxisTitle")),
                {{QStringLiteral("Caption: string"),
                  getter(
                      [](Call &c) {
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

    errors << registerClassMembers(
        e, "TChartValueList",
        std::vector<MemberHandler>{field("DateTime", &valuesSelf, &ChartValueList::dateTime)},
        &ChartValueList::staticMetaObject);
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
                                const QList<double> v = valuesSelf(c)->values();
                                const qint64 i = c.intArg(0);
                                if (i < 0 || i >= v.size())
                                    c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                                            QStringLiteral("EListError"));
                                c.setRealResult(v[int(i)]);
                            });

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

    e.addClass(QStringLiteral("TTeeFont"), QStringLiteral("TFont"), &ChartFont::staticMetaObject);
    addDeclared(e.findClass(QStringLiteral("TTeeFont")),
                {
                    {QStringLiteral("Color: TColor"), field("", &fontSelf, &ChartFont::color)},
                    {QStringLiteral("Size: Integer"),
                     getter([](Call &c) { c.setIntResult(fontSelf(c)->font.pointSize()); },
                            [](Call &c) {
                                ChartFont *f = fontSelf(c);
                                f->font.setPointSize(std::max<int>(1, int(c.intArg(0))));
                                f->changed();
                            })},
                    {QStringLiteral("Name: string"),
                     getter([](Call &c) { c.setStringResult(fontSelf(c)->font.family()); },
                            [](Call &c) {
                                ChartFont *f = fontSelf(c);
                                f->font.setFamily(c.stringArg(0));
                                f->changed();
                            })},
                });
    return errors;
}

} // namespace script

#include "HostCharts.moc"
