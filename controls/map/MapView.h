#pragma once

#include "controls/map/MapGeometry.h"
#include "controls/map/MapItems.h"
#include "net/TileSource.h"

#include <QCache>
#include <QElapsedTimer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <vector>

namespace controls::map
{

// A slippy map drawn from tiles, with markers, polylines, polygons and info windows. Dragging
// pans, the wheel and the two buttons zoom; markers that crowd the view are drawn as
// clusters. What the user does is told through the signals below; the map moves markers
// while they are dragged but leaves every other consequence to its owner.
class MapView : public QWidget
{
    Q_OBJECT

public:
    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    // Where tiles come from; the map shows its background only until this is set.
    void setTileSource(std::unique_ptr<platform::net::TileSource> source);
    platform::net::TileSource *tileSource() const { return m_source.get(); }

    double centerLatitude() const { return LatitudeOf(m_center); }
    double centerLongitude() const { return LongitudeOf(m_center); }
    void setCenter(double latitude, double longitude);
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    int minZoom() const { return m_minZoom; }
    int maxZoom() const { return m_maxZoom; }
    void setZoomLimits(int minZoom, int maxZoom);
    int mapType() const { return m_mapType; }
    void setMapType(int type);
    // Wheel zooming, keyboard panning and double-click zooming may be switched off.
    void setWheelZoom(bool on) { m_wheelZoom = on; }
    void setKeyboardEnabled(bool on) { m_keyboard = on; }
    void setDoubleClickZoom(bool on) { m_doubleClickZoom = on; }
    void setPanEnabled(bool on) { m_panEnabled = on; }
    // Layers over the map (platform::net::LayerTraffic, LayerBicycling) and the default map
    // without points of interest: drawn where the tile source has tiles for them.
    void setOverlayShown(int layer, bool shown);
    bool overlayShown(int layer) const { return m_overlays.contains(layer); }
    void setPointsOfInterestHidden(bool hidden);
    // The layer drawn under everything else.
    int baseLayer() const;

    void panBy(int dx, int dy);
    // The largest zoom at which the bounds fit, centred on them.
    void zoomToBounds(const GeoBounds &bounds);
    // Screen position of a place and back; false when the place is not on the screen (the
    // position is still given).
    bool lonLatToXY(double longitude, double latitude, int &x, int &y) const;
    void xyToLonLat(int x, int y, double &longitude, double &latitude) const;

    // Markers, addressed by their index.
    const std::vector<Marker> &markers() const { return m_markers; }
    int markerCount() const { return int(m_markers.size()); }
    int addMarker(double latitude, double longitude, const QString &title = QString(), int tag = 0,
                  bool draggable = false);
    Marker *marker(int index);
    // Call after changing a marker's position through marker().
    void moveMarker(int index, double latitude, double longitude);
    bool removeMarker(int index);
    void clearMarkers();
    GeoBounds markerBounds() const;
    // The marker drawn at a widget position (the topmost); -1 when none or in a cluster.
    int markerAt(const QPoint &pos) const;
    // A marker count above which markers in the view are grouped into clusters.
    void setClusterThreshold(int count) { m_clusterThreshold = count; }

    // Call update() after changing shapes through these.
    std::vector<Polyline> &polylines() { return m_polylines; }
    std::vector<Polygon> &polygons() { return m_polygons; }

    bool openInfoWindow(int index, const QString &html);
    bool closeInfoWindow(int index);
    void closeAllInfoWindows();

    // The map as it is shown.
    QImage screenShot();
    // Tiles asked for and not yet arrived.
    int pendingTiles() const { return m_source ? m_source->pendingCount() : 0; }

signals:
    void mapClicked(double latitude, double longitude, int x, int y, Qt::MouseButton button);
    void mapDoubleClicked(double latitude, double longitude, int x, int y);
    void mapMouseEnter(double latitude, double longitude, int x, int y);
    void mapMouseExit(double latitude, double longitude, int x, int y);
    void mapMouseMove(double latitude, double longitude, int x, int y);
    void mapMoveStart(double latitude, double longitude, int x, int y);
    void mapMove(double latitude, double longitude, int x, int y);
    void mapMoveEnd(double latitude, double longitude, int x, int y);
    void mapTypeChanged(int type);
    void zoomChanged(int zoom);
    void markerClicked(int index, Qt::MouseButton button);
    void markerDoubleClicked(int index);
    void markerDragStart(int index);
    void markerDrag(int index);
    void markerDragEnd(int index);
    void markerMouseDown(int index);
    void markerMouseUp(int index);
    void markerMouseEnter(int index);
    void markerMouseExit(int index);
    void infoWindowCloseClicked(int index);
    // The user moved a point of an editable polyline or polygon.
    void polylineEdited(int index);
    void polygonEdited(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Cluster;
    // A point of an editable shape under the mouse.
    struct ShapePoint {
        bool polygon = false;
        int shape = -1;
        int point = -1;
    };
    ShapePoint shapePointAt(const QPointF &pos) const;
    QList<GeoPoint> *shapePath(const ShapePoint &at);
    double worldSize() const;
    QPointF origin() const;
    QPointF screenOf(const QPointF &world) const;
    QPointF worldOf(const QPointF &screen) const;
    void zoomAround(int zoom, const QPointF &screen);
    QRect zoomInButton() const;
    QRect zoomOutButton() const;
    QRect infoWindowRect(const Marker &m, QSizeF *textSize = nullptr) const;
    QRect infoCloseRect(const QRect &window) const;
    bool clustering(const QRectF &view) const;
    // The view widened by a pin on every side: a marker whose point lies in it may show.
    QRectF markerView() const;
    // Calls fn(marker, screen point) for each visible marker whose point lies in view.
    template <typename Fn> void forEachMarkerIn(const QRectF &view, Fn &&fn) const
    {
        for (const Marker &m : m_markers) {
            if (!m.visible)
                continue;
            const QPointF at = screenOf(m.world);
            if (view.contains(at))
                fn(m, at);
        }
    }

    void drawTiles(QPainter &p);
    bool drawLayer(QPainter &p, int layer, const QElapsedTimer &budget);
    bool drawFallback(QPainter &p, const platform::net::TileKey &key, const QRectF &target);
    void drawShapes(QPainter &p);
    void drawMarkers(QPainter &p);
    void drawInfoWindows(QPainter &p);
    void drawControls(QPainter &p);
    void tileArrived(const platform::net::TileKey &key, const QImage &image);

    std::unique_ptr<platform::net::TileSource> m_source;
    QCache<quint64, QImage> m_tiles;
    QSet<quint64> m_notLocal;
    QPointF m_center{0.5, 0.5};
    int m_zoom = 10;
    int m_minZoom = 1;
    int m_maxZoom = 19;
    int m_mapType = 0;
    bool m_wheelZoom = true;
    bool m_keyboard = true;
    bool m_doubleClickZoom = false;
    bool m_panEnabled = true;
    int m_clusterThreshold = 300;
    QSet<int> m_overlays;
    bool m_hidePointsOfInterest = false;

    std::vector<Marker> m_markers;
    std::vector<Polyline> m_polylines;
    std::vector<Polygon> m_polygons;

    // The gesture under way.
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QPointF m_pressPos;
    QPointF m_lastPos;
    int m_pressMarker = -1;
    ShapePoint m_pressShapePoint;
    bool m_dragging = false;
    int m_hoverMarker = -1;
};

} // namespace controls::map
