// The map's members that scripts call: shapes, pictures, files of routes and points.
#include "controls/dbMap.h"

#include "controls/map/MapFiles.h"
#include "controls/map/MapGeometry.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QBuffer>
#include <QImageReader>

namespace controls
{

namespace
{

// TErrorType's etStreetViewNoResults.
constexpr int streetViewNoResults = 5;

void tell(const QWidget *map, const QString &text)
{
    if (platform::Runtime *rt = RuntimeOf(map))
        rt->ui().showMessage(text);
}

} // namespace

bool TdbMap::DeleteMapPolyline(int id)
{
    if (id < 0 || id >= int(polylines().size()))
        return false;
    polylines().erase(polylines().begin() + id);
    update();
    return true;
}

bool TdbMap::DeleteMapPolygon(int id)
{
    if (id < 0 || id >= int(polygons().size()))
        return false;
    polygons().erase(polygons().begin() + id);
    update();
    return true;
}

QByteArray TdbMap::ScreenShot(int imgType)
{
    static const char *formats[] = {"BMP", "JPG", "PNG"};
    if (imgType < 0 || imgType > 2)
        imgType = 2;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!screenShot().convertToFormat(QImage::Format_RGB32).save(&buffer, formats[imgType]))
        reportMapError(1); // etScreenshotProblem
    return bytes;
}

int TdbMap::AddGeoImage(const QString &fileName, const QString &title, int width, int height)
{
    QImageReader reader(fileName);
    // Pictures are markers: a huge one is refused rather than decoded.
    if (reader.size().isValid() &&
        qint64(reader.size().width()) * reader.size().height() > 16'000'000)
        return -1;
    const QImage image = reader.read();
    if (image.isNull())
        return -1;
    const int index = addMarker(centerLatitude(), centerLongitude(), title, 0, FMarkersDraggable);
    map::Marker *m = marker(index);
    m->image = image;
    if (width > 0 && height > 0)
        m->imageSize = QSize(width, height);
    else if (image.width() > 64 || image.height() > 64)
        m->imageSize = image.size().scaled(64, 64, Qt::KeepAspectRatio);
    update();
    return index;
}

bool TdbMap::MapPanTo(double latitude, double longitude)
{
    if (!(qAbs(latitude) <= 90 && qAbs(longitude) <= 180))
        return false;
    setCenter(latitude, longitude);
    return true;
}

bool TdbMap::MapPanBy(int x, int y)
{
    panBy(x, y);
    return true;
}

bool TdbMap::XYToLonLat(int x, int y, double &longitude, double &latitude) const
{
    xyToLonLat(x, y, longitude, latitude);
    return true;
}

bool TdbMap::LonLatToXY(double longitude, double latitude, int &x, int &y) const
{
    lonLatToXY(longitude, latitude, x, y);
    return true;
}

void TdbMap::SwitchToStreetView()
{
    reportMapError(streetViewNoResults);
}

double TdbMap::Distance(double la1, double lo1, double la2, double lo2)
{
    return map::DistanceMetres(la1, lo1, la2, lo2);
}

QString TdbMap::LoadGPSRoute(const QString &fileName, const QColor &color, int width,
                             bool zoomToRoute)
{
    const map::GpxRoute route = map::ReadGpx(fileName);
    if (!route.error.isEmpty()) {
        tell(this, route.error);
        return QString();
    }
    map::GeoBounds bounds;
    for (const auto &path : route.paths) {
        map::Polyline line;
        line.path = path;
        line.color = color.isValid() ? color : QColor(Qt::red);
        line.width = width;
        polylines().push_back(line);
        for (const map::GeoPoint &p : path)
            bounds.add(p.latitude, p.longitude);
    }
    if (zoomToRoute)
        zoomToBounds(bounds);
    update();
    return route.name;
}

void TdbMap::LoadMarkersFromPoi(const QString &fileName, int markerColor)
{
    QString error;
    const QList<map::PoiPoint> points = map::ReadPoi(fileName, &error);
    if (!error.isEmpty()) {
        tell(this, error);
        return;
    }
    const auto colour = map::MarkerIconColor(qBound(0, markerColor, 4));
    for (const map::PoiPoint &p : points) {
        const int index = addMarker(p.latitude, p.longitude, p.title, 0, FMarkersDraggable);
        marker(index)->iconColor = colour;
    }
}

void TdbMap::SaveMarkersToPoi(const QString &fileName)
{
    QList<map::PoiPoint> points;
    for (const map::Marker &m : markers())
        if (m.visible)
            points << map::PoiPoint{m.latitude, m.longitude, m.title};
    QString error;
    if (!map::WritePoi(fileName, points, &error))
        tell(this, error);
}

bool TdbMap::Launch()
{
    update();
    return true;
}

} // namespace controls
