// How the chart objects become a Qt Charts scene. Qt Charts has fewer series kinds than
// scripts ask for; the kinds it lacks are drawn with the parts it has: horizontal lines and
// areas as line and area series over points ordered by Y, arrows as two-point lines with a
// triangle at their end, Gantt bars as thick flat-capped lines, shapes as filled areas and
// bubbles as circles sized per point.

#include "HostChartsModel.h"

#include <pascal/formatsettings.h>
#include <pascal/stdaccess.h>

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace script::charts
{

namespace
{

// An area series does not own the lines that bound it; it takes them as children so that
// they go when the chart clears its series.
void ownLines(QAreaSeries *area)
{
    area->upperSeries()->setParent(area);
    if (area->lowerSeries())
        area->lowerSeries()->setParent(area);
}

// The points of a series between its null points, each run with the indexes it came from.
QList<QList<int>> runs(const ChartSeries *s)
{
    // The list starts with one empty run so the loop can always append to last(). For points real,
    // null, null, real it goes [[0]], then [[0],[]], stays the same at the second null, and ends
    // [[0],[3]].
    QList<QList<int>> result(1);
    for (int i = 0; i < s->points.size(); ++i) {
        if (s->points[i].null) {
            // A new run opens only after a non-empty one, so leading or repeated nulls never leave
            // empty runs in the middle.
            if (!result.last().isEmpty())
                result.append(QList<int>());
            continue;
        }
        result.last().append(i);
    }
    // A trailing null leaves an empty last run, which is dropped. An empty or all-null series
    // gives an empty list, so the line and area cases build nothing.
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

// A step for date-time labels: the smallest of the usual calendar steps that gives at most
// `most` labels over the range (in days).
double dateStep(double range, int most)
{
    // The steps are in days, smallest first. For a range of 10 days and most = 6, step 1 gives 10
    // labels (too many) and step 2 gives 5, so 2 is returned.
    static const double steps[] = {1.0 / 1440, 5.0 / 1440, 15.0 / 1440, 30.0 / 1440, 1.0 / 24,
                                   3.0 / 24,   6.0 / 24,   12.0 / 24,   1,           2,
                                   7,          14,         30,          91,          182,
                                   365,        730,        1825,        3650};
    for (double step : steps)
        if (range / step <= most)
            return step;
    // Beyond the largest listed step, a multiple of that step is used. A range of 100000 days with
    // most = 6 gives ceil(4.57) = 5, so the step is 18250.
    return std::ceil(range / most / 3650) * 3650;
}

// An axis' own increment, unless it would ask for more ticks than a chart can show.
bool usable(double increment, double range)
{
    // A zero, negative or NaN increment fails the test and leaves the ticks to the chart. A range
    // of 10 with increment 0.001 would ask for 10000 ticks, so it is refused too.
    return increment > 0 && range / increment <= 1000;
}

QScatterSeries::MarkerShape markerShape(int pointerStyle)
{
    // TSeriesPointerStyle: psRectangle, psCircle, psTriangle, psDownTriangle, psCross,
    // psDiagCross, psStar, psDiamond, psSmallDot.
    switch (pointerStyle) {
    // psCircle and psSmallDot share the circle shape; only the marker size tells them apart.
    case 1:
    case 8:
        return QScatterSeries::MarkerShapeCircle;
    // Both triangle styles get the one triangle shape the scatter series offers.
    case 2:
    case 3:
        return QScatterSeries::MarkerShapeTriangle;
    case 6:
        return QScatterSeries::MarkerShapeStar;
    case 7:
        return QScatterSeries::MarkerShapeRotatedRectangle;
    // The cross styles and any out-of-range style value are drawn as rectangles.
    default:
        return QScatterSeries::MarkerShapeRectangle;
    }
}

} // namespace

QAbstractAxis *ChartControl::qtAxis(ChartAxis::Side side) const
{
    // The array is indexed by ChartAxis::Side, so it relies on that enum's order. An entry is null
    // when buildAxes found no series on that side.
    return m_qtAxes[side];
}

void ChartControl::buildAxes()
{
    // This is in Side order: Bottom, Left, Top, Right.
    static const Qt::Alignment alignments[] = {Qt::AlignBottom, Qt::AlignLeft, Qt::AlignTop,
                                               Qt::AlignRight};
    const pascal::FormatSettings &format = pascal::formatSettings();
    for (int side = 0; side < 4; ++side) {
        ChartAxis *a = axes[side];
        // The entry is cleared first so that a side skipped as unused holds null rather than an
        // axis that rebuild has already deleted.
        m_qtAxes[side] = nullptr;
        if (!a->used())
            continue;
        // The automatic ends must be refreshed from the series before minimum and maximum are
        // read.
        a->adjustMaxMin();
        double lo = a->minimum, hi = a->maximum;
        // A script may set the minimum above the maximum; the range is still drawn low to high.
        if (hi < lo)
            std::swap(lo, hi);
        // Ends a script set beyond the numbers (or too far apart to measure) give a plain range.
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) {
            lo = 0;
            hi = 1;
        }
        // A zero-width range is widened by one each way, so values that are all 5 give the range 4
        // to 6.
        if (hi == lo) {
            lo -= 1;
            hi += 1;
        }
        QValueAxis *axis = nullptr;
        // QCategoryAxis derives from QValueAxis, so the shared setters after this branch apply to
        // both kinds of axis.
        if (a->isDateTime()) {
            // Labels at round calendar steps, written as the script's date formats write them.
            auto *dates = new QCategoryAxis;
            // Each label sits at its own value rather than between two category bounds.
            dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            dates->setStartValue(lo);
            // The script's format wins. Otherwise a span of a day or more shows dates, and a range
            // of 0.5 days shows times.
            const QString pattern = !a->dateTimeFormat.isEmpty() ? a->dateTimeFormat
                                    : hi - lo >= 1               ? format.shortDateFormat
                                                                 : format.shortTimeFormat;
            // As many labels as fit without being cut short.
            const QFontMetrics metrics(a->labelsFont->font);
            // The label for the upper end stands in for the width of every label.
            const int labelWidth =
                metrics.horizontalAdvance(pascal::formatDateTime(pattern, dateTimeOf(hi)));
            // For example, an 800-pixel-wide chart with 56-pixel labels gives 600 / 80 = 7.5,
            // which is clamped to 6 labels.
            const double room = a->horizontal()
                                    ? drawingSize().width() * 0.75 / (labelWidth + 24)
                                    : drawingSize().height() * 0.6 / (2 * metrics.height());
            // The script's own increment is used when usable() accepts it; otherwise a calendar
            // step is chosen that fits the room.
            const double step = usable(a->increment, hi - lo)
                                    ? a->increment
                                    : dateStep(hi - lo, std::clamp(int(room), 1, 6));
            QStringList seen;
            // Labels start at the first multiple of step at or above lo. The 1e-9 slack keeps
            // rounding from dropping an end, so lo = 3.5 with step 2 gives 4, 6, and so on.
            for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9; v += step) {
                const QString label = pascal::formatDateTime(pattern, dateTimeOf(v));
                // A pattern coarser than the step repeats labels; a date-only format with a
                // six-hour step, for example, would repeat each date, and only the first copy is
                // kept.
                if (label.isEmpty() || seen.contains(label) || v <= lo - 1e-9)
                    continue;
                seen << label;
                dates->append(label, v);
            }
            axis = dates;
        } else {
            axis = new QValueAxis;
            // Without a usable increment, Qt places the ticks itself.
            if (usable(a->increment, hi - lo)) {
                axis->setTickType(QValueAxis::TicksDynamic);
                // Anchoring at lo puts the ticks at lo, lo + increment, and so on.
                axis->setTickAnchor(lo);
                axis->setTickInterval(a->increment);
            }
        }
        axis->setRange(lo, hi);
        axis->setReverse(a->inverted);
        axis->setVisible(a->visible);
        axis->setTitleText(a->title);
        axis->setGridLineVisible(a->grid->visible);
        axis->setGridLineColor(a->grid->color);
        axis->setLineVisible(a->ticks->visible);
        axis->setLinePenColor(a->ticks->color);
        axis->setLabelsFont(a->labelsFont->font);
        axis->setLabelsColor(a->labelsFont->color);
        // The chart takes the axis here; rebuild removes and deletes it before the next build.
        m_chart->addAxis(axis, alignments[side]);
        m_qtAxes[side] = axis;
    }
}

