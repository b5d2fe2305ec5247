// The map control's members for scripts: markers, shapes and info windows, moving the view,
// positions and distances, routes and points of interest from files.

#include "HostLibrary.h"
#include "HostPictures.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "controls/dbMap.h"
#include "project/Parsers.h"

#include <pascal/engine.h>

#include <QImage>

namespace script
{

namespace
{

using pascal::Call;
using Map = controls::TdbMap;

Map *map(Call &c)
{
    return selfAs<Map>(c, "a TdbMap");
}

int index(Call &c, int i)
{
    return int(c.intArg(i));
}

// A marker as the script holds it: its map and its index. One object per index lives with
// the map, so the same marker is the same object; a marker removed since then is an error.
class MarkerObject : public QObject
{
    Q_OBJECT
public:
    MarkerObject(Map *m, int i) : QObject(m), owner(m), index(i) {}
    Map *owner;
    int index;
};

// The map's marker list (TMarkers), one per map.
class MarkersObject : public QObject
{
    Q_OBJECT
public:
    explicit MarkersObject(Map *m) : QObject(m), owner(m) {}
    Map *owner;
};

class BoundsObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    controls::map::GeoBounds bounds;
};

// There is no position source here, so the location stays at zero.
class LocationObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// The geocoding classes: scripts create and free them; the map's own menu does the asking.
class GeocodingObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

template <typename T> T *childOf(Map *m, const QString &name, auto make)
{
    if (auto *existing = m->findChild<T *>(name, Qt::FindDirectChildrenOnly))
        return existing;
    T *made = make();
    made->setObjectName(name);
    return made;
}

MarkerObject *markerObject(Call &c, Map *m, int i)
{
    if (i < 0 || i >= m->markerCount())
        c.raise(QStringLiteral("Marker index out of bounds (%1)").arg(i),
                QStringLiteral("ERangeError"));
    return childOf<MarkerObject>(m, QStringLiteral("TMarker:%1").arg(i),
                                 [&] { return new MarkerObject(m, i); });
}

MarkersObject *markersObject(Map *m)
{
    return childOf<MarkersObject>(m, QStringLiteral("TMarkers"),
                                  [&] { return new MarkersObject(m); });
}

controls::map::Marker &markerOf(Call &c)
{
    MarkerObject *o = selfAs<MarkerObject>(c, "a marker");
    controls::map::Marker *m = o->owner->marker(o->index);
    if (!m)
        c.raise(QStringLiteral("Marker index out of bounds (%1)").arg(o->index),
                QStringLiteral("ERangeError"));
    return *m;
}

// Changes a marker's fields and redraws the map; a new position keeps its projection.
void changeMarker(Call &c, const std::function<void(controls::map::Marker &)> &change)
{
    controls::map::Marker &m = markerOf(c);
    change(m);
    MarkerObject *o = selfAs<MarkerObject>(c, "a marker");
    o->owner->moveMarker(o->index, m.latitude, m.longitude);
    o->owner->update();
}

} // namespace

QStringList registerMapObjects(ScriptHost &host);

