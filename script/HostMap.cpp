// The map control's members for scripts: markers, shapes and info windows, moving the view,
// positions and distances, routes and points of interest from files.

#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "controls/dbMap.h"
#include "project/Parsers.h"

#include <pascal/engine.h>

namespace script
{

namespace
{

using pascal::Call;
using Map = controls::TdbMap;

Map *map(Call &c)
{
    auto *m = qobject_cast<Map *>(c.self());
    if (!m)
        c.raise(QStringLiteral("The object is not a TdbMap"));
    return m;
}

int index(Call &c, int i)
{
    return int(c.intArg(i));
}

} // namespace

QStringList registerMapMembers(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    return registerClassMembers(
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
        });
}

} // namespace script