void ChartControl::buildSeries(ChartSeries *s)
{
    // A series without a title is named by its object name.
    const QString name = s->title.isEmpty() ? s->objectName() : s->title;
    // Tracks whether any Qt part of this series has been attached yet, so that only the first part
    // can show a legend entry.
    bool first = true;
    const auto attach = [&](QAbstractSeries *q) {
        q->setName(name);
        m_chart->addSeries(q);
        // The part is attached to every side the series is drawn against that has a Qt axis; sides
        // without one are skipped.
        for (int side = 0; side < 4; ++side)
            if (m_qtAxes[side] && onAxis(s, ChartAxis::Side(side)))
                q->attachAxis(m_qtAxes[side]);
        // One entry per series, also where its points take several parts or bar sets.
        const QList<QLegendMarker *> markers = m_chart->legend()->markers(q);
        // For example, an arrow series attaches one line per point plus the heads, and only the
        // first line's marker can show.
        for (int i = 0; i < markers.size(); ++i)
            markers[i]->setVisible(first && i == 0 && s->showInLegend);
        first = false;
    };
    const QColor color = s->seriesColor();
    const auto linePen = [&](const QColor &c) {
        // The pen's own colour overrides the colour passed in, the width is at least 1, and a
        // hidden pen draws no line at all.
        QPen pen(s->pen->color.isValid() ? s->pen->color : c);
        pen.setWidth(std::max(1, s->pen->width));
        if (!s->pen->visible)
            pen.setStyle(Qt::NoPen);
        return pen;
    };
    // Per-point colours on a line or point series.
    const auto colorPoints = [&](QXYSeries *q, const QList<int> &indexes) {
        // k counts points in the Qt series, while indexes[k] is the model index; the two differ
        // once nulls are skipped. A run [3, 4] makes Qt point 0 model point 3.
        for (int k = 0; k < indexes.size(); ++k) {
            const ChartPoint &p = s->points[indexes[k]];
            // Points without their own colour are left alone unless colorEachPoint is set, so they
            // keep the series colour.
            if (p.color.isValid() || s->colorEachPoint)
                q->setPointConfiguration(k, QXYSeries::PointConfiguration::Color,
                                         s->colorOf(p, indexes[k]));
        }
    };
    const auto pointerColor = [&] {
        return s->pointer->color.isValid() ? s->pointer->color : color;
    };

    switch (s->kind) {
    case SeriesKind::Line:
    case SeriesKind::FastLine:
    case SeriesKind::HorizLine:
        // One Qt line per run leaves a gap at each null point. The line joins points in list
        // order, which add() keeps by Y for HorizLine.
        for (const QList<int> &run : runs(s)) {
            auto *q = new QLineSeries;
            for (int i : run)
                q->append(s->points[i].x, s->points[i].y);
            q->setPen(linePen(color));
            if (s->pointer->visible) {
                q->setPointsVisible(true);
                // A pointer size of 4 gives a 9-pixel marker.
                q->setMarkerSize(2 * s->pointer->size + 1);
            }
            colorPoints(q, run);
            attach(q);
        }
        break;
    case SeriesKind::Point:
    case SeriesKind::Bubble: {
        auto *q = new QScatterSeries;
        q->setMarkerShape(s->kind == SeriesKind::Bubble ? QScatterSeries::MarkerShapeCircle
                                                        : markerShape(s->pointer->style));
        q->setMarkerSize(2 * s->pointer->size + 1);
        q->setColor(pointerColor());
        // With a hidden frame the pen is removed, so no outline is drawn.
        if (s->pointer->frame->visible)
            q->setBorderColor(s->pointer->frame->color);
        else
            q->setPen(Qt::NoPen);
        // shown maps each Qt point index back to its model point for the colour and size settings.
        QList<int> shown;
        for (int i = 0; i < s->points.size(); ++i)
            if (!s->points[i].null) {
                q->append(s->points[i].x, s->points[i].y);
                shown << i;
            }
        colorPoints(q, shown);
        if (s->kind == SeriesKind::Bubble) {
            // Radii are in units of the vertical axis; the plot is about 70% of the height.
            const ChartAxis *axis = axes[s->vertAxis == 1 ? ChartAxis::Right : ChartAxis::Left];
            // These are the axis ends as adjustMaxMin left them in buildAxes, before they were
            // swapped or widened.
            const double range = std::abs(axis->maximum - axis->minimum);
            // For example, a 400-pixel chart with a range of 100 gives 2.8 pixels per unit, so
            // radius 10 becomes a 56-pixel circle; sizes never drop below 2.
            const double perUnit = range > 0 ? drawingSize().height() * 0.7 / range : 1;
            for (int k = 0; k < shown.size(); ++k)
                q->setPointConfiguration(k, QXYSeries::PointConfiguration::Size,
                                         std::max(2.0, 2 * s->points[shown[k]].extra * perUnit));
        }
        attach(q);
        break;
    }
    case SeriesKind::Bar:
    case SeriesKind::HorizBar: {
        const bool across = s->kind == SeriesKind::HorizBar;
        // One set per colour, stacked over zeros elsewhere, gives every bar its own colour.
        QList<QColor> colors;
        // The distinct drawn colours are collected in order of first appearance, with null points
        // included.
        for (int i = 0; i < s->points.size(); ++i)
            if (!colors.contains(s->colorOf(s->points[i], i)))
                colors << s->colorOf(s->points[i], i);
        QAbstractBarSeries *q = nullptr;
        // With colours red, blue, red, there are two stacked sets: red [y0, 0, y2] and blue [0,
        // y1, 0]. Each category then shows one bar in its own colour, and the zeros take no room.
        if (colors.size() > 1)
            q = across ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                       : new QStackedBarSeries;
        else
            q = across ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                       : new QBarSeries;
        // An empty series still gets one set, in the series colour, holding no values.
        for (const QColor &c : colors.isEmpty() ? QList<QColor>{color} : colors) {
            auto *set = new QBarSet(name);
            set->setColor(c);
            set->setBorderColor(s->pen->visible ? Qt::black : c);
            for (int i = 0; i < s->points.size(); ++i) {
                const ChartPoint &p = s->points[i];
                // Horizontal bars take their length from X, vertical bars from Y; null points and
                // other colours get 0.
                const bool mine = s->colorOf(p, i) == c && !p.null;
                *set << (mine ? (across ? p.x : p.y) : 0.0);
            }
            q->append(set);
        }
        q->setBarWidth(0.7);
        q->setLabelsVisible(s->marksVisible);
        attach(q);
        break;
    }
    case SeriesKind::Area:
    case SeriesKind::HorizArea:
        for (const QList<int> &run : runs(s)) {
            auto *upper = new QLineSeries;
            QLineSeries *lower = nullptr;
            // For HorizArea the lower line lies at X = 0 for each Y, so the fill spans sideways
            // from zero to each point.
            if (s->kind == SeriesKind::HorizArea)
                lower = new QLineSeries;
            for (int i : run) {
                upper->append(s->points[i].x, s->points[i].y);
                if (lower)
                    lower->append(0, s->points[i].y);
            }
            auto *q = new QAreaSeries(upper, lower);
            ownLines(q);
            q->setColor(color);
            // The outline is a darker shade of the fill unless the pen has a colour of its own.
            q->setPen(linePen(color.darker(130)));
            attach(q);
        }
        break;
    case SeriesKind::Pie: {
        auto *q = new QPieSeries;
        for (int i = 0; i < s->points.size(); ++i) {
            const ChartPoint &p = s->points[i];
            if (p.null)
                continue;
            // Slices take the absolute Y value, so a negative value still gets a slice of that
            // size.
            QPieSlice *slice = q->append(p.label, std::abs(p.y));
            slice->setColor(s->colorOf(p, i));
            slice->setBorderColor(Qt::black);
            slice->setLabelVisible(s->marksVisible);
        }
        attach(q);
        // A pie has one marker per slice; all of them follow showInLegend, overriding the
        // first-marker-only rule in attach.
        for (QLegendMarker *m : m_chart->legend()->markers(q))
            m->setVisible(s->showInLegend);
        break;
    }
    case SeriesKind::Arrow: {
        auto *heads = new QScatterSeries;
        heads->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
        // The heads are 2 pixels larger than the pointer marks of the same size.
        heads->setMarkerSize(2 * s->pointer->size + 3);
        heads->setColor(color);
        QList<int> shown;
        for (int i = 0; i < s->points.size(); ++i) {
            const ChartPoint &p = s->points[i];
            if (p.null)
                continue;
            auto *line = new QLineSeries;
            line->append(p.x, p.y);
            line->append(p.extra, p.extraY);
            // Each line takes its point's colour unless the pen has a colour of its own.
            line->setPen(linePen(s->colorOf(p, i)));
            attach(line);
            heads->append(p.extra, p.extraY);
            shown << i;
        }
        colorPoints(heads, shown);
        // The heads come last, so their marker is hidden, except when the series has no shown
        // points and the heads are the first part.
        attach(heads);
        break;
    }
    case SeriesKind::Gantt: {
        for (int i = 0; i < s->points.size(); ++i) {
            const ChartPoint &p = s->points[i];
            if (p.null)
                continue;
            auto *bar = new QLineSeries;
            bar->append(p.x, p.y);
            bar->append(p.extra, p.y);
            // The pen is 12 pixels wide. The flat cap ends the bar exactly at its start and end
            // values instead of half a width beyond them.
            QPen pen(s->colorOf(p, i), 12);
            pen.setCapStyle(Qt::FlatCap);
            bar->setPen(pen);
            attach(bar);
        }
        break;
    }
    case SeriesKind::Shape: {
        // TChartShapeStyle: chasRectangle, chasCircle, chasVertLine, chasHorizLine,
        // chasTriangle, chasInvertTriangle, chasLine; the others are drawn as rectangles.
        const double left = std::min(s->x0, s->x1), right = std::max(s->x0, s->x1);
        const double bottom = std::min(s->y0, s->y1), top = std::max(s->y0, s->y1);
        // Styles 2, 3 and 6 (vertical line, horizontal line, line) are drawn as lines; every other
        // style is drawn as a filled area.
        if (s->shapeStyle >= 2 && s->shapeStyle <= 6 && s->shapeStyle != 4 && s->shapeStyle != 5) {
            auto *line = new QLineSeries;
            const double midX = (left + right) / 2, midY = (bottom + top) / 2;
            if (s->shapeStyle == 2)
                line->append({QPointF(midX, bottom), QPointF(midX, top)});
            else if (s->shapeStyle == 3)
                line->append({QPointF(left, midY), QPointF(right, midY)});
            else
                line->append({QPointF(s->x0, s->y0), QPointF(s->x1, s->y1)});
            line->setPen(linePen(color));
            attach(line);
            // This break leaves the switch, so no area is built for line styles.
            break;
        }
        auto *upper = new QLineSeries, *lower = new QLineSeries;
        if (s->shapeStyle == 1) {
            const double cx = (left + right) / 2, cy = (bottom + top) / 2;
            const double rx = (right - left) / 2, ry = (top - bottom) / 2;
            // There are 49 points from the left end to the right end. The upper half-ellipse adds
            // ry·sin to the centre Y and the lower one subtracts it, so the fill between them is
            // the whole ellipse.
            for (int k = 0; k <= 48; ++k) {
                const double angle = M_PI * k / 48;
                upper->append(cx - rx * std::cos(angle), cy + ry * std::sin(angle));
                lower->append(cx - rx * std::cos(angle), cy - ry * std::sin(angle));
            }
        } else if (s->shapeStyle == 4 || s->shapeStyle == 5) {
            // Style 4 puts the apex at the top and style 5, the inverted triangle, puts it at the
            // bottom.
            const double apex = s->shapeStyle == 4 ? top : bottom;
            const double base = s->shapeStyle == 4 ? bottom : top;
            upper->append(
                {QPointF(left, base), QPointF((left + right) / 2, apex), QPointF(right, base)});
            // The lower line is the base, so only the triangle between the base and the apex is
            // filled.
            lower->append({QPointF(left, base), QPointF(right, base)});
        } else {
            upper->append({QPointF(left, top), QPointF(right, top)});
            lower->append({QPointF(left, bottom), QPointF(right, bottom)});
        }
        auto *q = new QAreaSeries(upper, lower);
        ownLines(q);
        q->setColor(color);
        q->setPen(linePen(Qt::black));
        attach(q);
        break;
    }
    }
}

