/*
 * A widget that shows a tiled web map with markers, polylines, polygons, info windows, zoom
 * buttons, a scale bar and the tile source's credit. The view is held as m_center in world units
 * (0..1) plus m_zoom; origin, screenOf and worldOf turn these into screen positions. paintEvent
 * draws, bottom to top, the tiles (taken from memory or the source's local store, fetched when
 * missing, and stood in for by a lower zoom's tile), the shapes, the markers (merged into cluster
 * discs when crowded), the info windows and the controls. Mouse events share the press state
 * (button, marker, shape point, drag flag) from press through move to release, where the click,
 * drag or edit signals are emitted. Tiles fetched later come back through tileArrived.
 */
#include "controls/map/MapView.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace controls::map
{

using platform::net::TileKey;

namespace
{

// Size of a pin in logical pixels; markerRect puts the pin's tip, its bottom centre, on the
// marker's position.
constexpr int pinWidth = 22;
constexpr int pinHeight = 32;
// Side in pixels of the square screen cells that gather crowded markers into one disc.
constexpr int clusterCell = 56;
// Width of an info window; its text is laid out 28 pixels narrower.
constexpr int infoWidth = 240;

// icRed and icDefault both leave the switch and get the colour returned after it.
QColor pinColour(MarkerIconColor c)
{
    switch (c) {
    case MarkerIconColor::icBlue:
        return QColor(0x2A, 0x6F, 0xDB);
    case MarkerIconColor::icGreen:
        return QColor(0x2E, 0xA0, 0x43);
    case MarkerIconColor::icPurple:
        return QColor(0x8E, 0x44, 0xAD);
    case MarkerIconColor::icRed:
    case MarkerIconColor::icDefault:
        break;
    }
    return QColor(0xE0, 0x3A, 0x2F);
}

// One pin picture per colour, drawn once: a pin is blitted, never painted path by path.
const QImage &pinImage(MarkerIconColor c)
{
    // One slot per enumerator, indexed by the enum's value; a slot is drawn on its first use and
    // kept for the rest of the run.
    static QImage pins[5];
    QImage &pin = pins[int(c)];
    if (pin.isNull()) {
        // Twice the size with a device pixel ratio of 2: the pin keeps the logical size pinWidth ×
        // pinHeight but stays sharp on high-density screens.
        pin = QImage(pinWidth * 2, pinHeight * 2, QImage::Format_ARGB32_Premultiplied);
        pin.setDevicePixelRatio(2);
        pin.fill(Qt::transparent);
        QPainter p(&pin);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const double r = pinWidth / 2.0 - 1;
        // The outline starts at the tip, curves up the left side, arcs over the head and comes
        // back down the right side to the tip.
        path.moveTo(pinWidth / 2.0, pinHeight - 1);
        path.cubicTo(pinWidth / 2.0 - 3, pinHeight - 10, 1, r + 6, 1, r + 1);
        path.arcTo(QRectF(1, 1, 2 * r, 2 * r), 180, -180);
        path.cubicTo(pinWidth - 1, r + 6, pinWidth / 2.0 + 3, pinHeight - 10, pinWidth / 2.0,
                     pinHeight - 1);
        p.setPen(QPen(pinColour(c).darker(140), 1));
        p.setBrush(pinColour(c));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // A white dot at the centre of the head.
        p.drawEllipse(QPointF(pinWidth / 2.0, r + 1), 3.5, 3.5);
    }
    return pin;
}

// Picture markers are centred on their point; pins stand above it with the tip on it. At (100,
// 100) a pin gets the rect (89, 68, 22, 32).
QRectF markerRect(const Marker &m, const QPointF &at)
{
    if (!m.image.isNull()) {
        const QSizeF size = m.imageSize.isValid() ? QSizeF(m.imageSize) : QSizeF(m.image.size());
        return QRectF(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(),
                      size.height());
    }
    return QRectF(at.x() - pinWidth / 2.0, at.y() - pinHeight, pinWidth, pinHeight);
}

} // namespace

// Sums the screen positions of a cell's markers, so the disc can be drawn at their mean.
struct MapView::Cluster {
    QPointF sum;
    int count = 0;
};

MapView::MapView(QWidget *parent) : QWidget(parent), m_tiles(768)
{
    // Mouse tracking sends moves with no button held, which hover detection needs; opaque painting
    // skips the erase because paintEvent fills the whole rect itself.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 40);
}

MapView::~MapView() = default;

// Cached tiles and the record of tiles missing from disk belong to the old source, so both are
// dropped. The highest zoom is capped at the new source's limit.
void MapView::setTileSource(std::unique_ptr<platform::net::TileSource> source)
{
    m_source = std::move(source);
    m_tiles.clear();
    m_notLocal.clear();
    if (m_source) {
        m_maxZoom = qMin(m_maxZoom, m_source->settings().maxZoom);
        connect(m_source.get(), &platform::net::TileSource::tileArrived, this,
                &MapView::tileArrived);
    }
    update();
}

// Every arriving tile is kept, also for other zooms, where it can later stand in as a fallback;
// the view repaints only for a tile of the current zoom and of a shown layer.
void MapView::tileArrived(const TileKey &key, const QImage &image)
{
    m_tiles.insert(key.packed(), new QImage(image));
    if (key.z == m_zoom && (key.mapType == baseLayer() || m_overlays.contains(key.mapType)))
        update();
}

double MapView::worldSize() const
{
    // Pixels across the whole world at the current zoom: 256 at zoom 0, 2048 at zoom 3.
    return TileSize * std::ldexp(1.0, m_zoom);
}

QPointF MapView::origin() const
{
    // The world pixel that lies under the widget's top-left corner, with the centre in the middle
    // of the widget.
    return m_center * worldSize() - QPointF(width() / 2.0, height() / 2.0);
}

QPointF MapView::screenOf(const QPointF &world) const
{
    QPointF p = world * worldSize() - origin();
    // The world repeats east and west: take the copy nearest the centre of the view.
    const double ws = worldSize();
    const double cx = width() / 2.0;
    // With ws = 1024 and cx = 400, a point at x = 1300 is 900 pixels right of the centre, more
    // than half the world, so it moves to 276.
    while (p.x() - cx > ws / 2)
        p.rx() -= ws;
    while (cx - p.x() > ws / 2)
        p.rx() += ws;
    return p;
}

QPointF MapView::worldOf(const QPointF &screen) const
{
    // Unlike screenOf it does not wrap, so x may fall outside 0..1; LongitudeOf wraps it later.
    return (screen + origin()) / worldSize();
}

void MapView::setCenter(double latitude, double longitude)
{
    m_center = WorldPoint(latitude, longitude);
    update();
}

void MapView::setZoom(int zoom)
{
    // An out-of-range zoom is clamped, and an unchanged zoom emits no signal.
    zoom = qBound(m_minZoom, zoom, m_maxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    update();
    emit zoomChanged(m_zoom);
}

void MapView::setZoomLimits(int minZoom, int maxZoom)
{
    m_minZoom = qBound(0, minZoom, 22);
    // The new upper limit is kept at or above the lower one and at or below the source's maximum
    // (22 with no source). The call after it moves the current zoom into the new range.
    m_maxZoom = qBound(m_minZoom, maxZoom, m_source ? m_source->settings().maxZoom : 22);
    setZoom(m_zoom);
}

void MapView::setMapType(int type)
{
    if (type == m_mapType)
        return;
    m_mapType = type;
    // Tiles found missing on disk are forgotten, so every tile of the new type is looked up again.
    m_notLocal.clear();
    update();
    emit mapTypeChanged(type);
}

void MapView::setOverlayShown(int layer, bool shown)
{
    if (shown)
        m_overlays.insert(layer);
    else
        m_overlays.remove(layer);
    update();
}

void MapView::setPointsOfInterestHidden(bool hidden)
{
    m_hidePointsOfInterest = hidden;
    update();
}

int MapView::baseLayer() const
{
    // With points of interest hidden, the default map type draws the plain layer when the source
    // has one; other map types are unchanged.
    if (m_mapType == platform::net::LayerDefault && m_hidePointsOfInterest && m_source &&
        m_source->hasLayer(platform::net::LayerPlain))
        return platform::net::LayerPlain;
    return m_mapType;
}

void MapView::panBy(int dx, int dy)
{
    // Screen pixels become world units. y is clamped so the centre stays inside the world; x is
    // left to grow, because screenOf and LongitudeOf wrap it.
    m_center += QPointF(dx, dy) / worldSize();
    m_center.setY(qBound(0.0, m_center.y(), 1.0));
    update();
}

void MapView::zoomAround(int zoom, const QPointF &screen)
{
    zoom = qBound(m_minZoom, zoom, m_maxZoom);
    if (zoom == m_zoom)
        return;
    // The place under the mouse stays under it.
    const QPointF anchor = worldOf(screen);
    m_zoom = zoom;
    // Solves screen = anchor × ws − (center × ws − half size) for the new centre at the new zoom,
    // so the anchor stays at the same screen position.
    m_center = anchor - (screen - QPointF(width() / 2.0, height() / 2.0)) / worldSize();
    m_center.setY(qBound(0.0, m_center.y(), 1.0));
    update();
    emit zoomChanged(m_zoom);
}

void MapView::zoomToBounds(const GeoBounds &bounds)
{
    if (bounds.isEmpty())
        return;
    // World y grows southward, so se.y is larger than nw.y.
    const QPointF nw = WorldPoint(bounds.north, bounds.west);
    const QPointF se = WorldPoint(bounds.south, bounds.east);
    m_center = (nw + se) / 2;
    // The floor keeps a single point from dividing by zero; such bounds then get the highest zoom
    // m_maxZoom allows.
    const double w = qMax(1e-12, se.x() - nw.x()), h = qMax(1e-12, se.y() - nw.y());
    const double margin = 40;
    const double room =
        qMin((width() - margin) / (w * TileSize), (height() - margin) / (h * TileSize));
    // room is the magnification that fits the box at zoom 0, and zoom z magnifies by 2^z. A width
    // of 600 and w = 0.01 give 560 / 2.56 ≈ 218.8, so log2 ≈ 7.77 and zoom 7, where the box spans
    // 328 of the 560 pixels.
    const int fit = room > 0 ? int(std::floor(std::log2(room))) : m_minZoom;
    const int z = qBound(m_minZoom, fit, m_maxZoom);
    // zoomChanged is emitted only when the zoom changes; a change of centre alone emits nothing.
    update();
    if (z != m_zoom) {
        m_zoom = z;
        emit zoomChanged(m_zoom);
    }
}

bool MapView::lonLatToXY(double longitude, double latitude, int &x, int &y) const
{
    // x and y are written even when the point falls outside the widget and false is returned.
    const QPointF p = screenOf(WorldPoint(latitude, longitude));
    x = int(std::lround(p.x()));
    y = int(std::lround(p.y()));
    return rect().contains(x, y);
}

void MapView::xyToLonLat(int x, int y, double &longitude, double &latitude) const
{
    const QPointF w = worldOf(QPointF(x, y));
    longitude = LongitudeOf(w);
    // Latitude uses y clamped to the world, while longitude wraps.
    latitude = LatitudeOf(QPointF(w.x(), qBound(0.0, w.y(), 1.0)));
}

int MapView::addMarker(double latitude, double longitude, const QString &title, int tag,
                       bool draggable)
{
    Marker m;
    m.latitude = latitude;
    m.longitude = longitude;
    m.title = title;
    m.tag = tag;
    m.draggable = draggable;
    m.world = WorldPoint(latitude, longitude);
    m_markers.push_back(std::move(m));
    update();
    // A marker's index is its position in the list; removing a marker shifts every later index
    // down by one.
    return int(m_markers.size()) - 1;
}

Marker *MapView::marker(int index)
{
    // Out-of-range indices give null, which every caller here tests.
    return index >= 0 && index < markerCount() ? &m_markers[size_t(index)] : nullptr;
}

void MapView::moveMarker(int index, double latitude, double longitude)
{
    if (Marker *m = marker(index)) {
        m->latitude = latitude;
        m->longitude = longitude;
        m->world = WorldPoint(latitude, longitude);
        update();
    }
}

bool MapView::removeMarker(int index)
{
    if (!marker(index))
        return false;
    // Later markers move down one place, so the hover index follows them; the pressed marker is
    // forgotten, since its index may now name another marker.
    m_markers.erase(m_markers.begin() + index);
    if (m_hoverMarker == index)
        m_hoverMarker = -1;
    else if (m_hoverMarker > index)
        --m_hoverMarker;
    m_pressMarker = -1;
    update();
    return true;
}

void MapView::clearMarkers()
{
    m_markers.clear();
    m_hoverMarker = -1;
    m_pressMarker = -1;
    update();
}

GeoBounds MapView::markerBounds() const
{
    // With no visible marker the bounds stay empty, and zoomToBounds then does nothing.
    GeoBounds b;
    for (const Marker &m : m_markers)
        if (m.visible)
            b.add(m.latitude, m.longitude);
    return b;
}

QRectF MapView::markerView() const
{
    // Widened by one pin on each side, so a marker whose pin reaches into the view still counts
    // and is drawn.
    return QRectF(rect()).adjusted(-pinWidth, -pinHeight, pinWidth, pinHeight);
}

bool MapView::clustering(const QRectF &view) const
{
    // If there are no more markers than the threshold in all, there cannot be more in view. The
    // loop below stops as soon as the count passes it.
    if (int(m_markers.size()) <= m_clusterThreshold)
        return false;
    int inView = 0;
    for (const Marker &m : m_markers)
        if (m.visible && view.contains(screenOf(m.world)) && ++inView > m_clusterThreshold)
            return true;
    return false;
}

int MapView::markerAt(const QPoint &pos) const
{
    const QRectF view = markerView();
    // In cluster mode single markers are not hit-tested, so no marker is found.
    if (clustering(view))
        return -1;
    // From last to first, because later markers are drawn on top of earlier ones.
    for (int i = markerCount() - 1; i >= 0; --i) {
        const Marker &m = m_markers[size_t(i)];
        if (m.visible && markerRect(m, screenOf(m.world)).contains(pos))
            return i;
    }
    return -1;
}

bool MapView::openInfoWindow(int index, const QString &html)
{
    Marker *m = marker(index);
    if (!m)
        return false;
    m->infoHtml = html;
    m->infoOpen = true;
    update();
    return true;
}

bool MapView::closeInfoWindow(int index)
{
    Marker *m = marker(index);
    if (!m)
        return false;
    m->infoOpen = false;
    update();
    return true;
}

void MapView::closeAllInfoWindows()
{
    for (Marker &m : m_markers)
        m.infoOpen = false;
    update();
}

QImage MapView::screenShot()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    render(&image);
    return image;
}

QRect MapView::zoomInButton() const
{
    return QRect(10, 10, 28, 28);
}

QRect MapView::zoomOutButton() const
{
    return QRect(10, 40, 28, 28);
}

QRect MapView::infoWindowRect(const Marker &m, QSizeF *textSize) const
{
    // Same HTML and text width as drawInfoWindows, so the box fits the drawn text.
    QTextDocument doc;
    doc.setHtml(m.infoHtml);
    doc.setTextWidth(infoWidth - 28);
    const QSizeF size = doc.size();
    if (textSize)
        *textSize = size;
    const QPointF at = screenOf(m.world);
    // Six pixels of padding above and below the text. The box sits above the pin's head, or above
    // the point for a picture marker, with 8 pixels left for the arrow.
    const int h = int(std::ceil(size.height())) + 12;
    const int top = int(at.y()) - (m.image.isNull() ? pinHeight : 0) - h - 8;
    return QRect(int(at.x()) - infoWidth / 2, top, infoWidth, h);
}

QRect MapView::infoCloseRect(const QRect &window) const
{
    // A 14-pixel square near the window's top-right corner; mousePressEvent tests clicks against
    // it.
    return QRect(window.right() - 18, window.top() + 4, 14, 14);
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // This colour shows wherever neither a tile nor a fallback is drawn.
    p.fillRect(rect(), QColor(0xE6, 0xE4, 0xE0));
    drawTiles(p);
    // Antialiasing applies only to the layers drawn after the tiles.
    p.setRenderHint(QPainter::Antialiasing);
    drawShapes(p);
    drawMarkers(p);
    drawInfoWindows(p);
    drawControls(p);
}

bool MapView::drawFallback(QPainter &p, const TileKey &key, const QRectF &target)
{
    // A tile of a lower zoom that is at hand stands in, enlarged, until the real one comes.
    for (int up = 1; up <= 4 && key.z - up >= 0; ++up) {
        // Tile numbers halve with each zoom level up. z = 10, x = 513, y = 300 with up = 1 gives z
        // = 9, x = 256, y = 150.
        const TileKey parent{key.mapType, key.z - up, key.x >> up, key.y >> up};
        if (const QImage *img = m_tiles.object(parent.packed())) {
            const int parts = 1 << up;
            const double side = img->width() / double(parts);
            // parts = 2 on a 256-pixel image gives side = 128; x % 2 = 1 and y % 2 = 0 take the
            // source (128, 0, 128, 128), the top-right quarter.
            const QRectF source((key.x % parts) * side, (key.y % parts) * side, side, side);
            p.drawImage(target, *img, source);
            return true;
        }
    }
    return false;
}

void MapView::drawTiles(QPainter &p)
{
    if (!m_source)
        return;
    // Decoding tiles from disk is the slow part of a frame: past a budget the rest wait for
    // the next frame, shown meanwhile by a lower zoom's tile.
    QElapsedTimer budget;
    budget.start();
    // One budget serves the base layer and all overlays. If any layer put tiles off, a single-shot
    // timer paints again once the event loop runs, and the next frame loads them.
    bool deferred = drawLayer(p, baseLayer(), budget);
    for (int overlay : {platform::net::LayerTraffic, platform::net::LayerBicycling})
        if (m_overlays.contains(overlay) && m_source->hasLayer(overlay))
            deferred = drawLayer(p, overlay, budget) || deferred;
    if (deferred)
        QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
}

bool MapView::drawLayer(QPainter &p, int layer, const QElapsedTimer &budget)
{
    // x is not clamped, because the world repeats east and west. y is clamped to rows 0..n−1,
    // because there are no tiles above or below the world.
    const int n = 1 << m_zoom;
    const QPointF o = origin();
    const int x0 = int(std::floor(o.x() / TileSize));
    const int x1 = int(std::floor((o.x() + width()) / TileSize));
    const int y0 = qMax(0, int(std::floor(o.y() / TileSize)));
    const int y1 = qMin(n - 1, int(std::floor((o.y() + height()) / TileSize)));
    bool deferred = false;
    for (int ty = y0; ty <= y1; ++ty)
        for (int tx = x0; tx <= x1; ++tx) {
            // Wraps the column into 0..n−1, also when it is negative: tx = −1 with n = 4 gives 3.
            const TileKey key{layer, m_zoom, ((tx % n) + n) % n, ty};
            const QRectF target(tx * TileSize - o.x(), ty * TileSize - o.y(), TileSize, TileSize);
            const quint64 id = key.packed();
            const QImage *img = m_tiles.object(id);
            bool skipped = false;
            // Once 10 ms of this frame have passed, a tile that is neither in memory nor known to
            // be missing on disk is put off to the next frame and not fetched now.
            if (!img && !m_notLocal.contains(id) && budget.elapsed() >= 10) {
                skipped = deferred = true;
            } else if (!img && !m_notLocal.contains(id)) {
                bool stale = false;
                // A stale local tile is still shown, and a fresh copy is fetched for it.
                QImage local = m_source->localTile(key, &stale);
                if (!local.isNull()) {
                    m_tiles.insert(id, new QImage(std::move(local)));
                    img = m_tiles.object(id);
                    if (stale)
                        m_source->fetch(key);
                } else {
                    // Remembering the miss keeps later frames from asking the disk again; the
                    // fetch below asks the source for the tile.
                    m_notLocal.insert(id);
                }
            }
            if (img) {
                p.drawImage(target, *img);
                continue;
            }
            // A lower zoom's tile stands in while the fetched one is on its way.
            drawFallback(p, key, target);
            if (!skipped)
                m_source->fetch(key);
        }
    return deferred;
}

void MapView::drawShapes(QPainter &p)
{
    // Shapes are placed with origin alone, without screenOf's choice of the nearest world copy.
    const auto toScreen = [this](const QList<GeoPoint> &path) {
        QPolygonF poly;
        poly.reserve(path.size());
        for (const GeoPoint &g : path)
            poly << (WorldPoint(g.latitude, g.longitude) * worldSize() - origin());
        return poly;
    };
    for (const Polygon &pg : m_polygons) {
        // A polygon needs at least three points and a line at least two.
        if (!pg.visible || pg.path.size() < 3)
            continue;
        // A border width of 0 draws no outline.
        p.setPen(pg.borderWidth > 0 ? QPen(pg.borderColor, pg.borderWidth) : QPen(Qt::NoPen));
        p.setBrush(pg.fillColor);
        p.drawPolygon(toScreen(pg.path));
    }
    p.setBrush(Qt::NoBrush);
    for (const Polyline &pl : m_polylines) {
        if (!pl.visible || pl.path.size() < 2)
            continue;
        p.setPen(QPen(pl.color, qMax(1, pl.width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(toScreen(pl.path));
    }
    // The points the user may drag.
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    // 8-pixel squares centred on the points; shapePointAt takes a hit within 5 pixels.
    const auto handles = [&](const QList<GeoPoint> &path) {
        for (const QPointF &at : toScreen(path))
            p.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
    };
    for (const Polygon &pg : m_polygons)
        if (pg.visible && pg.editable)
            handles(pg.path);
    for (const Polyline &pl : m_polylines)
        if (pl.visible && pl.editable)
            handles(pl.path);
}

MapView::ShapePoint MapView::shapePointAt(const QPointF &pos) const
{
    const auto find = [&](const QList<GeoPoint> &path) {
        // From the last point down, so of two close points the later one is found.
        for (int i = int(path.size()) - 1; i >= 0; --i) {
            const QPointF at =
                WorldPoint(path[i].latitude, path[i].longitude) * worldSize() - origin();
            if (qAbs(at.x() - pos.x()) <= 5 && qAbs(at.y() - pos.y()) <= 5)
                return i;
        }
        return -1;
    };
    // The topmost first: lines are drawn over polygons.
    for (int i = int(m_polylines.size()) - 1; i >= 0; --i)
        if (const Polyline &pl = m_polylines[size_t(i)]; pl.visible && pl.editable)
            if (const int point = find(pl.path); point >= 0)
                return {false, i, point};
    for (int i = int(m_polygons.size()) - 1; i >= 0; --i)
        if (const Polygon &pg = m_polygons[size_t(i)]; pg.visible && pg.editable)
            if (const int point = find(pg.path); point >= 0)
                return {true, i, point};
    // Returned when no editable point is near.
    return {};
}

// Gives null when the shape or point index no longer exists, for instance after the shape changed
// since the press.
QList<GeoPoint> *MapView::shapePath(const ShapePoint &at)
{
    QList<GeoPoint> *path = nullptr;
    if (at.polygon && at.shape >= 0 && at.shape < int(m_polygons.size()))
        path = &m_polygons[size_t(at.shape)].path;
    else if (!at.polygon && at.shape >= 0 && at.shape < int(m_polylines.size()))
        path = &m_polylines[size_t(at.shape)].path;
    return path && at.point >= 0 && at.point < path->size() ? path : nullptr;
}

void MapView::drawMarkers(QPainter &p)
{
    const QRectF view = markerView();
    if (clustering(view)) {
        // Crowded: one disc per cell of the screen with the number of markers in it.
        const int cols = width() / clusterCell + 3, rows = height() / clusterCell + 3;
        std::vector<Cluster> cells(size_t(cols * rows));
        forEachMarkerIn(view, [&](const Marker &, const QPointF &at) {
            const int cx = int((at.x() + pinWidth) / clusterCell);
            const int cy = int((at.y() + pinHeight) / clusterCell);
            if (cx < 0 || cy < 0 || cx >= cols || cy >= rows)
                return;
            Cluster &c = cells[size_t(cy * cols + cx)];
            c.sum += at;
            ++c.count;
        });
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        for (const Cluster &c : cells) {
            if (c.count == 0)
                continue;
            // The disc goes at the mean of its members; a cell with one marker shows a default
            // pin, whatever that marker's colour or picture.
            const QPointF at = c.sum / c.count;
            if (c.count == 1) {
                p.drawImage(QPointF(at.x() - pinWidth / 2.0, at.y() - pinHeight),
                            pinImage(MarkerIconColor::icDefault));
                continue;
            }
            // The disc grows with each extra digit of the count, and its colour changes once the
            // count reaches 100.
            const double r = c.count < 10 ? 13 : c.count < 100 ? 16 : c.count < 1000 ? 19 : 22;
            p.setPen(QPen(QColor(255, 255, 255, 200), 3));
            p.setBrush(c.count < 100 ? QColor(0x2A, 0x6F, 0xDB) : QColor(0xE0, 0x3A, 0x2F));
            p.drawEllipse(at, r, r);
            p.setPen(Qt::white);
            p.drawText(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
                       QString::number(c.count));
        }
        return;
    }
    forEachMarkerIn(view, [&](const Marker &m, const QPointF &at) {
        const QRectF r = markerRect(m, at);
        // Pictures are scaled into their rect, while pins are copied at their own size.
        if (!m.image.isNull())
            p.drawImage(r, m.image);
        else
            p.drawImage(r.topLeft(), pinImage(m.iconColor));
    });
}

void MapView::drawInfoWindows(QPainter &p)
{
    for (const Marker &m : m_markers) {
        if (!m.infoOpen || !m.visible)
            continue;
        // Info windows are drawn for open, visible markers, in cluster mode too.
        const QRect box = infoWindowRect(m);
        const QPointF tip(screenOf(m.world).x(), box.bottom() + 8);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        QPolygonF arrow;
        arrow << QPointF(tip.x() - 8, box.bottom()) << tip << QPointF(tip.x() + 8, box.bottom());
        path.addPolygon(arrow);
        // Merging the arrow into the box gives one outline, so no border line crosses the arrow's
        // base.
        path = path.simplified();
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.setBrush(Qt::white);
        p.drawPath(path);
        QTextDocument doc;
        doc.setHtml(m.infoHtml);
        doc.setTextWidth(infoWidth - 28);
        p.save();
        // Six pixels of padding, matching the 12 that infoWindowRect adds to the height.
        p.translate(box.left() + 6, box.top() + 6);
        doc.drawContents(&p);
        p.restore();
        const QRect close = infoCloseRect(box);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
        p.drawLine(close.topLeft() + QPoint(3, 3), close.bottomRight() - QPoint(3, 3));
        p.drawLine(close.topRight() + QPoint(-3, 3), close.bottomLeft() + QPoint(3, -3));
    }
}

void MapView::drawControls(QPainter &p)
{
    // Zoom buttons.
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    // Both buttons share one pen and brush.
    for (const QRect &r : {zoomInButton(), zoomOutButton()}) {
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRoundedRect(r, 4, 4);
    }
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    const QPoint in = zoomInButton().center(), out = zoomOutButton().center();
    // A plus sign on the zoom-in button and a minus sign on the zoom-out button.
    p.drawLine(in - QPoint(6, 0), in + QPoint(6, 0));
    p.drawLine(in - QPoint(0, 6), in + QPoint(0, 6));
    p.drawLine(out - QPoint(6, 0), out + QPoint(6, 0));

    // Scale bar: the longest round length that fits in 100 pixels at the centre's latitude.
    const double mpp = MetresPerPixel(centerLatitude(), m_zoom);
    // At 3.2 m per pixel, 100 pixels are 320 m, which rounds down to 200 m, drawn as lround(62.5)
    // = 63 pixels.
    const double metres = RoundScaleLength(mpp * 100);
    if (metres > 0) {
        const int len = int(std::lround(metres / mpp));
        // 1000 m and up are shown in kilometres, so 2000 reads "2 km".
        const QString label = metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000)
                                             : QStringLiteral("%1 m").arg(metres);
        const int x = 10, y = height() - 12;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 180));
        p.drawRect(x - 2, y - 16, len + 4, 18);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
        p.drawLine(x, y, x + len, y);
        p.drawLine(x, y, x, y - 5);
        p.drawLine(x + len, y, x + len, y - 5);
        QFont f = font();
        f.setPointSizeF(qMax(6.0, f.pointSizeF() * 0.85));
        p.setFont(f);
        p.drawText(QRect(x + 3, y - 16, len, 14), Qt::AlignLeft | Qt::AlignVCenter, label);
    }

    // The tile server's credit, as its terms ask.
    if (m_source && !m_source->settings().attribution.isEmpty()) {
        const QString text = m_source->settings().attribution;
        QFont f = font();
        f.setPointSizeF(qMax(6.0, f.pointSizeF() * 0.8));
        p.setFont(f);
        const QFontMetrics fm(f);
        // Set in the bottom-right corner with 4 pixels of padding on each side of the text.
        const QRect r(width() - fm.horizontalAdvance(text) - 10, height() - fm.height() - 2,
                      fm.horizontalAdvance(text) + 8, fm.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 190));
        p.drawRect(r);
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.drawText(r, Qt::AlignCenter, text);
    }
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Each press starts afresh: no drag and no pressed marker.
    m_pressButton = event->button();
    m_pressPos = m_lastPos = event->position();
    m_dragging = false;
    m_pressMarker = -1;
    if (event->button() == Qt::LeftButton) {
        if (zoomInButton().contains(pos) || zoomOutButton().contains(pos)) {
            // The zoom buttons act on the press. Clearing m_pressButton makes the later moves and
            // release ignore this press.
            setZoom(m_zoom + (zoomInButton().contains(pos) ? 1 : -1));
            m_pressButton = Qt::NoButton;
            return;
        }
        // Topmost first. A click on a close box closes that window and ends the handling, so no
        // marker or map signal follows.
        for (int i = markerCount() - 1; i >= 0; --i) {
            const Marker &m = m_markers[size_t(i)];
            if (m.infoOpen && m.visible && infoCloseRect(infoWindowRect(m)).contains(pos)) {
                m_markers[size_t(i)].infoOpen = false;
                update();
                m_pressButton = Qt::NoButton;
                emit infoWindowCloseClicked(i);
                return;
            }
        }
    }
    // Markers are hit by any button; shape handles are looked for only with the left button and
    // only when no marker was hit.
    m_pressMarker = markerAt(pos);
    m_pressShapePoint = {};
    if (m_pressMarker >= 0)
        emit markerMouseDown(m_pressMarker);
    else if (event->button() == Qt::LeftButton)
        m_pressShapePoint = shapePointAt(event->position());
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    double lat, lon;
    // The position is converted up front for the mapMouseMove signal at the end.
    xyToLonLat(int(pos.x()), int(pos.y()), lon, lat);
    if (m_pressButton == Qt::LeftButton) {
        // A 4-pixel dead zone, measured as a Manhattan length, keeps a shaky click from turning
        // into a drag.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() < 4)
            return;
        // A pressed marker that is not draggable does not move; its press goes on to the checks
        // below and can pan the map.
        const Marker *pressed = m_pressMarker >= 0 ? marker(m_pressMarker) : nullptr;
        if (pressed && pressed->draggable) {
            if (!m_dragging) {
                m_dragging = true;
                emit markerDragStart(m_pressMarker);
            }
            // Fetched again because a handler of markerDragStart may have removed the marker.
            const Marker *m = marker(m_pressMarker);
            if (!m)
                return;
            // The pin's tip follows the mouse as it was grabbed.
            const QPointF tip = worldOf(screenOf(m->world) + (pos - m_lastPos));
            moveMarker(m_pressMarker, LatitudeOf(QPointF(tip.x(), qBound(0.0, tip.y(), 1.0))),
                       LongitudeOf(tip));
            m_lastPos = pos;
            emit markerDrag(m_pressMarker);
            return;
        }
        if (QList<GeoPoint> *path = shapePath(m_pressShapePoint)) {
            m_dragging = true;
            const QPointF w = worldOf(pos);
            (*path)[m_pressShapePoint.point] =
                GeoPoint{LatitudeOf(QPointF(w.x(), qBound(0.0, w.y(), 1.0))), LongitudeOf(w)};
            update();
            return;
        }
        if (!m_panEnabled)
            return;
        if (!m_dragging) {
            m_dragging = true;
            // Once the map pans, the marker under the press is forgotten, so its release emits no
            // marker signals.
            m_pressMarker = -1;
            emit mapMoveStart(centerLatitude(), centerLongitude(), int(pos.x()), int(pos.y()));
        }
        const QPointF delta = pos - m_lastPos;
        m_lastPos = pos;
        // The view moves against the mouse so the map follows the cursor, in whole pixels.
        panBy(int(std::lround(-delta.x())), int(std::lround(-delta.y())));
        emit mapMove(centerLatitude(), centerLongitude(), int(pos.x()), int(pos.y()));
        return;
    }
    // While a button other than the left one is held, the hover stays as it was.
    const int hover = m_pressButton == Qt::NoButton ? markerAt(pos.toPoint()) : m_hoverMarker;
    if (hover != m_hoverMarker) {
        if (m_hoverMarker >= 0)
            emit markerMouseExit(m_hoverMarker);
        m_hoverMarker = hover;
        if (hover >= 0) {
            setToolTip(m_markers[size_t(hover)].title);
            emit markerMouseEnter(hover);
        } else {
            setToolTip(QString());
        }
    }
    emit mapMouseMove(lat, lon, int(pos.x()), int(pos.y()));
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    // Ignores releases of other buttons and of presses already used by a zoom button or a close
    // box.
    if (m_pressButton == Qt::NoButton || event->button() != m_pressButton)
        return;
    const QPointF pos = event->position();
    const int pressed = m_pressMarker;
    const bool dragged = m_dragging;
    // All press state is read and reset before any signal is emitted, so handlers see the widget
    // idle.
    const ShapePoint shapePoint = std::exchange(m_pressShapePoint, ShapePoint{});
    m_pressButton = Qt::NoButton;
    m_dragging = false;
    m_pressMarker = -1;
    // Edit signals follow only an actual drag of a point that still exists.
    if (dragged && shapePath(shapePoint)) {
        if (shapePoint.polygon)
            emit polygonEdited(shapePoint.shape);
        else
            emit polylineEdited(shapePoint.shape);
        return;
    }
    if (pressed >= 0)
        emit markerMouseUp(pressed);
    if (dragged) {
        // A marker removed during its drag ends as a map move instead.
        if (pressed >= 0 && marker(pressed))
            emit markerDragEnd(pressed);
        else
            emit mapMoveEnd(centerLatitude(), centerLongitude(), int(pos.x()), int(pos.y()));
        return;
    }
    if (pressed >= 0) {
        emit markerClicked(pressed, event->button());
        return;
    }
    // A click on a cluster opens it up.
    if (event->button() == Qt::LeftButton && markerCount() > m_clusterThreshold &&
        clustering(markerView())) {
        const QPointF p = event->position();
        bool onCluster = false;
        for (const Marker &m : m_markers)
            if (m.visible && QLineF(screenOf(m.world), p).length() < clusterCell / 2.0) {
                onCluster = true;
                break;
            }
        // At the highest zoom the click goes on to mapClicked.
        if (onCluster && m_zoom < m_maxZoom) {
            zoomAround(m_zoom + 2, p);
            return;
        }
    }
    double lat, lon;
    xyToLonLat(int(pos.x()), int(pos.y()), lon, lat);
    emit mapClicked(lat, lon, int(pos.x()), int(pos.y()), event->button());
}

