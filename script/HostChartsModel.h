#pragma once

// The objects behind the chart classes that scripts use: a chart control, its series with
// their values, axes, pens and fonts. The script changes these objects; the chart turns them
// into a Qt Charts scene again before it is painted, saved or printed, so that every series
// kind maps onto whatever Qt Charts parts draw it best.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class QIODevice;
class QPrinter;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QAbstractAxis;
class QAbstractSeries;
QT_END_NAMESPACE

namespace script::charts
{

// The chart pack's colour value that means "the series' own colour".
constexpr qint64 DefaultColor = 536870912;

enum class SeriesKind {
    Line,
    FastLine,
    Bar,
    HorizBar,
    Area,
    Pie,
    Point,
    HorizLine,
    HorizArea,
    Bubble,
    Arrow,
    Shape,
    Gantt,
};

class ChartControl;

// Something whose change must reach the picture: it asks its chart to build the scene anew.
class ChartPart : public QObject
{
    Q_OBJECT
public:
    explicit ChartPart(QObject *parent) : QObject(parent) {}
    void changed();
    ChartControl *chart() const;
};

// TChartPen and the pens derived from it (grid, ticks, hidden pens).
class ChartPen : public ChartPart
{
    Q_OBJECT
public:
    ChartPen(QObject *parent, QColor color, bool visible = true)
        : ChartPart(parent), color(color), visible(visible)
    {
    }
    QColor color;
    int width = 1;
    bool visible;
};

// TTeeFont.
class ChartFont : public ChartPart
{
    Q_OBJECT
public:
    using ChartPart::ChartPart;
    QFont font;
    QColor color = Qt::black;
};

// A TChartValueList: one column of a series' points (X, Y, or a kind's own third value).
class ChartValueList : public ChartPart
{
    Q_OBJECT
public:
    enum Column { X, Y, Extra, ExtraY };
    ChartValueList(QObject *parent, Column column) : ChartPart(parent), column(column) {}
    Column column;
    bool dateTime = false;
    QList<double> values() const;
};

// TSeriesPointer: the marks drawn at the points of line and point series.
class SeriesPointer : public ChartPart
{
    Q_OBJECT
public:
    explicit SeriesPointer(QObject *parent);
    int size = 4;
    QColor color; // invalid: the series' colour
    bool visible = false;
    int style = 0; // TSeriesPointerStyle, psRectangle first
    ChartPen *frame;
};

struct ChartPoint {
    double x = 0;
    double y = 0;
    QString label;
    QColor color; // invalid: the series' colour
    bool null = false;
    double extra = 0;  // bubble radius, arrow end X, Gantt end
    double extraY = 0; // arrow end Y
};

// TChartSeries and every series kind.
class ChartSeries : public ChartPart
{
    Q_OBJECT
public:
    ChartSeries(QObject *owner, SeriesKind kind);

    SeriesKind kind;
    QList<ChartPoint> points;
    QString title;
    QColor color; // invalid until the chart hands out the next colour of its palette
    bool active = true;
    bool colorEachPoint = false;
    bool showInLegend = true;
    bool marksVisible = false;
    int horizAxis = 1; // THorizAxis: aTopAxis, aBottomAxis, aBothHorizAxis
    int vertAxis = 0;  // TVertAxis: aLeftAxis, aRightAxis, aBothVertAxis
    ChartValueList *xValues;
    ChartValueList *yValues;
    ChartValueList *extraValues;  // bubble radii, arrow end X values, Gantt end values
    ChartValueList *extraYValues; // arrow end Y values
    SeriesPointer *pointer;
    ChartPen *pen;
    // TChartShape's corners and style (chasRectangle, chasCircle, ...).
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int shapeStyle = 0;
    QPointer<ChartControl> parentChart;

