// The series of the chart pack: TChartSeries and every series kind with its own members.

#include "HostCharts.h"

#include "HostChartsMembers.h"
#include "HostChartsModel.h"
#include "HostLibrary.h"

#include <pascal/engine.h>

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

// Each use declares a ChartSeries subclass bound to one SeriesKind, with its own meta-object, so
// the engine can register every series kind under a distinct script class; the owner and the kind
// go straight to the ChartSeries constructor.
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

// TSeriesMarks: a view on the marks flag of its series.
class SeriesMarks : public ChartPart
{
    Q_OBJECT
public:
    using ChartPart::ChartPart;
};

// Builds the Create handler shared by every series kind; argument 0 is the script's AOwner, and
// nil is accepted.
template <typename Series> pascal::HostFn seriesConstructor()
{
    return [](Call &c) {
        QObject *owner = c.objectArg(0);
        // The series is made without a parent so that AdoptScriptOwner alone places it: a
        // non-widget object gets the owner as its Qt parent, and stays parentless when the owner
        // is nil.
        auto *s = new Series(nullptr);
        AdoptScriptOwner(s, owner);
        // The second argument tells the engine whether the series was created without an owner.
        c.setCreated(s, owner == nullptr);
    };
}

} // namespace

// Declares TSeriesMarks, the members of TChartSeries and TCustomSeries, and then each concrete
// series class with its Create and its own members; texts reported by registerClassMembers are
// gathered into the returned list instead of stopping the registration.
QStringList registerChartSeries(pascal::Engine &e)
{
    QStringList errors;
    // TSeriesMarks is added here, before the addDeclared call further down that looks it up with
    // findClass.
    e.addClass(QStringLiteral("TSeriesMarks"), QStringLiteral("TPersistent"),
               &SeriesMarks::staticMetaObject);
    // --- series ---------------------------------------------------------------------------
    const auto addPoint = [](Call &c, ChartPoint p) {
        // Every Add* member ends here: the built point is appended, and the script's result is
        // whatever the series' add returns.
        c.setIntResult(seriesSelf(c)->add(std::move(p)));
    };
    errors << registerClassMembers(
        e, "TChartSeries",
        std::vector<MemberHandler>{
            {"AddXY",
             [addPoint](Call &c) {
                 // AddXY(X, Y, Label, Color) stores the point exactly as given, with the colour
                 // converted by colorOfValue.
                 addPoint(c, pointOf(c.realArg(0), c.realArg(1), c.stringArg(2),
                                     colorOfValue(c.intArg(3))));
             }},
            {"AddNull",
             [addPoint](Call &c) {
                 ChartPoint p;
                 // X is the current count, so the null point takes the next position: with 3
                 // points already stored, the new point gets X = 3.
                 p.x = seriesSelf(c)->points.size();
                 p.y = c.realArg(0);
                 p.null = true;
                 addPoint(c, p);
             }},
            {"AddNullXY",
             [addPoint](Call &c) {
                 // AddNullXY keeps the given X, Y and label but marks the point null, the same
                 // flag AddNull sets.
                 ChartPoint p = pointOf(c.realArg(0), c.realArg(1), c.stringArg(2));
                 p.null = true;
                 addPoint(c, p);
             }},
            {"AddX",
             [addPoint](Call &c) {
                 // AddX takes the X value from the script and uses the count as Y; AddY below does
                 // the reverse, so the fourth call AddY(9) adds the point (3, 9).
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
    // addDeclared members carry their own Pascal declaration text, which gives Add its default
    // label and colour.
    addDeclared(
        e.findClass(QStringLiteral("TChartSeries")),
        {
            // Add puts the value along the series' value axis: Y, or X for the horizontal kinds.
            {QStringLiteral("function Add(const AValue: Double; const ALabel: string = ''; "
                            "AColor: TColor = 536870912): Integer"),
             getter([addPoint](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 // The count doubles as the position index, so the new point follows the existing
                 // ones along the category axis.
                 const double index = double(s->points.size());
                 ChartPoint p =
                     pointOf(index, c.realArg(0), c.stringArg(1), colorOfValue(c.intArg(2)));
                 // Example: on a horizontal kind holding two points, Add(7.5) first builds (2,
                 // 7.5), and the swap stores (7.5, 2).
                 if (s->horizontal())
                     std::swap(p.x, p.y);
                 addPoint(c, p);
             })},
            {QStringLiteral("procedure Clear"), getter([](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 s->points.clear();
                 // Each member that edits points or settings calls changed() afterwards, once the
                 // edit is complete.
                 s->changed();
             })},
            {QStringLiteral("procedure Delete(ValueIndex: Integer)"), getter([](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 // The same lookup that the indexed getters use runs on the index in argument 0
                 // before removeAt drops the point.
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
                        // The setter writes the color field with the converted value; the getter
                        // reads through seriesColor().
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
                        // qobject_cast yields null for any object that is not a ChartControl, so
                        // only a non-nil argument of another class is refused.
                        auto *chart = qobject_cast<ChartControl *>(target);
                        if (target && !chart)
                            c.raise(QStringLiteral("A series' parent must be a chart"));
                        // Attaching is left to ChartControl::addSeries; a nil argument detaches
                        // the series from its current chart, and does nothing if it has none.
                        if (chart)
                            chart->addSeries(s);
                        else if (s->parentChart)
                            s->parentChart->removeSeries(s);
                    })},
            {QStringLiteral("Marks: TSeriesMarks"), getter([](Call &c) {
                 ChartSeries *s = seriesSelf(c);
                 // The marks object is made on first read as a direct child of the series and
                 // found again afterwards, so every read returns the same object, and it is
                 // destroyed with its series.
                 auto *marks = s->findChild<SeriesMarks *>(QString(), Qt::FindDirectChildrenOnly);
                 c.setObjectResult(marks ? marks : new SeriesMarks(s));
             })},
            {QStringLiteral("Pen: TChartPen"),
             getter([](Call &c) { c.setObjectResult(seriesSelf(c)->pen, "TChartPen"); })},
            {QStringLiteral("XValue[Index: Integer]: Double"),
             getter([](Call &c) { c.setRealResult(pointAt(c, seriesSelf(c)).x); },
                    [](Call &c) {
                        ChartSeries *s = seriesSelf(c);
                        // Setters look the point up with pointToChange and getters with pointAt;
                        // the index is argument 0 and the new value argument 1.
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
                     // The colour is read through the series' colorOf with the point and its
                     // index, not from the point's colour field directly.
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
                          // TSeriesMarks keeps no state of its own: its Qt parent is the series,
                          // and when the parent is not a series the getter answers False and the
                          // setter does nothing.
                          auto *s = qobject_cast<ChartSeries *>(c.self()->parent());
                          c.setBoolResult(s && s->marksVisible);
                      },
                      [](Call &c) {
                          if (auto *s = qobject_cast<ChartSeries *>(c.self()->parent())) {
                              s->marksVisible = c.boolArg(0);
                              s->changed();
                          }
                      })}});
    // TCustomSeries is the ancestor named in the kinds table for line, area and point series; its
    // LinePen returns the same pen object as TChartSeries.Pen.
    addDeclared(e.findClass(QStringLiteral("TCustomSeries")),
                {
                    {QStringLiteral("Pointer: TSeriesPointer"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->pointer); })},
                    {QStringLiteral("LinePen: TChartPen"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->pen, "TChartPen"); })},
                });

    // Every series kind with its constructor, the kinds of the declaration tables first.
    const auto ctor = [](pascal::HostFn fn) {
        // Wraps one handler as the single Create member that registerClassMembers expects.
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
    // TGanttSeries gets AddGantt through registerClassMembers, and its Create is attached
    // separately with addConstructor right after.
    errors << registerClassMembers(
        e, "TGanttSeries",
        std::vector<MemberHandler>{{"AddGantt",
                                    [addPoint](Call &c) {
                                        // AddGantt(Start, End, Y, Label): the start becomes X,
                                        // argument 2 becomes Y, and the end goes into extra; for
                                        // example AddGantt(1, 4, 2) stores x = 1, y = 2, extra =
                                        // 4.
                                        ChartPoint p =
                                            pointOf(c.realArg(0), c.realArg(2), c.stringArg(3));
                                        p.extra = c.realArg(1);
                                        addPoint(c, p);
                                    }}},
        &GanttSeries::staticMetaObject);
    // One declaration text serves the Gantt constructor and every entry of the kinds table.
    const QString createDeclaration = QStringLiteral("constructor Create(AOwner: TComponent)");
    e.findClass(QStringLiteral("TGanttSeries"))
        .addConstructor(createDeclaration, seriesConstructor<GanttSeries>());
    // Added before the kinds table because TBarSeries and THorizBarSeries name it as their
    // ancestor.
    e.addClass(QStringLiteral("TCustomBarSeries"), QStringLiteral("TChartSeries"));
    // One row per kind: the script class name, its ancestor, the Qt meta-object and the Create
    // handler; the loop below adds each class and attaches the constructor.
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
                 // AddBubble(X, Y, Radius, Label, Color): the radius is argument 2 and is kept in
                 // extra, which RadiusValues exposes as a value list.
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
                         // AddArrow(X0, Y0, X1, Y1, Label, Color): the start is the point itself,
                         // and the end goes into extra and extraY, read back through EndXValues
                         // and EndYValues.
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
    // A Gantt bar's start list is the same xValues list that XValues returns, and its end list is
    // the extraValues list filled by AddGantt.
    addDeclared(e.findClass(QStringLiteral("TGanttSeries")),
                {
                    {QStringLiteral("StartValues: TChartValueList"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->xValues); })},
                    {QStringLiteral("EndValues: TChartValueList"),
                     getter([](Call &c) { c.setObjectResult(seriesSelf(c)->extraValues); })},
                });
    // The corners and the style of TChartShape are plain fields of the series, read and written
    // directly.
    addDeclared(e.findClass(QStringLiteral("TChartShape")),
                {
                    {QStringLiteral("X0: Double"), field("", &seriesSelf, &ChartSeries::x0)},
                    {QStringLiteral("Y0: Double"), field("", &seriesSelf, &ChartSeries::y0)},
                    {QStringLiteral("X1: Double"), field("", &seriesSelf, &ChartSeries::x1)},
                    {QStringLiteral("Y1: Double"), field("", &seriesSelf, &ChartSeries::y1)},
                    {QStringLiteral("Style: TChartShapeStyle"),
                     field("", &seriesSelf, &ChartSeries::shapeStyle)},
                });

    // Empty when no registerClassMembers call reported anything.
    return errors;
}

} // namespace script

#include "HostChartsSeries.moc"