void ChartControl::rebuild()
{
    // The flag is cleared first so that a rebuild that was already scheduled can be requested
    // again.
    m_pending = false;
    m_chart->removeAllSeries();
    // removeAllSeries deletes the series, but axes removed from the chart go back to the caller,
    // so they are deleted here.
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    const QStringList lines = pascal::stringsOf(title->text);
    m_chart->setTitle(title->visible ? lines.join(QLatin1Char('\n')) : QString());
    m_chart->setTitleFont(title->font->font);
    m_chart->setTitleBrush(title->font->color);
    m_chart->setBackgroundBrush(background);
    m_chart->legend()->setVisible(legend->visible);
    static const Qt::Alignment legendSides[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop,
                                                Qt::AlignBottom};
    // The legend side is indexed by TLegendAlignment order, and out-of-range values are clamped;
    // the default of 1 puts the legend on the right.
    m_chart->legend()->setAlignment(legendSides[std::clamp(legend->alignment, 0, 3)]);
    // The axes must exist before any series is built, because the series attach to m_qtAxes.
    buildAxes();
    // Several bar series of one direction stand side by side, as one bar set each.
    const QList<ChartSeries *> active = activeSeries();
    // Index 0 holds the vertical bar series and index 1 the horizontal ones, selected by the
    // boolean.
    QList<ChartSeries *> bars[2];
    const auto isBar = [](const ChartSeries *s) {
        return s->kind == SeriesKind::Bar || s->kind == SeriesKind::HorizBar;
    };
    for (ChartSeries *s : active)
        if (isBar(s))
            bars[s->kind == SeriesKind::HorizBar] << s;
    for (ChartSeries *s : active) {
        const QList<ChartSeries *> &group = bars[s->kind == SeriesKind::HorizBar];
        // A bar series alone in its direction is built like any other. A group of two or more is
        // built once, at its first member's place in the drawing order, and the other members are
        // skipped.
        if (!isBar(s) || group.size() < 2)
            buildSeries(s);
        else if (s == group.first())
            buildBarGroup(group);
    }
}

