// The chart objects: series and their points, axes, pens, fonts, and the control that draws
// them, saves, copies and prints the drawing.

#include "HostChartsModel.h"

#include "store/AtomicFile.h"

#include <pascal/stdaccess.h>

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFile>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace script::charts
{

namespace
{

// The colours series take in turn (white left out: it would not show on the background).
const QList<QColor> &seriesPalette()
{
    // Fifteen colours. nextColor and colorOf cycle through them by index modulo 15.
    static const QList<QColor> colors{
        QColor(255, 0, 0),     QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
        QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128), QColor(0, 0, 128),
        QColor(128, 0, 0),     QColor(0, 255, 0),   QColor(128, 128, 0), QColor(128, 0, 128),
        QColor(192, 192, 192), QColor(0, 255, 255), QColor(0, 0, 0)};
    return colors;
}

} // namespace

// Pie series sit on no axis. horizAxis 1 or 2 puts a series on the bottom axis and 0 or 2 on the
// top. vertAxis 0 or 2 puts it on the left and 1 or 2 on the right, so 2 means both sides.
bool onAxis(const ChartSeries *s, ChartAxis::Side side)
{
    if (s->kind == SeriesKind::Pie)
        return false;
    switch (side) {
    case ChartAxis::Bottom:
        return s->horizAxis == 1 || s->horizAxis == 2;
    case ChartAxis::Top:
        return s->horizAxis == 0 || s->horizAxis == 2;
    case ChartAxis::Left:
        return s->vertAxis == 0 || s->vertAxis == 2;
    case ChartAxis::Right:
        return s->vertAxis == 1 || s->vertAxis == 2;
    }
    return false;
}