QStringList registerMapMembers(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors = registerClassMembers(
        e, "TdbMap",
        std::vector<MemberHandler>{
            {"DeleteMapMarker",
             [](Call &c) { c.setBoolResult(map(c)->DeleteMapMarker(index(c, 0))); }},
            {"DeleteMapPolyline",
             [](Call &c) { c.setBoolResult(map(c)->DeleteMapPolyline(index(c, 0))); }},
            {"DeleteMapPolygon",
             [](Call &c) { c.setBoolResult(map(c)->DeleteMapPolygon(index(c, 0))); }},
            {"OpenMarkerInfoWindowHtml",
             [](Call &c) {
                 c.setBoolResult(map(c)->OpenMarkerInfoWindowHtml(index(c, 0), c.stringArg(1)));
             }},
            {"CloseMarkerInfoWindowHtml",
             [](Call &c) { c.setBoolResult(map(c)->CloseMarkerInfoWindowHtml(index(c, 0))); }},
            {"CloseAllMarkersInfoWindow", [](Call &c) { map(c)->CloseAllMarkersInfoWindow(); }},
            {"MapPanTo",
             [](Call &c) { c.setBoolResult(map(c)->MapPanTo(c.realArg(0), c.realArg(1))); }},
            {"MapPanBy",
             [](Call &c) { c.setBoolResult(map(c)->MapPanBy(index(c, 0), index(c, 1))); }},
            {"XYToLonLat",
             [](Call &c) {
                 double lon = 0, lat = 0;
                 c.setBoolResult(map(c)->XYToLonLat(index(c, 0), index(c, 1), lon, lat));
                 c.setVar(2, lon);
                 c.setVar(3, lat);
             }},
            {"LonLatToXY",
             [](Call &c) {
                 int x = 0, y = 0;
                 c.setBoolResult(map(c)->LonLatToXY(c.realArg(0), c.realArg(1), x, y));
                 c.setVar(2, x);
                 c.setVar(3, y);
             }},
            {"SwitchToStreetView", [](Call &c) { map(c)->SwitchToStreetView(); }},
            {"SwitchToMap", [](Call &c) { map(c)->SwitchToMap(); }},
            {"Distance",
             [](Call &c) {
                 c.setRealResult(
                     Map::Distance(c.realArg(0), c.realArg(1), c.realArg(2), c.realArg(3)));
             }},
            {"GetCurrentLocation", [](Call &c) { c.setBoolResult(map(c)->GetCurrentLocation()); }},
            {"LoadGPSRoute",
             [](Call &c) {
                 const QColor color = project::ColorFromInteger(int(c.intArg(1)));
                 c.setStringResult(
                     map(c)->LoadGPSRoute(c.stringArg(0), color, index(c, 2), c.boolArg(3)));
             }},
            {"LoadMarkersFromPoi",
             [](Call &c) { map(c)->LoadMarkersFromPoi(c.stringArg(0), index(c, 1)); }},
            {"SaveMarkersToPoi", [](Call &c) { map(c)->SaveMarkersToPoi(c.stringArg(0)); }},
            {"SetFocus", [](Call &c) { map(c)->setFocus(); }},
            {"Launch", [](Call &c) { c.setBoolResult(map(c)->Launch()); }},
            {"Visible", [](Call &c) { c.setBoolResult(map(c)->isVisible()); },
             [](Call &c) { map(c)->setVisible(c.boolArg(0)); }},
            {"ScreenShot",
             [](Call &c) {
                 Map *m = map(c);
                 const QImage image = QImage::fromData(m->ScreenShot(index(c, 0)));
                 QObject *bitmap = nullptr;
                 if (!image.isNull()) {
                     // The map keeps the picture until the script frees it or the map goes.
                     bitmap = NewBitmap(image);
                     bitmap->setParent(m);
                 }
                 c.setObjectResult(bitmap, QStringLiteral("TBitmap"));
             }},
            {"AddGeoImage",
             [](Call &c) {
                 Map *m = map(c);
                 const int i =
                     m->AddGeoImage(c.stringArg(0), c.stringArg(1), index(c, 2), index(c, 3));
                 c.setObjectResult(i < 0 ? nullptr : markerObject(c, m, i));
             }},
            {"MapZoomTo",
             [](Call &c) {
                 auto *b = qobject_cast<BoundsObject *>(c.objectArg(0));
                 if (!b || b->bounds.isEmpty()) {
                     c.setBoolResult(false);
                     return;
                 }
                 map(c)->zoomToBounds(b->bounds);
                 c.setBoolResult(true);
             }},
            {"CurrentLocation",
             [](Call &c) {
                 Map *m = map(c);
                 c.setObjectResult(childOf<LocationObject>(m, QStringLiteral("TLocation"),
                                                           [&] { return new LocationObject(m); }));
             }},
        });
    return errors + registerMapObjects(host);
}

