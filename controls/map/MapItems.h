#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

namespace controls::map
{

// TMarkerIconColor, in its order.
enum class MarkerIconColor { icBlue, icDefault, icGreen, icRed, icPurple };

struct Marker {
    double latitude = 0;
    double longitude = 0;
    QString title;
    int tag = 0;
    QString data;
    bool visible = true;
    bool draggable = false;
    bool moved = false;
    MarkerIconColor iconColor = MarkerIconColor::icDefault;
    // A geo image shows this picture instead of a pin, at imageSize (its own size when empty).
    QImage image;
    QSize imageSize;
    QString infoHtml;
    bool infoOpen = false;
    // The position on the projected world, kept with the coordinates.
    QPointF world;
};

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

// A line through points; its colour's alpha is its opacity. An editable one shows a handle on
// every point that the user may drag.
struct Polyline {
    QList<GeoPoint> path;
    QColor color = Qt::red;
    int width = 2;
    bool visible = true;
    bool editable = false;
};

struct Polygon {
    QList<GeoPoint> path;
    QColor borderColor = Qt::blue;
    QColor fillColor = QColor(0, 0, 255, 60);
    int borderWidth = 2;
    bool visible = true;
    bool editable = false;
};

} // namespace controls::map
