/*
 * Routes map control events to script procedures. A fixed table gives, for each router name, the
 * sender property that holds a procedure name. RouteMapEvent reads that property and calls the
 * named procedure through the host.
 */
#include "MapRouting.h"

#include "ScriptHost.h"

#include "controls/map/MapEvent.h"

#include <QHash>

#include <cstring>

namespace script
{

namespace
{

// The map's routers and the property naming each one's procedure. The marker zoom events
// have no router: their procedures are kept but never called.
const QHash<QByteArray, const char *> &mapRouters()
{
    static const QHash<QByteArray, const char *> table = {
        {"OnDefaultMapClick", "dbOnMapClick"},
        {"OnDefaultMapDblClick", "dbOnMapDblClick"},
        {"OnDefaultMapMouseEnter", "dbOnMapMouseEnter"},
        {"OnDefaultMapMouseExit", "dbOnMapMouseExit"},
        {"OnDefaultMapMouseMove", "dbOnMapMouseMove"},
        {"OnDefaultMapMove", "dbOnMapMove"},
        {"OnDefaultMapMoveEnd", "dbOnMapMoveEnd"},
        {"OnDefaultMapMoveStart", "dbOnMapMoveStart"},
        {"OnDefaultMapTypeChange", "dbOnMapTypeChange"},
        {"OnDefaultMapZoomChange", "dbOnMapZoomChange"},
        {"OnDefaultMarkerClick", "dbOnMarkerClick"},
        {"OnDefaultMarkerDblClick", "dbOnMarkerDblClick"},
        {"OnDefaultMarkerDrag", "dbOnMarkerDrag"},
        {"OnDefaultMarkerDragEnd", "dbOnMarkerDragEnd"},
        {"OnDefaultMarkerDragStart", "dbOnMarkerDragStart"},
        {"OnDefaultMarkerInfoWindowCloseClick", "dbOnMarkerInfoWindowCloseClick"},
        {"OnDefaultMarkerMouseDown", "dbOnMarkerMouseDown"},
        {"OnDefaultMarkerMouseEnter", "dbOnMarkerMouseEnter"},
        {"OnDefaultMarkerMouseExit", "dbOnMarkerMouseExit"},
        {"OnDefaultMarkerMouseUp", "dbOnMarkerMouseUp"},
        {"OnDefaultStreetViewChange", "dbOnStreetViewChange"},
        {"OnDefaultStreetViewMove", "dbOnStreetViewMove"},
        {"OnDefaultWebGMapsError", "dbOnWebGMapsError"},
    };
    return table;
}

} // namespace

bool RouteMapEvent(ScriptHost &host, const char *router, QObject *sender, QEvent *event)
{
    // Wraps the router text without copying it. A router missing from the table gives nullptr, and
    // the event is left for other routers.
    const char *property = mapRouters().value(
        QByteArray::fromRawData(router, qsizetype(std::strlen(router))), nullptr);
    if (!property)
        return false;
    const QString procedure = sender->property(property).toString();
    // A known router with no procedure assigned still counts as handled, so no other router gets
    // the event.
    if (procedure.isEmpty())
        return true;
    // The procedure always gets the map as its first argument. The arguments a MapEvent carries
    // follow it; any other event type adds none.
    QVariantList args{QVariant::fromValue<QObject *>(sender)};
    if (event && event->type() == controls::map::MapEvent::eventType())
        args << static_cast<controls::map::MapEvent *>(event)->arguments;
    host.call(procedure, args);
    return true;
}

} // namespace script
