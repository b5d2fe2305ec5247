// The map control's members for scripts: markers, shapes and info windows, moving the view,
// positions and distances, routes and points of interest from files.

#include "HostLibrary.h"
#include "HostPictures.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "controls/dbMap.h"
#include "net/Geocoder.h"
#include "project/Parsers.h"
#include "runtime/Runtime.h"
#include "store/IniFile.h"

#include <pascal/engine.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>

namespace script
{

namespace
{

using pascal::Call;
using Map = controls::TdbMap;

// Every TdbMap handler reaches its map through here, so a call whose self is not a map is turned
// away before any member of the map is touched.
Map *map(Call &c)
{
    return selfAs<Map>(c, "a TdbMap");
}

// Narrows the script's integer argument to int without any range check, so values beyond int are
// not caught here; the map's own methods receive the narrowed value.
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
    // The marker object is a QObject child of the map, so it is destroyed with the map; its index
    // is fixed when it is made and is checked again on each use by markerOf.
    MarkerObject(Map *m, int i) : QObject(m), owner(m), index(i) {}
    Map *owner;
    int index;
};

// The map's marker list (TMarkers), one per map.
class MarkersObject : public QObject
{
    Q_OBJECT
public:
    // Parented to the map so childOf can find it again under the name TMarkers and hand the script
    // the same list object each time.
    explicit MarkersObject(Map *m) : QObject(m), owner(m) {}
    Map *owner;
};

// Plain geographic bounds: TBounds.Create makes one with no parent, while TMarkers.Bounds makes
// one parented to the map and fills it from the markers.
class BoundsObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    controls::map::GeoBounds bounds;
};

// A place: the map's current location, or a corner of bounds (changing it changes them).
// A marker's label offsets; kept as the script sets them.
class MapLabelObject : public QObject
{
    Q_OBJECT
public:
    // Both offsets start at zero and take any integer the script writes; nothing in this code
    // reads them besides the TMapLabel getters.
    int offsetLeft = 0;
    int offsetTop = 0;
};

// Builds a read/write member whose value is kept as a dynamic QObject property on the map under a
// prefixed key, so the four API texts need no fields; reading before any write yields an empty
// string, since an unset property's QVariant converts to an empty QString.
MemberHandler apiText(const char *name)
{
    const QByteArray key = QByteArray("quorlin.api.") + name;
    return {name, [key](Call &c) { c.setStringResult(map(c)->property(key).toString()); },
            [key](Call &c) { map(c)->setProperty(key, c.stringArg(0)); }};
}

class LocationObject : public QObject
{
    Q_OBJECT
public:
    // The getter and setter both go through the same reference returned by field, so a write lands
    // in the storage it points at (the map's CurrentLocation or a corner of a BoundsObject) and
    // the next read sees it.
    LocationObject(QObject *parent, std::function<double &(bool latitude)> field)
        : QObject(parent), field(std::move(field))
    {
    }
    // Called with true for the latitude and false for the longitude; the returned reference must
    // stay valid as long as this object lives, which holds because each object is parented to the
    // thing it points into.
    std::function<double &(bool latitude)> field;
};

// The two geocoding classes: what the script asks and what the service answered.
class GeocodingObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Input of a forward lookup; set by the script before LaunchGeocoding.
    QString address;
    // Latitude and longitude are the inputs of a reverse lookup; the answer's coordinates live in
    // result instead.
    double latitude = 0;
    double longitude = 0;
    // Replaced whole by each lookup in registerGeocoding, so after a failed lookup the old answer
    // is gone too.
    platform::net::GeocodeResult result;
};

// A distinct class only so the script sees a separate type with its own members; it shares every
// field with GeocodingObject.
class ReverseGeocodingObject : public GeocodingObject
{
    Q_OBJECT
public:
    using GeocodingObject::GeocodingObject;
};

// The address a geocoding object found (TWebGMapsAddress), kept with that object.
class AddressObject : public QObject
{
    Q_OBJECT
public:
    // Reads nothing at creation; every member reads owner->result when called, so after a new
    // lookup the same address object already shows the new answer.
    explicit AddressObject(GeocodingObject *owner) : QObject(owner), owner(owner) {}
    GeocodingObject *owner;
};

// A polyline or polygon as the script holds it: its map and index, like a marker.
class ShapeObject : public QObject
{
    Q_OBJECT
public:
    // Like MarkerObject it is a child of the map with a fixed index, and shapeOf checks that index
    // against the current list on each use.
    ShapeObject(Map *m, int i) : QObject(m), owner(m), index(i) {}
    Map *owner;
    int index;
};

// Separate subclasses give polylines and polygons distinct meta-objects, which shapeObject uses in
// the child names so a polyline and a polygon at the same index never share an object.
class PolylineObject : public ShapeObject
{
    Q_OBJECT
public:
    using ShapeObject::ShapeObject;
};

class PolygonObject : public ShapeObject
{
    Q_OBJECT
public:
    using ShapeObject::ShapeObject;
};

// The map's lists of polylines and polygons (TPolylines, TPolygons).
class PolylinesObject : public QObject
{
    Q_OBJECT
public:
    // One per map, found again by childOf under the name TPolylines.
    explicit PolylinesObject(Map *m) : QObject(m), owner(m) {}
    Map *owner;
};

