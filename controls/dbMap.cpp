#include "controls/dbMap.h"

#include "controls/Builders.h"
#include "project/Parsers.h"

#include <QPainter>

namespace controls
{

TdbMap::TdbMap(QWidget *parent) : QWidget(parent) {}

void TdbMap::paintEvent(QPaintEvent *)
{
    // Without map tiles the map is a plain chart of its area with a grid.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE8, 0xEE, 0xF2));
    painter.setPen(QColor(0xC8, 0xD2, 0xDA));
    for (int x = 0; x < width(); x += 32)
        painter.drawLine(x, 0, x, height());
    for (int y = 0; y < height(); y += 32)
        painter.drawLine(0, y, width(), y);
    painter.setPen(QColor(0x60, 0x70, 0x80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

Created BuildTdbMap(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbMap(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->FTable = Text(e, "dbTable");
    c->FFieldLatitude = Text(e, "dbFieldLatitude");
    c->FFieldLongitude = Text(e, "dbFieldLongitude");
    c->APIKey = Text(e, "APIKey");
    // The starting point changes only when both numbers read, with "." as separator.
    bool latOk = false, lonOk = false;
    const double lat = Text(e, "DefaultLatitude").toDouble(&latOk);
    const double lon = Text(e, "DefaultLongitude").toDouble(&lonOk);
    if (latOk && lonOk) {
        c->DefaultLatitude = lat;
        c->DefaultLongitude = lon;
    }
    c->setProperty("DefaultToCurrentLocation", Bool(e, "DefaultToCurrentLocation", false));
    c->setProperty("DisableDoubleClickZoom", Bool(e, "DisableDoubleClickZoom", true));
    c->FDisableMenu = Bool(e, "DisableMenu", false);
    c->setProperty("DisablePOI", Bool(e, "DisablePOI", false));
    c->setProperty("Draggable", Bool(e, "Draggable", true));
    c->setProperty("EnableKeyboard", Bool(e, "EnableKeyboard", true));
    c->Language = int(project::StrToMapLanguage(Text(e, "Language")));
    c->MapType = int(project::StrToMapType(Text(e, "MapType")));
    c->FMarkersDraggable = Bool(e, "MarkersDraggable", false);
    c->setProperty("ScrollWheel", Bool(e, "ScrollWheel", true));
    c->setProperty("ShowBicycling", Bool(e, "ShowBicycling", false));
    c->setProperty("ShowTraffic", Bool(e, "ShowTraffic", false));
    c->ZoomMap = Int(e, "ZoomMap", 10);
    ApplyEventNames(c, e);
    WireEvents(c, c, ctx.router,
               {{WidgetEvent::Click, "OnDefaultMapClick"},
                {WidgetEvent::DoubleClick, "OnDefaultMapDblClick"},
                {WidgetEvent::MouseEnter, "OnDefaultMapMouseEnter"},
                {WidgetEvent::MouseLeave, "OnDefaultMapMouseExit"},
                {WidgetEvent::MouseMove, "OnDefaultMapMouseMove"}});
    ApplyShared(c, e, GroupTabOrder | NoCursorHint);
    return {c, true};
}

} // namespace controls