void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // The press has already zoomed, so a double-click on a zoom button does nothing more.
    if (zoomInButton().contains(pos.toPoint()) || zoomOutButton().contains(pos.toPoint()))
        return;
    const int index = markerAt(pos.toPoint());
    if (index >= 0) {
        emit markerDoubleClicked(index);
        return;
    }
    double lat, lon;
    xyToLonLat(int(pos.x()), int(pos.y()), lon, lat);
    emit mapDoubleClicked(lat, lon, int(pos.x()), int(pos.y()));
    // mapDoubleClicked is emitted first, then the view zooms one level around the click if that is
    // enabled.
    if (m_doubleClickZoom && event->button() == Qt::LeftButton)
        zoomAround(m_zoom + 1, pos);
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // A wheel with zoom turned off, or one that scrolls only sideways, is ignored, so the parent
    // can use the event.
    if (!m_wheelZoom || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    // One zoom level per event, whatever the size of the delta.
    zoomAround(m_zoom + (event->angleDelta().y() > 0 ? 1 : -1), event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    if (!m_keyboard) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // Each arrow key pans 64 screen pixels.
        panBy(-64, 0);
        break;
    case Qt::Key_Right:
        panBy(64, 0);
        break;
    case Qt::Key_Up:
        panBy(0, -64);
        break;
    case Qt::Key_Down:
        panBy(0, 64);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(m_zoom + 1);
        break;
    case Qt::Key_Minus:
        setZoom(m_zoom - 1);
        break;
    default:
        // Keys not handled here go on to the base class.
        QWidget::keyPressEvent(event);
        return;
    }
}

void MapView::enterEvent(QEnterEvent *event)
{
    double lat, lon;
    const QPoint pos = event->position().toPoint();
    xyToLonLat(pos.x(), pos.y(), lon, lat);
    emit mapMouseEnter(lat, lon, pos.x(), pos.y());
}

void MapView::leaveEvent(QEvent *)
{
    // A leave event carries no position, so the cursor's global position is mapped into the
    // widget.
    const QPoint pos = mapFromGlobal(QCursor::pos());
    double lat, lon;
    xyToLonLat(pos.x(), pos.y(), lon, lat);
    // Any hover ends when the mouse leaves, before mapMouseExit is emitted.
    if (m_hoverMarker >= 0) {
        emit markerMouseExit(m_hoverMarker);
        m_hoverMarker = -1;
    }
    emit mapMouseExit(lat, lon, pos.x(), pos.y());
}

} // namespace controls::map