class PolygonsObject : public QObject
{
    Q_OBJECT
public:
    // One per map, found again by childOf under the name TPolygons.
    explicit PolygonsObject(Map *m) : QObject(m), owner(m) {}
    Map *owner;
};

// Returns the direct child of m with this type and object name, or makes one; make must parent the
// new object to m, otherwise the next call will not find it and makes another. Searching direct
// children only keeps, say, a bounds corner named NorthEast under a BoundsObject from being found
// when searching the map.
template <typename T> T *childOf(QObject *m, const QString &name, auto make)
{
    // findChild checks both the type and the name, so two children with one name but different
    // classes do not clash.
    if (auto *existing = m->findChild<T *>(name, Qt::FindDirectChildrenOnly))
        return existing;
    T *made = make();
    // The name is what later lookups match on, so it is set on every newly made object.
    made->setObjectName(name);
    return made;
}

// For index 3 the object is named TMarker:3; asking twice for marker 3 therefore returns the same
// script object.
MarkerObject *markerObject(Call &c, Map *m, int i)
{
    // Checked against the map's current marker count before any object is made, so a valid index
    // at this moment is required.
    if (i < 0 || i >= m->markerCount())
        c.raise(QStringLiteral("Marker index out of bounds (%1)").arg(i),
                QStringLiteral("ERangeError"));
    return childOf<MarkerObject>(m, QStringLiteral("TMarker:%1").arg(i),
                                 [&] { return new MarkerObject(m, i); });
}

// The marker list object holds nothing but its map; every member asks the map afresh.
MarkersObject *markersObject(Map *m)
{
    return childOf<MarkersObject>(m, QStringLiteral("TMarkers"),
                                  [&] { return new MarkersObject(m); });
}

// Looks the marker up by the stored index each time, so the reference returned reflects the map's
// current list; the map returns null when no marker exists there.
controls::map::Marker &markerOf(Call &c)
{
    MarkerObject *o = selfAs<MarkerObject>(c, "a marker");
    // The reference stays valid only until the map's marker storage changes, so callers use it at
    // once and keep nothing.
    controls::map::Marker *m = o->owner->marker(o->index);
    if (!m)
        c.raise(QStringLiteral("Marker index out of bounds (%1)").arg(o->index),
                QStringLiteral("ERangeError"));
    return *m;
}

// Changes a marker's fields and redraws the map; a new position keeps its projection.
void changeMarker(Call &c, const std::function<void(controls::map::Marker &)> &change)
{
    // markerOf runs first so an out-of-range marker is reported before change touches anything.
    controls::map::Marker &m = markerOf(c);
    change(m);
    // Looked up again to get the owner and index that moveMarker and update need; markerOf returns
    // only the marker.
    MarkerObject *o = selfAs<MarkerObject>(c, "a marker");
    // Runs after change so it receives the coordinates just written; for a title or visibility
    // change it passes the unchanged position.
    o->owner->moveMarker(o->index, m.latitude, m.longitude);
    // Redraws so the script's change is visible without any further call.
    o->owner->update();
}

} // namespace

// Declared here so registerMapMembers can chain the three registrations after the TdbMap members
// exist.
QStringList registerMapObjects(ScriptHost &host);
QStringList registerMapShapes(ScriptHost &host);
QStringList registerGeocoding(ScriptHost &host);

