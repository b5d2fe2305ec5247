/*
 * Converts latitude and longitude to and from the unit square of the web map projection and
 * measures the ground: great-circle distance, metres per pixel, bounds that grow point by point,
 * and round scale-bar lengths.
 */
#include "controls/map/MapGeometry.h"

#include <QtMath>

#include <cmath>

namespace controls::map
{

QPointF WorldPoint(double latitude, double longitude)
{
    // Clamping to MaxLatitude keeps tan and sec finite and y within 0..1; latitude 0, longitude 0
    // gives (0.5, 0.5).
    const double lat = qBound(-MaxLatitude, latitude, MaxLatitude) * M_PI / 180.0;
    const double x = (longitude + 180.0) / 360.0;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0;
    return {x, y};
}

double LatitudeOf(const QPointF &world)
{
    const double n = M_PI * (1.0 - 2.0 * world.y());
    return std::atan(std::sinh(n)) * 180.0 / M_PI;
}

double LongitudeOf(const QPointF &world)
{
    // Wraps x into 0..1, so a position panned past the date line still gives -180..180; x = 1.25
    // gives -90.
    double x = std::fmod(world.x(), 1.0);
    if (x < 0)
        x += 1.0;
    return x * 360.0 - 180.0;
}

double DistanceMetres(double la1, double lo1, double la2, double lo2)
{
    constexpr double earthRadius = 6371008.8;
    const double p1 = qDegreesToRadians(la1), p2 = qDegreesToRadians(la2);
    const double dp = p2 - p1, dl = qDegreesToRadians(lo2 - lo1);
    const double a = std::sin(dp / 2) * std::sin(dp / 2) +
                     std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * earthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

double MetresPerPixel(double latitude, int zoom)
{
    constexpr double equator = 40075016.686;
    return equator * std::cos(qDegreesToRadians(latitude)) / (TileSize * std::ldexp(1.0, zoom));
}

void GeoBounds::add(double latitude, double longitude)
{
    north = qMax(north, latitude);
    south = qMin(south, latitude);
    east = qMax(east, longitude);
    west = qMin(west, longitude);
}

double RoundScaleLength(double maxMetres)
{
    // The negated test also turns NaN away. For 345, power is 100; 500 is too long, so the result
    // is 200.
    if (!(maxMetres > 0))
        return 0;
    const double power = std::pow(10.0, std::floor(std::log10(maxMetres)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= maxMetres)
            return step * power;
    return power;
}

} // namespace controls::map
