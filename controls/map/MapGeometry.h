#pragma once

#include <QPointF>

namespace controls::map
{

// Positions on the square world of the usual web map projection: x from 0 (180° west) to 1
// (180° east), y from 0 (north edge) to 1 (south edge). One tile of zoom z covers 1/2^z.
constexpr double TileSize = 256.0;
constexpr double MaxLatitude = 85.0511287798;

QPointF WorldPoint(double latitude, double longitude);
double LatitudeOf(const QPointF &world);
double LongitudeOf(const QPointF &world);

// The great-circle distance in metres on a sphere of the earth's mean radius.
double DistanceMetres(double latitude1, double longitude1, double latitude2, double longitude2);
// Ground metres that one screen pixel covers at a latitude and zoom level.
double MetresPerPixel(double latitude, int zoom);

// A rectangle of latitudes and longitudes; empty until a point is added.
struct GeoBounds {
    double north = -90;
    double south = 90;
    double east = -180;
    double west = 180;
    bool isEmpty() const { return north < south; }
    void add(double latitude, double longitude);
};

// A round length for a scale bar of at most `maxMetres`: 1, 2 or 5 times a power of ten.
double RoundScaleLength(double maxMetres);

} // namespace controls::map