QStringList registerMapMembers(ScriptHost &host)
{
    // The engine belongs to the host; each registration below adds to it.
    pascal::Engine &e = *host.engine();
    // Registers TdbMap's members first; registerMapObjects later adds a Markers property to this
    // class with findClass, which needs the class to exist already.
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
                 // The first argument is the marker index and the second the HTML shown in the
                 // window; the map's boolean answer goes straight back to the script.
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
                 // Both outputs start at zero, so the script's variables get zeros if the map
                 // leaves them unwritten.
                 double lon = 0, lat = 0;
                 c.setBoolResult(map(c)->XYToLonLat(index(c, 0), index(c, 1), lon, lat));
                 // The longitude goes to the third argument and the latitude to the fourth,
                 // matching the order the map fills them in.
                 c.setVar(2, lon);
                 c.setVar(3, lat);
             }},
            {"LonLatToXY",
             [](Call &c) {
                 // Start at zero for the same reason as in XYToLonLat; the results are written to
                 // the script's third and fourth arguments.
                 int x = 0, y = 0;
                 c.setBoolResult(map(c)->LonLatToXY(c.realArg(0), c.realArg(1), x, y));
                 c.setVar(2, x);
                 c.setVar(3, y);
             }},
            {"SwitchToStreetView", [](Call &c) { map(c)->SwitchToStreetView(); }},
            {"SwitchToMap", [](Call &c) { map(c)->SwitchToMap(); }},
            {"Distance",
             [](Call &c) {
                 // Distance is static on the map class and takes four coordinates, so self is not
                 // consulted here.
                 c.setRealResult(
                     Map::Distance(c.realArg(0), c.realArg(1), c.realArg(2), c.realArg(3)));
             }},
            {"GetCurrentLocation", [](Call &c) { c.setBoolResult(map(c)->GetCurrentLocation()); }},
            {"LoadGPSRoute",
             [](Call &c) {
                 // The script passes the colour as an integer; unlike colorOf below, an invalid
                 // colour is passed on as it is rather than replaced by black.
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
            // The web map service's credentials: kept with the map for the script to read
            // back, never sent (the tile and geocoding services here take none).
            apiText("APIChannel"),
            apiText("APIClientID"),
            apiText("APISignature"),
            apiText("APIClientAuthURL"),
            {"ScreenShot",
             [](Call &c) {
                 // The map returns encoded image bytes; QImage::fromData decodes them and gives a
                 // null image when they cannot be decoded.
                 Map *m = map(c);
                 // The integer argument is handed to the map as it stands.
                 const QImage image = QImage::fromData(m->ScreenShot(index(c, 0)));
                 // Stays null when decoding fails, so the script receives nil rather than an empty
                 // bitmap.
                 QObject *bitmap = nullptr;
                 if (!image.isNull()) {
                     // The map keeps the picture until the script frees it or the map goes.
                     bitmap = NewBitmap(image);
                     bitmap->setParent(m);
                 }
                 // The object is always returned with the TBitmap type, even when nil.
                 c.setObjectResult(bitmap, QStringLiteral("TBitmap"));
             }},
            {"AddGeoImage",
             [](Call &c) {
                 // A negative index from AddGeoImage means no image marker was added, and the
                 // script gets nil.
                 Map *m = map(c);
                 const int i =
                     m->AddGeoImage(c.stringArg(0), c.stringArg(1), index(c, 2), index(c, 3));
                 // On success the new marker is handed back through markerObject, the same object
                 // Markers.Items would give for that index.
                 c.setObjectResult(i < 0 ? nullptr : markerObject(c, m, i));
             }},
            {"MapZoomTo",
             [](Call &c) {
                 // qobject_cast yields null when the argument is nil or not a bounds object, which
                 // then makes the call return false.
                 auto *b = qobject_cast<BoundsObject *>(c.objectArg(0));
                 // Bounds a script built must have both corners, east of west.
                 if (!b || b->bounds.isEmpty() || b->bounds.east < b->bounds.west) {
                     c.setBoolResult(false);
                     return;
                 }
                 // Only bounds that passed the checks above reach the map.
                 map(c)->zoomToBounds(b->bounds);
                 c.setBoolResult(true);
             }},
            {"CurrentLocation",
             [](Call &c) {
                 // The one TLocation per map is found or made under the name TLocation.
                 Map *m = map(c);
                 c.setObjectResult(childOf<LocationObject>(m, QStringLiteral("TLocation"), [&] {
                     // The lambda captures the map pointer and returns a reference into its
                     // CurrentLocation, so TLocation writes change the map's field directly,
                     // without a redraw.
                     return new LocationObject(m, [m](bool latitude) -> double & {
                         return latitude ? m->CurrentLocation.latitude
                                         : m->CurrentLocation.longitude;
                     });
                 }));
             }},
            {"Polylines",
             [](Call &c) {
                 // Each call returns the same list object for this map.
                 Map *m = map(c);
                 c.setObjectResult(childOf<PolylinesObject>(
                     m, QStringLiteral("TPolylines"), [&] { return new PolylinesObject(m); }));
             }},
            {"Polygons",
             [](Call &c) {
                 // Each call returns the same list object for this map.
                 Map *m = map(c);
                 c.setObjectResult(childOf<PolygonsObject>(m, QStringLiteral("TPolygons"),
                                                           [&] { return new PolygonsObject(m); }));
             }},
            {"DeleteAllMapPolyline",
             [](Call &c) {
                 // Clears every polyline; script objects still holding an index then fail
                 // shapeOf's range check on their next use.
                 map(c)->polylines().clear();
                 map(c)->update();
             }},
            {"DeleteAllMapPolygon",
             [](Call &c) {
                 // Same for polygons: the list is emptied and the map redrawn, and old polygon
                 // objects fail their range check afterwards.
                 map(c)->polygons().clear();
                 map(c)->update();
             }},
        });
    // Collects the error texts of every registration so the caller gets them all at once; an empty
    // list means all four registered cleanly.
    return errors + registerMapObjects(host) + registerMapShapes(host) + registerGeocoding(host);
}

