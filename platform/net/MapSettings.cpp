#include "net/MapSettings.h"

#include "store/IniFile.h"

#include <QStandardPaths>

namespace platform::net
{

QString MapSettings::defaultTileUrl()
{
    return QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
}

QString MapSettings::defaultAttribution()
{
    return QStringLiteral("\u00A9 OpenStreetMap contributors");
}

QString MapSettings::defaultGeocoderUrl()
{
    return QStringLiteral("https://nominatim.openstreetmap.org");
}

QString MapSettings::defaultUserAgent()
{
    return QStringLiteral("Orvane/0.1 (map control of Quorlin database applications)");
}

QString MapSettings::urlForType(int mapType) const
{
    const QString *url = nullptr;
    switch (mapType) {
    case 1:
        url = &satelliteUrl;
        break;
    case 2:
        url = &hybridUrl;
        break;
    case 3:
        url = &terrainUrl;
        break;
    default:
        break;
    }
    return url && !url->isEmpty() ? *url : tileUrl;
}

MapSettings MapSettings::read(const IniFile &ini, const QString &projectFolder)
{
    MapSettings s;
    const QString section = QStringLiteral("Map");
    const auto text = [&](const char *key, const QString &fallback) {
        const QString v = ini.value(section, QLatin1String(key)).trimmed();
        return v.isEmpty() ? fallback : v;
    };
    s.tileUrl = text("TileUrl", s.tileUrl);
    s.satelliteUrl = text("SatelliteUrl", {});
    s.hybridUrl = text("HybridUrl", {});
    s.terrainUrl = text("TerrainUrl", {});
    s.attribution = text("Attribution", s.attribution);
    s.geocoderUrl = text("GeocoderUrl", s.geocoderUrl);
    s.userAgent = text("UserAgent", s.userAgent);
    s.cacheDays = qMax(0, ini.intValue(section, QStringLiteral("CacheDays"), s.cacheDays));
    s.maxZoom = qBound(1, ini.intValue(section, QStringLiteral("MaxZoom"), s.maxZoom), 22);
    s.cacheFolder = DefaultTileCacheFolder();
    s.projectFolder = projectFolder;
    return s;
}

QString DefaultTileCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/orvane/map-tiles");
}

} // namespace platform::net