    // Adds a point where the series keeps its order (by X, or by Y for the horizontal
    // kinds); returns its index.
    int add(ChartPoint point);
    // The series' points are drawn along the vertical axis (the horizontal kinds).
    bool horizontal() const;
    // The point's colour as drawn.
    QColor colorOf(const ChartPoint &point, int index) const;
    QColor seriesColor() const;
};

// TChartAxis.
class ChartAxis : public ChartPart
{
    Q_OBJECT
public:
    enum Side { Bottom, Left, Top, Right };
    ChartAxis(QObject *parent, Side side);
    Side side;
    bool automatic = true;
    bool automaticMinimum = true;
    bool automaticMaximum = true;
    double minimum = 0;
    double maximum = 0;
    double increment = 0;
    bool visible = true;
    bool inverted = false;
    QString dateTimeFormat;
    QString title;
    ChartPen *grid;
    ChartPen *ticks;
    ChartFont *labelsFont;

    bool horizontal() const { return side == Bottom || side == Top; }
    // Whether a series on this axis has date-time values along it.
    bool isDateTime() const;
    // Whether any active series is drawn against this axis.
    bool used() const;
    // Sets the automatic ends from the values of the series on this axis.
    void adjustMaxMin();
};

// Whether the series is drawn against that axis.
bool onAxis(const ChartSeries *s, ChartAxis::Side side);

// TChartAxes.
class ChartAxes : public ChartPart
{
    Q_OBJECT
public:
    using ChartPart::ChartPart;
};

// TChartTitle: the chart's title lines (a TStrings the script edits) and their font.
class ChartTitle : public ChartPart
{
    Q_OBJECT
public:
    explicit ChartTitle(QObject *parent);
    QObject *text; // TStringList
    bool visible = true;
    ChartFont *font;
};

// TChartLegend.
class ChartLegend : public ChartPart
{
    Q_OBJECT
public:
    using ChartPart::ChartPart;
    bool visible = true;
    int alignment = 1; // TLegendAlignment: laLeft, laRight, laTop, laBottom
};

// TChart: a control that shows its series through a Qt Charts view.
class ChartControl : public QWidget
{
    Q_OBJECT
public:
    explicit ChartControl(QWidget *parent = nullptr);
    ~ChartControl() override;

    QList<QPointer<ChartSeries>> series;
    ChartAxis *axes[4];
    ChartAxes *axesList;
    ChartTitle *title;
    ChartLegend *legend;
    QColor background = Qt::white;
    bool view3D = true;

    // What the preview does without a user or a window: write the pages somewhere and say
    // where. Installed by the host; without it the preview dialog opens.
    std::function<void(ChartControl &)> unattendedPreview;

    void addSeries(ChartSeries *s);
    void removeSeries(ChartSeries *s);
    // The active series, in drawing order.
    QList<ChartSeries *> activeSeries() const;
    // The next colour of the palette for a series added to this chart.
    QColor nextColor() const;

    // Builds the scene again after a change (at once, or when the event loop next runs).
    void scheduleRebuild();
    void rebuild();

    // The chart as it shows now, drawn at its own size.
    QImage picture();
    // The chart drawn into the rectangle by painter (after rebuilding the scene).
    void paint(QPainter &painter, const QRectF &target);
    // The chart as SVG; false with error when the file cannot be written.
    bool saveSvg(const QString &file, QString *error);
    QByteArray svg();
    // Prints one page on printer (scaled to the page's width); false with error.
    bool print(QPrinter &printer, QString *error);

public slots:
    // The print preview dialog (or, without a user, unattendedPreview).
    void printPreview();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QSize drawingSize() const;
    void writeSvg(QIODevice &out);
    void buildAxes();
    void buildSeries(ChartSeries *s);
    // Bar series of one direction drawn together, each a set of bars beside the others'.
    void buildBarGroup(const QList<ChartSeries *> &group);
    QAbstractAxis *qtAxis(ChartAxis::Side side) const;

    QChartView *m_view;
    QChart *m_chart;
    QAbstractAxis *m_qtAxes[4] = {};
    bool m_pending = false;
};

// TDateTime (days since 30 December 1899) and back.
QDateTime dateTimeOf(double days);

} // namespace script::charts