void ChartControl::buildBarGroup(const QList<ChartSeries *> &group)
{
    // Each series becomes one set, so bars stand side by side per point index. Per-point colours
    // are not used in a group.
    const bool across = group.first()->kind == SeriesKind::HorizBar;
    QAbstractBarSeries *q =
        across ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries) : new QBarSeries;
    // Series shorter than the longest are padded with zeros so that every set has one value per
    // category.
    qsizetype count = 0;
    for (const ChartSeries *s : group)
        count = std::max(count, s->points.size());
    for (const ChartSeries *s : group) {
        auto *set = new QBarSet(s->title.isEmpty() ? s->objectName() : s->title);
        set->setColor(s->seriesColor());
        set->setBorderColor(s->pen->visible ? QColor(Qt::black) : s->seriesColor());
        for (qsizetype i = 0; i < count; ++i) {
            const ChartPoint *p = i < s->points.size() ? &s->points[i] : nullptr;
            *set << (p && !p->null ? (across ? p->x : p->y) : 0.0);
        }
        q->append(set);
    }
    q->setBarWidth(0.8);
    q->setLabelsVisible(group.first()->marksVisible);
    m_chart->addSeries(q);
    // The whole group is attached to the axes of its first series.
    for (int side = 0; side < 4; ++side)
        if (m_qtAxes[side] && onAxis(group.first(), ChartAxis::Side(side)))
            q->attachAxis(m_qtAxes[side]);
    const QList<QLegendMarker *> markers = m_chart->legend()->markers(q);
    // Markers follow set order, which is group order, so each series' showInLegend governs its own
    // entry.
    for (qsizetype i = 0; i < markers.size() && i < group.size(); ++i)
        markers[i]->setVisible(group[i]->showInLegend);
}
} // namespace script::charts