QDateTime dateTimeOf(double days)
{
    // Whole days are counted from the base date in the code, and the fraction is the time of day.
    // E.g. 1.5 gives noon on the day after the base. -0.25 floors to -1 with a fraction of 0.75,
    // giving 18:00 on the day before.
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

// --- parts ----------------------------------------------------------------------------------

ChartControl *ChartPart::chart() const
{
    // Walks up the parents. A part under a series belongs to that series' parentChart, which is
    // null once the series is detached. A part under the control belongs to the control. changed()
    // therefore does nothing for parts of a detached series.
    for (const QObject *o = this; o; o = o->parent()) {
        if (auto *s = qobject_cast<const ChartSeries *>(o))
            return s->parentChart;
        if (auto *c = qobject_cast<const ChartControl *>(o))
            return const_cast<ChartControl *>(c);
    }
    return nullptr;
}

void ChartPart::changed()
{
    if (ChartControl *c = chart())
        c->scheduleRebuild();
}

QList<double> ChartValueList::values() const
{
    QList<double> result;
    auto *s = qobject_cast<ChartSeries *>(parent());
    if (!s)
        return result;
    // Each point contributes the field that column selects. A list whose parent is not a series
    // yields an empty list.
    for (const ChartPoint &p : s->points)
        result << (column == X ? p.x : column == Y ? p.y : column == Extra ? p.extra : p.extraY);
    return result;
}

SeriesPointer::SeriesPointer(QObject *parent)
    : ChartPart(parent), frame(new ChartPen(this, Qt::black))
{
}

ChartSeries::ChartSeries(QObject *owner, SeriesKind kind)
    : ChartPart(owner), kind(kind), xValues(new ChartValueList(this, ChartValueList::X)),
      yValues(new ChartValueList(this, ChartValueList::Y)),
      extraValues(new ChartValueList(this, ChartValueList::Extra)),
      extraYValues(new ChartValueList(this, ChartValueList::ExtraY)),
      pointer(new SeriesPointer(this)), pen(new ChartPen(this, QColor()))
{
    // Pie series colour each point by default. Only Point series show their pointer, with a size
    // of 4.
    colorEachPoint = kind == SeriesKind::Pie;
    pointer->visible = kind == SeriesKind::Point;
    if (kind == SeriesKind::Point)
        pointer->size = 4;
}

bool ChartSeries::horizontal() const
{
    return kind == SeriesKind::HorizBar || kind == SeriesKind::HorizLine ||
           kind == SeriesKind::HorizArea;
}

int ChartSeries::add(ChartPoint point)
{
    // Pie, Shape, Arrow and Gantt points are appended. Other kinds keep points sorted by x, or by
    // y for horizontal kinds. upper_bound places a point after equal keys: adding x = 3 to x
    // values 1, 3, 3, 5 inserts at index 3, which is returned.
    int at = int(points.size());
    const bool ordered = kind != SeriesKind::Pie && kind != SeriesKind::Shape &&
                         kind != SeriesKind::Arrow && kind != SeriesKind::Gantt;
    if (ordered) {
        const bool byY = horizontal();
        const double key = byY ? point.y : point.x;
        auto it = std::upper_bound(
            points.begin(), points.end(), key,
            [byY](double k, const ChartPoint &p) { return k < (byY ? p.y : p.x); });
        at = int(it - points.begin());
    }
    points.insert(at, std::move(point));
    changed();
    return at;
}

QColor ChartSeries::seriesColor() const
{
    return color.isValid() ? color : seriesPalette().first();
}

QColor ChartSeries::colorOf(const ChartPoint &point, int index) const
{
    // A point's own colour comes first. Next, with colorEachPoint, the palette colour at the
    // point's index is used (index 16 gives the second colour). Otherwise the series colour is
    // used, which falls back to the first palette colour when unset.
    if (point.color.isValid())
        return point.color;
    if (colorEachPoint)
        return seriesPalette()[index % seriesPalette().size()];
    return seriesColor();
}

// --- axes ---------------------------------------------------------------------------------

ChartAxis::ChartAxis(QObject *parent, Side side)
    : ChartPart(parent), side(side), grid(new ChartPen(this, QColor(192, 192, 192))),
      ticks(new ChartPen(this, QColor(128, 128, 128))), labelsFont(new ChartFont(this))
{
}

bool ChartAxis::isDateTime() const
{
    ChartControl *c = chart();
    if (!c)
        return false;
    // True when any active series on this side has its value list for the axis' direction marked
    // dateTime: x values for a horizontal axis, y values otherwise.
    for (ChartSeries *s : c->activeSeries())
        if (onAxis(s, side) && (horizontal() ? s->xValues->dateTime : s->yValues->dateTime))
            return true;
    return false;
}

bool ChartAxis::used() const
{
    ChartControl *c = chart();
    if (!c)
        return false;
    const auto list = c->activeSeries();
    return std::any_of(list.begin(), list.end(), [this](auto *s) { return onAxis(s, side); });
}

void ChartAxis::adjustMaxMin()
{
    ChartControl *c = chart();
    // Collects the extent of every finite value that active series put on this side. Only the ends
    // whose automatic flag is set take it. With no values or no chart, each automatic end becomes
    // 0.
    bool any = false;
    double lo = 0, hi = 0;
    const auto take = [&](double v) {
        if (!std::isfinite(v)) // an overflowed value has no place on an axis
            return;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    };
    const bool across = horizontal();
    for (ChartSeries *s : c ? c->activeSeries() : QList<ChartSeries *>()) {
        if (!onAxis(s, side))
            continue;
        if (s->kind == SeriesKind::Shape) {
            take(across ? s->x0 : s->y0);
            take(across ? s->x1 : s->y1);
            continue;
        }
        int index = 0;
        for (const ChartPoint &p : s->points) {
            const int i = index++;
            if (p.null)
                continue;
            switch (s->kind) {
            // E.g. three bars give the horizontal axis -0.5 to 2.5. The vertical axis takes each
            // value and 0, so the bars stand from zero.
            case SeriesKind::Bar: // bars stand at their index, from zero
                take(across ? i - 0.5 : p.y);
                take(across ? i + 0.5 : 0);
                break;
            case SeriesKind::HorizBar:
                take(across ? p.x : i - 0.5);
                take(across ? 0 : i + 0.5);
                break;
            case SeriesKind::Area:
                take(across ? p.x : p.y);
                if (!across)
                    take(0);
                break;
            case SeriesKind::HorizArea:
                take(across ? p.x : p.y);
                if (across)
                    take(0);
                break;
            // A Gantt point runs across from x to its end in extra, and its row y takes half a
            // unit either side. A Bubble takes extra as the radius on the vertical axis only.
            case SeriesKind::Gantt:
                take(across ? p.x : p.y - 0.5);
                take(across ? p.extra : p.y + 0.5);
                break;
            case SeriesKind::Arrow:
                take(across ? p.x : p.y);
                take(across ? p.extra : p.extraY);
                break;
            case SeriesKind::Bubble:
                take(across ? p.x : p.y - p.extra);
                take(across ? p.x : p.y + p.extra);
                break;
            default:
                take(across ? p.x : p.y);
            }
        }
    }
    if (automaticMinimum)
        minimum = lo;
    if (automaticMaximum)
        maximum = hi;
}

ChartTitle::ChartTitle(QObject *parent)
    : ChartPart(parent), text(pascal::createStringList(this)), font(new ChartFont(this))
{
    font->font.setPointSize(12);
}

// --- the control ----------------------------------------------------------------------------

ChartControl::ChartControl(QWidget *parent)
    : QWidget(parent), axesList(new ChartAxes(this)), title(new ChartTitle(this)),
      legend(new ChartLegend(this)), m_view(new QChartView(this)), m_chart(m_view->chart())
{
    // The four axes are children of axesList, indexed by Side. axesList's parent is this chart,
    // which the TChartAxes members rely on to find it.
    for (int side = 0; side < 4; ++side)
        axes[side] = new ChartAxis(axesList, ChartAxis::Side(side));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_chart->setBackgroundRoundness(0);
    resize(400, 250);
    // The control starts pending, so the first showEvent or paint builds the chart.
    m_pending = true;
}

ChartControl::~ChartControl()
{
    // Series the chart owns die in QWidget's destructor, when this object is no longer a chart;
    // their last signal must not reach it then.
    for (const QPointer<ChartSeries> &s : series)
        if (s)
            disconnect(s, nullptr, this, nullptr);
}

void ChartControl::addSeries(ChartSeries *s)
{
    // Null and already-added series are ignored, and a series in another chart is removed from
    // that chart first. An uncoloured series takes the palette entry for the count of live series,
    // e.g. the third one gets index 2.
    if (!s || series.contains(s))
        return;
    if (s->parentChart && s->parentChart != this)
        s->parentChart->removeSeries(s);
    if (!s->color.isValid())
        s->color = nextColor();
    s->parentChart = this;
    series.append(s);
    // UniqueConnection keeps a single connection even if the series is removed and added again.
    // Destroying the series schedules a rebuild.
    connect(s, &QObject::destroyed, this, &ChartControl::scheduleRebuild, Qt::UniqueConnection);
    scheduleRebuild();
}

void ChartControl::removeSeries(ChartSeries *s)
{
    if (series.removeAll(s) > 0) {
        s->parentChart = nullptr;
        scheduleRebuild();
    }
}

QList<ChartSeries *> ChartControl::activeSeries() const
{
    QList<ChartSeries *> list;
    for (const QPointer<ChartSeries> &s : series)
        if (s && s->active)
            list << s.data();
    return list;
}

QColor ChartControl::nextColor() const
{
    int live = 0;
    for (const QPointer<ChartSeries> &s : series)
        live += s ? 1 : 0;
    return seriesPalette()[live % seriesPalette().size()];
}

void ChartControl::scheduleRebuild()
{
    // Once a rebuild is pending, further calls queue no more timers. A hidden chart queues none
    // and rebuilds on show or paint instead. The timer checks the flag again because a show or
    // paint may already have rebuilt.
    const bool queued = m_pending;
    m_pending = true;
    if (!queued && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (m_pending)
                rebuild();
        });
}