// The objects the map hands out and takes: markers, the marker list, bounds, the location,
// and the geocoding classes scripts create.
QStringList registerMapObjects(ScriptHost &host)
{
    // Each registration below appends its own errors, so one failure does not hide the rest.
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
    // The remaining TMarker properties are added to the class just registered; each getter reads
    // through markerOf and each setter goes through changeMarker, so every write is range checked
    // and redraws the map.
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

    // The marker list's members all read the map's current markers at the time of the call.
    errors << registerClassMembers(
        e, "TMarkers",
        std::vector<MemberHandler>{
            {"Add",
             [](Call &c) {
                 // The new marker has no title and takes its draggability from the map's
                 // FMarkersDraggable, then is handed back as a script object.
                 Map *m = selfAs<MarkersObject>(c, "a marker list")->owner;
                 const int i =
                     m->addMarker(c.realArg(0), c.realArg(1), QString(), 0, m->FMarkersDraggable);
                 c.setObjectResult(markerObject(c, m, i));
             }},
            {"Bounds",
             [](Call &c) {
                 // Each call makes a new bounds object rather than reusing one, so earlier results
                 // keep the bounds they had.
                 Map *m = selfAs<MarkersObject>(c, "a marker list")->owner;
                 // Kept by the map until the script frees it.
                 auto *b = new BoundsObject(m);
                 // Filled from the markers at this moment; later marker moves do not update it.
                 b->bounds = m->markerBounds();
                 c.setObjectResult(b);
             }},
            {"Items",
             [](Call &c) {
                 // The index is checked in markerObject, so Items with a bad index raises
                 // ERangeError.
                 Map *m = selfAs<MarkersObject>(c, "a marker list")->owner;
                 c.setObjectResult(markerObject(c, m, index(c, 0)));
             }},
        },
        &MarkersObject::staticMetaObject);
    // Count is added as a read-only property, so the script cannot assign it.
    e.findClass(QStringLiteral("TMarkers"))
        .addProperty(QStringLiteral("Count"), QStringLiteral("Integer"), [](Call &c) {
            c.setIntResult(selfAs<MarkersObject>(c, "a marker list")->owner->markerCount());
        });
    // Added after TdbMap was registered in registerMapMembers, which calls this function only once
    // that registration has run.
    e.findClass(QStringLiteral("TdbMap"))
        .addProperty(QStringLiteral("Markers"), QStringLiteral("TMarkers"),
                     [](Call &c) { c.setObjectResult(markersObject(map(c))); });

    // A corner of bounds: north-east or south-west, kept with the bounds.
    const auto corner = [](bool northEast) {
        // Each corner is one LocationObject per bounds, a child named NorthEast or SouthWest, so
        // the same corner object comes back on every call.
        return [northEast](Call &c) {
            auto *b = selfAs<BoundsObject>(c, "a TBounds");
            const QString name =
                northEast ? QStringLiteral("NorthEast") : QStringLiteral("SouthWest");
            c.setObjectResult(childOf<LocationObject>(b, name, [&] {
                // The lambda keeps a pointer to the bounds and returns a reference into its
                // fields, so writing the corner's latitude changes north or south, and its
                // longitude east or west.
                return new LocationObject(b, [b, northEast](bool latitude) -> double & {
                    controls::map::GeoBounds &g = b->bounds;
                    return latitude ? (northEast ? g.north : g.south)
                                    : (northEast ? g.east : g.west);
                });
            }));
        };
    };
    // Create makes a bounds with no parent, so it belongs to the script; its corners are children
    // of it and go with it.
    errors << registerClassMembers(e, "TBounds",
                                   std::vector<MemberHandler>{
                                       {"Create", [](Call &c) { c.setCreated(new BoundsObject); }},
                                       {"NorthEast", corner(true)},
                                       {"SouthWest", corner(false)},
                                   },
                                   &BoundsObject::staticMetaObject);
    // One factory builds both TLocation members; the flag picks the field and the allowed range.
    const auto coordinate = [](bool latitude) {
        return MemberHandler{latitude ? "Latitude" : "Longitude",
                             [latitude](Call &c) {
                                 c.setRealResult(
                                     selfAs<LocationObject>(c, "a TLocation")->field(latitude));
                             },
                             [latitude](Call &c) {
                                 // The value is checked before anything is written, so a rejected
                                 // value leaves the location as it was.
                                 const double v = c.realArg(0);
                                 // Latitudes must lie within ±90 and longitudes within ±180,
                                 // inclusive: 90 and -180 pass, while 90.5 or a NaN raise
                                 // ERangeError.
                                 if (!std::isfinite(v) || qAbs(v) > (latitude ? 90 : 180))
                                     c.raise(QStringLiteral("%1 out of range: %2")
                                                 .arg(latitude ? QStringLiteral("Latitude")
                                                               : QStringLiteral("Longitude"))
                                                 .arg(v),
                                             QStringLiteral("ERangeError"));
                                 // Writes through the stored reference into the map or bounds this
                                 // location points at.
                                 selfAs<LocationObject>(c, "a TLocation")->field(latitude) = v;
                             }};
    };
    errors << registerClassMembers(e, "TLocation",
                                   std::vector<MemberHandler>{coordinate(true), coordinate(false)},
                                   &LocationObject::staticMetaObject);
    // A pointer to member lets one factory serve both offsets.
    const auto offset = [](const char *name, int MapLabelObject::*field) {
        return MemberHandler{
            name,
            [field](Call &c) { c.setIntResult(selfAs<MapLabelObject>(c, "a TMapLabel")->*field); },
            [field](Call &c) {
                // Stored without limits after narrowing to int.
                selfAs<MapLabelObject>(c, "a TMapLabel")->*field = int(c.intArg(0));
            }};
    };
    // Registers TMapLabel with just its two offsets.
    errors << registerClassMembers(
        e, "TMapLabel",
        std::vector<MemberHandler>{offset("OffsetLeft", &MapLabelObject::offsetLeft),
                                   offset("OffsetTop", &MapLabelObject::offsetTop)},
        &MapLabelObject::staticMetaObject);
    // The collected errors are returned together; empty means all five classes registered.
    return errors;
}

