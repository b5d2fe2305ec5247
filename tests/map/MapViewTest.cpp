// The map widget: tiles from a loopback server, panning and zooming with the mouse, markers
// dragged, clicked and clustered, and the geometry under it.
#include "LoopbackPellory.h"

#include "controls/dbMap.h"
#include "controls/map/MapGeometry.h"
#include "controls/map/MapView.h"
#include "net/TileSource.h"

#include <QDir>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace controls::map;

namespace
{

void send(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // The global position is derived from the widget position; sendEvent delivers at once, so the
    // view's reaction can be checked right after.
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget *w, QPointF from, QPointF to)
{
    // Four moves in quarter steps with the left button held, so the view sees a drag rather than a
    // click.
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        send(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void click(QWidget *w, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    // Press and release at one spot with no move between them, which the view takes as a click.
    send(w, QEvent::MouseButtonPress, at, button, button);
    send(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

} // namespace

TEST(MapGeometry, ProjectionRoundTripsDistancesAndScaleLengths)
{
    // ±85 is near the edge of the Mercator projection; each latitude must come back from its world
    // point within 1e-9.
    for (double lat : {-85.0, -33.86, 0.0, 12.345679, 52.52, 85.0}) {
        const QPointF w = WorldPoint(lat, 13.4);
        EXPECT_NEAR(LatitudeOf(w), lat, 1e-9);
        EXPECT_NEAR(LongitudeOf(w), 13.4, 1e-9);
    }
    // Berlin to Paris is about 877.5 km; half the equator is πR with R of 6371 km, about
    // 20,015,087 m.
    EXPECT_NEAR(DistanceMetres(52.5200, 13.4050, 48.8566, 2.3522), 877'500, 1'500);
    EXPECT_DOUBLE_EQ(DistanceMetres(1, 2, 1, 2), 0);
    EXPECT_NEAR(DistanceMetres(0, 0, 0, 180), 20'015'087, 100);
    // Rounds down to a round length: 730 to 500 and 199 to 100; 2000 stays and 0 gives 0.
    EXPECT_EQ(RoundScaleLength(730), 500);
    EXPECT_EQ(RoundScaleLength(199), 100);
    EXPECT_EQ(RoundScaleLength(2000), 2000);
    EXPECT_EQ(RoundScaleLength(0), 0);
}

TEST(MapViewTest, TilesFromTheServerAreDrawnInTheirPlaces)
{
    maptest::LoopbackPellory server(maptest::FixtureWww());
    ASSERT_GT(server.port(), 0);
    QTemporaryDir cache;
    platform::net::MapSettings s;
    s.tileUrl = server.url(QStringLiteral("tiles/{z}/{x}/{y}.png"));
    s.cacheFolder = cache.path();
    MapView view;
    view.resize(512, 512);
    view.setTileSource(std::make_unique<platform::net::TileSource>(s));
    // Pinned to zoom 1, where the world is 2x2 tiles of 256 pixels and fills the 512x512 view
    // centred on 0,0.
    view.setZoomLimits(1, 1);
    view.setCenter(0, 0);
    view.screenShot(); // asks for the tiles
    QElapsedTimer t;
    t.start();
    // Waits up to 20 s for the tile requests to finish, running the event loop meanwhile.
    while (view.pendingTiles() > 0 && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    const QImage shot = view.screenShot();
    // The mask drops alpha; each quarter shows its tile's colour, and 128,250 is still in the
    // top-left tile because y is under 256.
    EXPECT_EQ(shot.pixel(128, 128) & 0xFFFFFF, 0xFF0000u); // 1/0/0
    EXPECT_EQ(shot.pixel(384, 128) & 0xFFFFFF, 0x00FF00u); // 1/1/0
    EXPECT_EQ(shot.pixel(128, 250) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(384, 300) & 0xFFFFFF, 0xFFFF00u); // 1/1/1
}

TEST(MapViewTest, DraggingPansWheelAndButtonsZoomWithinTheLimits)
{
    MapView view;
    view.resize(400, 300);
    view.setZoomLimits(2, 6);
    view.setZoom(4);
    view.setCenter(10, 20);
    QStringList heard;
    QObject::connect(&view, &MapView::mapMoveStart, [&] { heard << "start"; });
    QObject::connect(&view, &MapView::mapMoveEnd, [&] { heard << "end"; });
    QObject::connect(&view, &MapView::zoomChanged, [&](int z) { heard << QString::number(z); });
    int clicks = 0;
    double clickLat = 0, clickLon = 0;
    QObject::connect(&view, &MapView::mapClicked,
                     [&](double lat, double lon, int, int, Qt::MouseButton) {
                         ++clicks;
                         clickLat = lat;
                         clickLon = lon;
                     });

    double lon0, lat0;
    view.xyToLonLat(300, 150, lon0, lat0);
    // Dragging 100 pixels left brings the longitude that was under x=300 to the centre at x=200.
    drag(&view, QPointF(300, 150), QPointF(200, 150));
    // The place that was under the mouse went with it.
    EXPECT_NEAR(view.centerLongitude(), lon0, 0.5);
    EXPECT_EQ(clicks, 0);
    // A drag gives one start and one end and no click.
    EXPECT_EQ(heard, QStringList({"start", "end"}));

    click(&view, QPointF(250, 100));
    ASSERT_EQ(clicks, 1);
    int x, y;
    EXPECT_TRUE(view.lonLatToXY(clickLon, clickLat, x, y));
    // The clicked place maps back to the same pixel.
    EXPECT_EQ(QPoint(x, y), QPoint(250, 100));

    heard.clear();
    // Each 120 step is one zoom level; from 4 only two steps fit under the limit of 6, so just 5
    // and 6 are heard.
    for (int i = 0; i < 5; ++i) {
        QWheelEvent wheel(QPointF(200, 150), view.mapToGlobal(QPointF(200, 150)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
    }
    EXPECT_EQ(view.zoom(), 6);
    EXPECT_EQ(heard, QStringList({"5", "6"}));
    // From 6, four clicks reach the lower limit 2 and the rest change nothing; none of them counts
    // as a map click.
    for (int i = 0; i < 6; ++i)
        click(&view, QPointF(24, 54)); // the zoom-out button
    EXPECT_EQ(view.zoom(), 2);
    EXPECT_EQ(clicks, 1);
}

TEST(MapViewTest, DraggedMarkerMovesAndIsMarkedMovedClickedOneIsNamed)
{
    controls::TdbMap map;
    map.resize(400, 300);
    map.setZoom(10);
    map.setCenter(50, 10);
    map.FMarkersDraggable = true;
    map.AddMarker(7, "Stop", 50, 10);
    int x, y;
    ASSERT_TRUE(map.lonLatToXY(10, 50, x, y));
    QList<QVariantList> events;
    QStringList routers;
    QObject::connect(&map, &controls::TdbMap::routeRequested,
                     [&](const char *router, const QVariantList &args) {
                         if (QByteArray(router).contains("Marker")) {
                             routers << router;
                             events << args;
                         }
                     });
    // Grabs the marker 10 pixels above its point, where it is hit, and drags it 50 pixels east.
    drag(&map, QPointF(x, y - 10), QPointF(x + 50, y - 10));
    const Marker &m = map.markers().front();
    EXPECT_TRUE(m.moved);
    EXPECT_NEAR(m.latitude, 50, 1e-3);
    // At zoom 10 the world is 256·1024 pixels across 360 degrees, so 50 pixels are about 0.069
    // degrees.
    EXPECT_NEAR(m.longitude, 10 + 50 * 360.0 / (256 * 1024), 1e-3);
    ASSERT_TRUE(routers.contains("OnDefaultMarkerDragEnd"));
    const QVariantList end = events[routers.indexOf("OnDefaultMarkerDragEnd")];
    // The drag end sends the title, 0 and the new place.
    EXPECT_EQ(end, QVariantList({"Stop", 0, m.latitude, m.longitude}));

    routers.clear();
    events.clear();
    ASSERT_TRUE(map.lonLatToXY(m.longitude, m.latitude, x, y));
    click(&map, QPointF(x, y - 10));
    ASSERT_TRUE(routers.contains("OnDefaultMarkerClick"));
    // For a left click the three flags come out true, false, false.
    EXPECT_EQ(events[routers.indexOf("OnDefaultMarkerClick")],
              QVariantList({"Stop", 0, m.latitude, m.longitude, true, false, false}));
}

TEST(MapViewTest, TenThousandMarkersAreClusteredAndAClusterClickZoomsIn)
{
    MapView view;
    view.resize(600, 400);
    view.setZoom(8);
    view.setCenter(48, 11);
    // A 100 by 100 grid, 0.01 degrees apart, spanning 47.5 to 48.49 and 10.5 to 11.49.
    for (int i = 0; i < 10'000; ++i)
        view.addMarker(48 + (i % 100) * 0.01 - 0.5, 11 + (i / 100) * 0.01 - 0.5);
    view.screenShot();
    int x, y;
    ASSERT_TRUE(view.lonLatToXY(11, 48, x, y));
    // No single marker is hit 10 pixels above the middle of the crowd; clicking the cluster there
    // zooms from 8 to 10.
    EXPECT_EQ(view.markerAt(QPoint(x, y - 10)), -1);
    click(&view, QPointF(x, y));
    EXPECT_EQ(view.zoom(), 10);
    // Far out of the crowd the markers are single again.
    view.clearMarkers();
    view.addMarker(48, 11);
    // The lone marker at 48,11 is hit 10 pixels above the view's centre, so it is drawn as itself.
    EXPECT_EQ(view.markerAt(QPoint(300, 190)), 0);
}

TEST(MapViewTest, MapTypesOverlaysAndTheMapWithoutPointsOfInterestUseTheProjectsTiles)
{
    // Map/tiles is the default map, Map/<layer>/tiles the others; a picture per layer.
    QTemporaryDir project;
    // Writes a folder's zoom-0 tile: a solid colour, or for an overlay a transparent tile with a
    // 20x20 square from 118 to 137.
    const auto tile = [&](const QString &folder, QColor colour, bool overlay = false) {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(overlay ? QColor(Qt::transparent) : colour);
        if (overlay)
            for (int y = 118; y < 138; ++y)
                for (int x = 118; x < 138; ++x)
                    image.setPixelColor(x, y, colour);
        QDir().mkpath(project.filePath(folder + "/0/0"));
        ASSERT_TRUE(image.save(project.filePath(folder + "/0/0/0.png")));
    };
    tile("Map/tiles", Qt::red);
    tile("Map/satellite/tiles", Qt::green);
    tile("Map/plain/tiles", Qt::yellow);
    tile("Map/traffic/tiles", Qt::blue, true);
    platform::net::MapSettings s;
    // Tiles come from the project folder here, with no cache folder.
    s.tileUrl = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png");
    s.cacheFolder.clear();
    s.projectFolder = project.path() + u'/';
    MapView view;
    view.resize(256, 256);
    view.setTileSource(std::make_unique<platform::net::TileSource>(s));
    view.setZoomLimits(0, 4);
    // At zoom 0 the single 256-pixel tile fills the view; 60,60 lies outside the overlay square
    // and 128,128 inside it.
    view.setZoom(0);
    view.setCenter(0, 0);
    const auto at = [&](int x, int y) { return view.screenShot().pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(60, 60), 0xFF0000u);
    view.setOverlayShown(platform::net::LayerTraffic, true);
    // A layer with no tiles anywhere is left out.
    view.setOverlayShown(platform::net::LayerBicycling, true);
    EXPECT_EQ(at(128, 128), 0x0000FFu);
    EXPECT_EQ(at(60, 60), 0xFF0000u);
    view.setPointsOfInterestHidden(true);
    // Hiding points of interest draws the plain layer in yellow, while the traffic overlay stays.
    EXPECT_EQ(at(60, 60), 0xFFFF00u);
    EXPECT_EQ(at(128, 128), 0x0000FFu);
    view.setMapType(platform::net::LayerSatellite);
    // Satellite draws its own green tile.
    EXPECT_EQ(at(60, 60), 0x00FF00u);
    // Terrain has no tiles of its own: the default map stands in.
    view.setMapType(platform::net::LayerTerrain);
    EXPECT_EQ(at(60, 60), 0xFF0000u);
}

TEST(MapViewTest, PointsOfAnEditableLineAreDraggedOthersPanTheMap)
{
    MapView view;
    view.resize(400, 300);
    view.setZoom(6);
    view.setCenter(45, 5);
    // A line pushed like this is not editable, as the first drag below shows.
    Polyline line;
    line.path = {{45, 5}, {46, 6}};
    view.polylines().push_back(line);
    int edited = -1;
    QObject::connect(&view, &MapView::polylineEdited, [&](int index) { edited = index; });
    int x, y;
    ASSERT_TRUE(view.lonLatToXY(5, 45, x, y));
    // Drags from the line's first point 40 pixels right and 20 down.
    drag(&view, QPointF(x, y), QPointF(x + 40, y + 20));
    // Not editable: the drag panned the map, the line stayed.
    EXPECT_EQ(edited, -1);
    EXPECT_DOUBLE_EQ(view.polylines().front().path[0].latitude, 45);
    EXPECT_LT(view.centerLongitude(), 5); // the map went east with the mouse

    view.polylines().front().editable = true;
    const double centre = view.centerLongitude();
    ASSERT_TRUE(view.lonLatToXY(5, 45, x, y));
    drag(&view, QPointF(x, y), QPointF(x + 40, y + 20));
    EXPECT_EQ(edited, 0);
    // With the line editable, the drag moves its first point to the drop pixel and leaves the map
    // where it was; the second point stays.
    EXPECT_DOUBLE_EQ(view.centerLongitude(), centre);
    const GeoPoint moved = view.polylines().front().path[0];
    int mx, my;
    view.lonLatToXY(moved.longitude, moved.latitude, mx, my);
    EXPECT_EQ(QPoint(mx, my), QPoint(x + 40, y + 20));
    EXPECT_EQ(view.polylines().front().path[1].latitude, 46);
}
