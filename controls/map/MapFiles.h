#pragma once

#include "controls/map/MapItems.h"

#include <QList>
#include <QString>

namespace controls::map
{

// The tracks and routes of a GPX file, each a path, and the name of the first that has one.
struct GpxRoute {
    QString name;
    QList<QList<GeoPoint>> paths;
    QString error;
};
GpxRoute ReadGpx(const QString &file);

// Points of interest as CSV, one point a line: longitude, latitude and a title in double
// quotes (a quote inside doubled), numbers with "." as decimal separator. Lines that are
// empty, start with ";" or "#", or do not read are skipped.
struct PoiPoint {
    double latitude = 0;
    double longitude = 0;
    QString title;
};
QList<PoiPoint> ReadPoi(const QString &file, QString *error = nullptr);
bool WritePoi(const QString &file, const QList<PoiPoint> &points, QString *error = nullptr);

} // namespace controls::map