void ChartControl::showEvent(QShowEvent *event)
{
    if (m_pending)
        rebuild();
    QWidget::showEvent(event);
}

QSize ChartControl::drawingSize() const
{
    // A control smaller than 16 by 16 pixels is drawn at 16 by 16, so pictures, SVG and prints are
    // never empty.
    return size().expandedTo(QSize(16, 16));
}

void ChartControl::paint(QPainter &painter, const QRectF &target)
{
    // The scene must be at the drawing size before render. The chart is resized, its layout
    // activated and posted events delivered so the layout settles first. The on-screen geometry is
    // restored only while the control is visible.
    rebuild();
    const QSize size = drawingSize();
    const QRectF shown = m_chart->geometry();
    m_chart->resize(size);
    if (m_chart->layout())
        m_chart->layout()->activate();
    QCoreApplication::sendPostedEvents();
    m_view->scene()->render(&painter, target, QRectF(QPointF(0, 0), size));
    if (isVisible())
        m_chart->setGeometry(shown);
}

QImage ChartControl::picture()
{
    // The image is filled with the background colour before the scene is painted over it.
    QImage image(drawingSize(), QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(QPointF(0, 0), image.size()));
    return image;
}

void ChartControl::writeSvg(QIODevice &out)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(drawingSize());
    svg.setViewBox(QRect(QPoint(0, 0), drawingSize()));
    // The SVG title is the chart title's lines joined with spaces.
    svg.setTitle(pascal::stringsOf(title->text).join(QLatin1Char(' ')));
    QPainter painter(&svg);
    paint(painter, QRectF(QPointF(0, 0), drawingSize()));
}

bool ChartControl::saveSvg(const QString &file, QString *error)
{
    QString why;
    // The writer always reports success, so a failure comes from the atomic write itself. Its
    // reason is appended to the message.
    if (platform::writeFileAtomically(
            file,
            [&](QIODevice &out) {
                writeSvg(out);
                return true;
            },
            &why))
        return true;
    *error = QStringLiteral("Cannot create file \"%1\". %2").arg(file, why);
    return false;
}

QByteArray ChartControl::svg()
{
    QBuffer buffer;
    // Builds the SVG in memory; this is what the clipboard copy uses.
    buffer.open(QIODevice::WriteOnly);
    writeSvg(buffer);
    return buffer.data();
}

bool ChartControl::print(QPrinter &printer, QString *error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("The printer cannot start the document");
        return false;
    }
    // The chart keeps its proportions across the page's width.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize size = drawingSize();
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    paint(painter, QRectF(0, 0, size.width() * scale, size.height() * scale));
    return painter.end();
}

void ChartControl::printPreview()
{
    // When the unattended hook is set, no dialog opens and the hook handles the page.
    if (unattendedPreview) {
        unattendedPreview(*this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, window());
    // Each paint request reprints the whole chart to the preview's printer. The error text is not
    // shown.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        QString error;
        print(*p, &error);
    });
    dialog.exec();
}

} // namespace script::charts