namespace
{

// An integer that gives no valid colour becomes black, so shapes always get a usable colour.
QColor colorOf(Call &c, int i)
{
    const QColor color = project::ColorFromInteger(int(c.intArg(i)));
    return color.isValid() ? color : QColor(Qt::black);
}

// Packs red into the low byte, green into the next and blue into bits 16 to 23, dropping alpha:
// pure red gives 255 and pure blue 16711680.
qint64 colorNumber(const QColor &color)
{
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

// Opacities are percentages; the colours keep them as alpha.
int opacityOf(const QColor &color)
{
    // alphaF is in 0..1, so an alpha of 128 reads as 128/255 ≈ 0.502, which rounds to 50.
    return int(std::lround(color.alphaF() * 100));
}

// The percentage is clamped first, so 150 becomes fully opaque and -5 fully transparent rather
// than raising.
QColor withOpacity(QColor color, qint64 percent)
{
    color.setAlphaF(float(std::clamp<qint64>(percent, 0, 100)) / 100.0f);
    return color;
}

// Takes the red, green and blue of the first colour and the alpha of the second, so setting a
// colour from a script keeps the opacity set earlier.
QColor withRgb(const QColor &rgb, const QColor &alpha)
{
    QColor color = rgb;
    color.setAlpha(alpha.alpha());
    return color;
}

// Maps a shape type to the map's vector of that type, letting the templates below serve polylines
// and polygons alike.
template <typename Item> std::vector<Item> &shapesOf(Map *m);
template <> std::vector<controls::map::Polyline> &shapesOf(Map *m)
{
    // Returns the map's own vector by reference, so edits made through it change the map.
    return m->polylines();
}
template <> std::vector<controls::map::Polygon> &shapesOf(Map *m)
{
    // Returns the map's own vector by reference, so edits made through it change the map.
    return m->polygons();
}

// The shape a script object stands for; a script error when it was deleted since.
template <typename Item, typename Object> Item &shapeOf(Call &c)
{
    // The description text given to selfAs names the script class that matches Object.
    auto *o = selfAs<Object>(c, std::is_same_v<Object, PolylineObject> ? "a TPolylineItem"
                                                                       : "a TPolygonItem");
    // The shape is found by index in the current vector on each call, never kept.
    std::vector<Item> &all = shapesOf<Item>(o->owner);
    // An index at or past the size, for example after Clear, raises ERangeError instead of
    // reaching the vector.
    if (o->index < 0 || o->index >= int(all.size()))
        c.raise(QStringLiteral("Shape index out of bounds (%1)").arg(o->index),
                QStringLiteral("ERangeError"));
    // The reference is valid only until the vector grows or shrinks, so callers use it at once.
    return all[size_t(o->index)];
}

// count is the current size of the matching list; the caller passes it so this stays independent
// of which list it is.
template <typename Object> Object *shapeObject(Call &c, Map *m, int i, int count)
{
    // For a list of 2 shapes only 0 and 1 pass; 2 raises ERangeError.
    if (i < 0 || i >= count)
        c.raise(QStringLiteral("Shape index out of bounds (%1)").arg(i),
                QStringLiteral("ERangeError"));
    // The child name joins the class name from the meta-object and the index, so polylines and
    // polygons keep separate objects even at equal indexes.
    const QString name =
        QLatin1String(Object::staticMetaObject.className()) + u':' + QString::number(i);
    return childOf<Object>(m, name, [&] { return new Object(m, i); });
}

// The members a polyline and a polygon share: their index and their path.
template <typename Item, typename Object>
std::vector<MemberHandler> pathMembers(std::vector<MemberHandler> own)
{
    using controls::map::GeoPoint;
    // Shared by the PathLatitude and PathLongitude members: takes the point index from the first
    // argument and checks it against the path's size.
    const auto point = [](Call &c, Item &item) -> GeoPoint & {
        const qint64 i = c.intArg(0);
        if (i < 0 || i >= item.path.size())
            c.raise(QStringLiteral("Point index out of bounds (%1)").arg(i),
                    QStringLiteral("ERangeError"));
        // Returns a reference into the path so setters can write in place.
        return item.path[qsizetype(i)];
    };
    // Each change to a shape ends with a redraw of its map.
    const auto changed = [](Call &c) { selfAs<Object>(c, "a shape")->owner->update(); };
    std::vector<MemberHandler> members{
        {"Index", [](Call &c) { c.setIntResult(selfAs<Object>(c, "a shape")->index); }},
        {"AddPoint",
         [changed](Call &c) {
             // The first argument is the latitude and the second the longitude.
             const double lat = c.realArg(0), lon = c.realArg(1);
             // Written as a negated test so a NaN, for which every comparison is false, is
             // rejected along with values beyond ±90 or ±180.
             if (!(qAbs(lat) <= 90 && qAbs(lon) <= 180))
                 c.raise(QStringLiteral("Point out of range: %1, %2").arg(lat).arg(lon),
                         QStringLiteral("ERangeError"));
             // The point goes to the end of the path; the shape's index is checked by shapeOf
             // before the append.
             shapeOf<Item, Object>(c).path.append(GeoPoint{lat, lon});
             changed(c);
         }},
        {"ClearPath",
         [changed](Call &c) {
             shapeOf<Item, Object>(c).path.clear();
             changed(c);
         }},
        {"PathCount", [](Call &c) { c.setIntResult(shapeOf<Item, Object>(c).path.size()); }},
        {"PathLatitude",
         [point](Call &c) { c.setRealResult(point(c, shapeOf<Item, Object>(c)).latitude); },
         [point, changed](Call &c) {
             // Here an out-of-range latitude is clamped rather than rejected: 95 is stored as 90;
             // the point index is argument 0 and the value argument 1.
             point(c, shapeOf<Item, Object>(c)).latitude = qBound(-90.0, c.realArg(1), 90.0);
             changed(c);
         }},
        {"PathLongitude",
         [point](Call &c) { c.setRealResult(point(c, shapeOf<Item, Object>(c)).longitude); },
         [point, changed](Call &c) {
             // Longitudes are clamped the same way: -200 is stored as -180.
             point(c, shapeOf<Item, Object>(c)).longitude = qBound(-180.0, c.realArg(1), 180.0);
             changed(c);
         }},
        {"Visible", [](Call &c) { c.setBoolResult(shapeOf<Item, Object>(c).visible); },
         [changed](Call &c) {
             shapeOf<Item, Object>(c).visible = c.boolArg(0);
             changed(c);
         }},
        {"Editable", [](Call &c) { c.setBoolResult(shapeOf<Item, Object>(c).editable); },
         [changed](Call &c) {
             shapeOf<Item, Object>(c).editable = c.boolArg(0);
             changed(c);
         }},
    };
    // The shape-specific members come after the shared ones in the list handed to
    // registerClassMembers.
    members.insert(members.end(), own.begin(), own.end());
    return members;
}

// A property of a shape kept in one of its fields: read by `get`, written by `set`.
template <typename Item, typename Object>
MemberHandler shapeProperty(const char *name, std::function<void(Call &, Item &)> get,
                            std::function<void(Call &, Item &)> set)
{
    // Both accessors resolve the shape afresh through shapeOf, so a deleted shape raises before
    // get or set runs.
    return {name, [get](Call &c) { get(c, shapeOf<Item, Object>(c)); },
            [set](Call &c) {
                set(c, shapeOf<Item, Object>(c));
                // The setter redraws after set has written, so the new value shows at once.
                selfAs<Object>(c, "a shape")->owner->update();
            }};
}

// The list members of TPolylines and TPolygons.
template <typename Item, typename Object, typename List>
std::vector<MemberHandler> listMembers(const char *what)
{
    // What is the description handed to selfAs for the list object.
    return {
        {"Add",
         [what](Call &c) {
             Map *m = selfAs<List>(c, what)->owner;
             // A default item is appended; its colours and widths are whatever Item{} holds until
             // the script sets them.
             shapesOf<Item>(m).push_back(Item{});
             m->update();
             // The new shape's index is one less than the new size: adding to a list of 2 gives
             // index 2.
             const int count = int(shapesOf<Item>(m).size());
             c.setObjectResult(shapeObject<Object>(c, m, count - 1, count));
         }},
        {"Clear",
         [what](Call &c) {
             Map *m = selfAs<List>(c, what)->owner;
             shapesOf<Item>(m).clear();
             m->update();
         }},
        {"Delete",
         [what](Call &c) {
             Map *m = selfAs<List>(c, what)->owner;
             std::vector<Item> &all = shapesOf<Item>(m);
             // The index is read as 64-bit and compared before the erase, so a negative or
             // too-large value never reaches erase.
             const qint64 i = c.intArg(0);
             if (i < 0 || i >= qint64(all.size()))
                 c.raise(QStringLiteral("Shape index out of bounds (%1)").arg(i),
                         QStringLiteral("ERangeError"));
             // Erasing shifts every later shape down by one, and a script object holding an index
             // now reaches the shape that moved into that slot.
             all.erase(all.begin() + i);
             m->update();
         }},
        {"Count",
         [what](Call &c) { c.setIntResult(shapesOf<Item>(selfAs<List>(c, what)->owner).size()); }},
        {"Items",
         [what](Call &c) {
             // The index is range checked inside shapeObject against the current size.
             Map *m = selfAs<List>(c, what)->owner;
             c.setObjectResult(
                 shapeObject<Object>(c, m, int(c.intArg(0)), int(shapesOf<Item>(m).size())));
         }},
    };
}

} // namespace

// Polylines and polygons: the lists the map hands out and their items.
QStringList registerMapShapes(ScriptHost &host)
{
    using controls::map::Polygon;
    using controls::map::Polyline;
    // Registers the two item classes first and then the two list classes.
    pascal::Engine &e = *host.engine();
    using LineProp = std::function<void(Call &, Polyline &)>;
    using AreaProp = std::function<void(Call &, Polygon &)>;
    // Errors of all four registrations are collected together.
    QStringList errors;
    // A polyline's own members are its colour, width and opacity, on top of the shared path
    // members.
    errors << registerClassMembers(
        e, "TPolylineItem",
        pathMembers<Polyline, PolylineObject>({
            shapeProperty<Polyline, PolylineObject>(
                "Color",
                LineProp([](Call &c, Polyline &l) { c.setIntResult(colorNumber(l.color)); }),
                LineProp([](Call &c, Polyline &l) { l.color = withRgb(colorOf(c, 0), l.color); })),
            shapeProperty<Polyline, PolylineObject>(
                "Width", LineProp([](Call &c, Polyline &l) { c.setIntResult(l.width); }),
                LineProp([](Call &c, Polyline &l) {
                    // Widths are held to 1..64: 0 becomes 1 and 100 becomes 64.
                    l.width = int(std::clamp<qint64>(c.intArg(0), 1, 64));
                })),
            shapeProperty<Polyline, PolylineObject>("Opacity", LineProp([](Call &c, Polyline &l) {
                                                        // Opacity is read from the colour's alpha as a
                                                        // percentage.
                                                        c.setIntResult(opacityOf(l.color));
                                                    }),
                                                    LineProp([](Call &c, Polyline &l) {
                                                        // The percentage is clamped in withOpacity and kept
                                                        // in the colour's alpha.
                                                        l.color = withOpacity(l.color, c.intArg(0));
                                                    })),
        }),
        &PolylineObject::staticMetaObject);
    // A polygon has a border colour and a background colour, each with its own opacity, and a
    // border width.
    errors << registerClassMembers(
        e, "TPolygonItem",
        pathMembers<Polygon, PolygonObject>({
            shapeProperty<Polygon, PolygonObject>("BorderColor", AreaProp([](Call &c, Polygon &g) {
                                                      // Only the RGB part is returned; opacity is read
                                                      // through BorderOpacity.
                                                      c.setIntResult(colorNumber(g.borderColor));
                                                  }),
                                                  AreaProp([](Call &c, Polygon &g) {
                                                      // Keeps the border's current alpha so BorderOpacity
                                                      // survives a colour change.
                                                      g.borderColor =
                                                          withRgb(colorOf(c, 0), g.borderColor);
                                                  })),
            shapeProperty<Polygon, PolygonObject>(
                "BackgroundColor",
                AreaProp([](Call &c, Polygon &g) { c.setIntResult(colorNumber(g.fillColor)); }),
                AreaProp([](Call &c, Polygon &g) {
                    // Keeps the fill's current alpha so BackgroundOpacity survives a colour
                    // change.
                    g.fillColor = withRgb(colorOf(c, 0), g.fillColor);
                })),
            shapeProperty<Polygon, PolygonObject>(
                "BorderWidth", AreaProp([](Call &c, Polygon &g) { c.setIntResult(g.borderWidth); }),
                AreaProp([](Call &c, Polygon &g) {
                    // Unlike a polyline's width, a border may be 0 wide; values are held to 0..64.
                    g.borderWidth = int(std::clamp<qint64>(c.intArg(0), 0, 64));
                })),
            shapeProperty<Polygon, PolygonObject>(
                "BorderOpacity",
                AreaProp([](Call &c, Polygon &g) { c.setIntResult(opacityOf(g.borderColor)); }),
                AreaProp([](Call &c, Polygon &g) {
                    // Changes only the border's alpha, leaving its RGB as it was.
                    g.borderColor = withOpacity(g.borderColor, c.intArg(0));
                })),
            shapeProperty<Polygon, PolygonObject>(
                "BackgroundOpacity",
                AreaProp([](Call &c, Polygon &g) { c.setIntResult(opacityOf(g.fillColor)); }),
                AreaProp([](Call &c, Polygon &g) {
                    // Changes only the fill's alpha, leaving its RGB as it was.
                    g.fillColor = withOpacity(g.fillColor, c.intArg(0));
                })),
        }),
        &PolygonObject::staticMetaObject);
    // The list classes share one set of members, picked by type.
    errors << registerClassMembers(
        e, "TPolylines", listMembers<Polyline, PolylineObject, PolylinesObject>("a TPolylines"),
        &PolylinesObject::staticMetaObject);
    errors << registerClassMembers(
        e, "TPolygons", listMembers<Polygon, PolygonObject, PolygonsObject>("a TPolygons"),
        &PolygonsObject::staticMetaObject);
    // Empty means all four shape classes registered.
    return errors;
}

// Geocoding from scripts: the project's service ([Map] of settings.ini) in the language of the
// map that owns the object; a lookup waits for the answer.
QStringList registerGeocoding(ScriptHost &host)
{
    // The host is captured by reference in ask, so it must outlive the registered handlers.
    pascal::Engine &e = *host.engine();
    QStringList errors;
    // Runs one lookup synchronously and stores the whole answer in the object; the returned status
    // number is what LaunchGeocoding and LaunchReverseGeocoding give the script.
    const auto ask = [&host](GeocodingObject *o, bool reverse) {
        platform::Runtime &rt = host.runtime();
        // The owner is the parent passed to Create; when it is not a map, the language code falls
        // back to 0.
        auto *owner = qobject_cast<Map *>(o->parent());
        // Settings are read from the project's settings file on each lookup, so a change there
        // takes effect on the next call.
        platform::net::MapSettings s = platform::net::MapSettings::read(
            platform::IniFile(rt.paths.settingsFile()), rt.paths.ProjectFolder);
        s.language = platform::net::MapLanguageCode(owner ? owner->language() : 0);
        // The user agent comes from the settings and the Accept-Language header from the map's
        // language.
        platform::net::HttpOptions options;
        options.userAgent = s.userAgent;
        options.acceptLanguage = s.language;
        // A reverse lookup sends the object's latitude and longitude, a forward one its address
        // text; both use the same service URL from the settings.
        o->result = reverse ? platform::net::ReverseGeocode(s.geocoderUrl, o->latitude,
                                                            o->longitude, options)
                            : platform::net::GeocodeAddress(s.geocoderUrl, o->address, options);
        return int(o->result.status);
    };
    // Create takes an optional owner as its argument; the object is parented to it, and the flag
    // passed to setCreated is true only when no owner was given.
    const auto create = [](auto make) {
        return MemberHandler{"Create", [make](Call &c) {
                                 QObject *owner = c.objectArg(0);
                                 c.setCreated(make(owner), owner == nullptr);
                             }};
    };
    // One member shared by both geocoding classes: it returns the one address object kept as a
    // child named ResultAddress.
    const auto resultAddress = MemberHandler{
        "ResultAddress", [](Call &c) {
            auto *o = selfAs<GeocodingObject>(c, "a geocoding object");
            c.setObjectResult(childOf<AddressObject>(o, QStringLiteral("ResultAddress"),
                                                     [&] { return new AddressObject(o); }));
        }};
    errors << registerClassMembers(
        e, "TWebGMapsGeocoding",
        std::vector<MemberHandler>{
            create([](QObject *owner) { return new GeocodingObject(owner); }),
            {"Address",
             [](Call &c) {
                 // Returns the text last written by the script, not the service's formatted
                 // answer.
                 c.setStringResult(selfAs<GeocodingObject>(c, "a TWebGMapsGeocoding")->address);
             },
             [](Call &c) {
                 selfAs<GeocodingObject>(c, "a TWebGMapsGeocoding")->address = c.stringArg(0);
             }},
            {"LaunchGeocoding",
             [ask](Call &c) {
                 // Forward lookup from the address; the status number goes back to the script.
                 c.setIntResult(ask(selfAs<GeocodingObject>(c, "a TWebGMapsGeocoding"), false));
             }},
            {"ResultLatitude",
             [](Call &c) {
                 // Coordinates of the last answer, as stored by the most recent lookup.
                 c.setRealResult(
                     selfAs<GeocodingObject>(c, "a TWebGMapsGeocoding")->result.latitude);
             }},
            {"ResultLongitude",
             [](Call &c) {
                 c.setRealResult(
                     selfAs<GeocodingObject>(c, "a TWebGMapsGeocoding")->result.longitude);
             }},
            resultAddress,
        },
        &GeocodingObject::staticMetaObject);
    // The reverse class takes coordinates in and gives an address out through ResultAddress.
    errors << registerClassMembers(
        e, "TWebGMapsReverseGeocoding",
        std::vector<MemberHandler>{
            create([](QObject *owner) { return new ReverseGeocodingObject(owner); }),
            {"Latitude",
             [](Call &c) {
                 // The input latitude, as set by the script; it is stored without range checks.
                 c.setRealResult(
                     selfAs<ReverseGeocodingObject>(c, "a reverse geocoding")->latitude);
             },
             [](Call &c) {
                 // Stored as given; whether it is valid is left to the service.
                 selfAs<ReverseGeocodingObject>(c, "a reverse geocoding")->latitude = c.realArg(0);
             }},
            {"Longitude",
             [](Call &c) {
                 // The input longitude, as set by the script.
                 c.setRealResult(
                     selfAs<ReverseGeocodingObject>(c, "a reverse geocoding")->longitude);
             },
             [](Call &c) {
                 // Stored as given, like the latitude.
                 selfAs<ReverseGeocodingObject>(c, "a reverse geocoding")->longitude = c.realArg(0);
             }},
            {"LaunchReverseGeocoding",
             [ask](Call &c) {
                 // Reverse lookup from the stored coordinates; the status number goes back to the
                 // script.
                 c.setIntResult(
                     ask(selfAs<ReverseGeocodingObject>(c, "a reverse geocoding"), true));
             }},
            resultAddress,
        },
        &ReverseGeocodingObject::staticMetaObject);
    using Parts = platform::net::GeocodeAddressParts;
    // A pointer to a field of the address parts, so one factory builds each read-only part member.
    const auto part = [](const char *name, QString Parts::*field) {
        return MemberHandler{
            name, [field](Call &c) {
                // Reads through the owner at call time, so the part shown is from the latest
                // lookup.
                c.setStringResult(
                    selfAs<AddressObject>(c, "a TWebGMapsAddress")->owner->result.parts.*field);
            }};
    };
    // All members of TWebGMapsAddress are read-only.
    errors << registerClassMembers(
        e, "TWebGMapsAddress",
        std::vector<MemberHandler>{
            part("Street", &Parts::street),
            part("StreetNumber", &Parts::streetNumber),
            part("City", &Parts::city),
            part("Region", &Parts::region),
            part("PostalCode", &Parts::postalCode),
            part("Country", &Parts::country),
            part("CountryCode", &Parts::countryCode),
            {"FormattedAddress",
             [](Call &c) {
                 // The service's whole address text as a single string, beside the separate parts.
                 c.setStringResult(
                     selfAs<AddressObject>(c, "a TWebGMapsAddress")->owner->result.address);
             }},
        },
        &AddressObject::staticMetaObject);
    // Empty means all three geocoding classes registered.
    return errors;
}

} // namespace script

#include "HostMap.moc"