// The objects the map hands out and takes: markers, the marker list, bounds, the location,
// and the geocoding classes scripts create.
QStringList registerMapObjects(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    using controls::map::Marker;
    // Beyond its Index a marker shows what the map keeps of it.
    errors << registerClassMembers(
        e, "TMarker",
        std::vector<MemberHandler>{
            {"Index", [](Call &c) { c.setIntResult(selfAs<MarkerObject>(c, "a marker")->index); }},
        },
        &MarkerObject::staticMetaObject);
    e.findClass(QStringLiteral("TMarker"))
        .addProperty(
            QStringLiteral("Latitude"), QStringLiteral("Double"),
            [](Call &c) { c.setRealResult(markerOf(c).latitude); },
            [](Call &c) { changeMarker(c, [&](Marker &m) { m.latitude = c.realArg(0); }); })
        .addProperty(
            QStringLiteral("Longitude"), QStringLiteral("Double"),
            [](Call &c) { c.setRealResult(markerOf(c).longitude); },
            [](Call &c) { changeMarker(c, [&](Marker &m) { m.longitude = c.realArg(0); }); })
        .addProperty(
            QStringLiteral("Title"), QStringLiteral("string"),
            [](Call &c) { c.setStringResult(markerOf(c).title); },
            [](Call &c) { changeMarker(c, [&](Marker &m) { m.title = c.stringArg(0); }); })
        .addProperty(
            QStringLiteral("Visible"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(markerOf(c).visible); },
            [](Call &c) { changeMarker(c, [&](Marker &m) { m.visible = c.boolArg(0); }); })
        .addProperty(
            QStringLiteral("Draggable"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(markerOf(c).draggable); },
            [](Call &c) { changeMarker(c, [&](Marker &m) { m.draggable = c.boolArg(0); }); });

    errors << registerClassMembers(
        e, "TMarkers",
        std::vector<MemberHandler>{
            {"Add",
             [](Call &c) {
                 Map *m = selfAs<MarkersObject>(c, "a marker list")->owner;
                 const int i =
                     m->addMarker(c.realArg(0), c.realArg(1), QString(), 0, m->FMarkersDraggable);
                 c.setObjectResult(markerObject(c, m, i));
             }},
            {"Bounds",
             [](Call &c) {
                 Map *m = selfAs<MarkersObject>(c, "a marker list")->owner;
                 // Kept by the map until the script frees it.
                 auto *b = new BoundsObject(m);
                 b->bounds = m->markerBounds();
                 c.setObjectResult(b);
             }},
            {"Items",
             [](Call &c) {
                 Map *m = selfAs<MarkersObject>(c, "a marker list")->owner;
                 c.setObjectResult(markerObject(c, m, index(c, 0)));
             }},
        },
        &MarkersObject::staticMetaObject);
    e.findClass(QStringLiteral("TMarkers"))
        .addProperty(QStringLiteral("Count"), QStringLiteral("Integer"), [](Call &c) {
            c.setIntResult(selfAs<MarkersObject>(c, "a marker list")->owner->markerCount());
        });
    e.findClass(QStringLiteral("TdbMap"))
        .addProperty(QStringLiteral("Markers"), QStringLiteral("TMarkers"),
                     [](Call &c) { c.setObjectResult(markersObject(map(c))); });

    errors << registerClassMembers(e, "TBounds",
                                   std::vector<MemberHandler>{
                                       {"Create", [](Call &c) { c.setCreated(new BoundsObject); }},
                                   },
                                   &BoundsObject::staticMetaObject);
    errors << registerClassMembers(e, "TLocation", {}, &LocationObject::staticMetaObject);
    for (const char *name : {"TWebGMapsGeocoding", "TWebGMapsReverseGeocoding"})
        errors << registerClassMembers(e, name,
                                       std::vector<MemberHandler>{
                                           {"Create",
                                            [](Call &c) {
                                                QObject *owner = c.objectArg(0);
                                                c.setCreated(new GeocodingObject(owner),
                                                             owner == nullptr);
                                            }},
                                       });
    return errors;
}

} // namespace script

#include "HostMap.moc"
