/*
 * Supplies the map's built-in sources and turns the [Map] section of a project's settings into a
 * MapSettings value. Missing or blank keys keep their defaults, and the numeric keys are clamped.
 * Layer ordinals are mapped to their configured address template and to the folder that holds a
 * project's own tiles. It also finds the user's tile cache folder and turns a language ordinal
 * into the code sent to map services.
 */
#include "net/MapSettings.h"

#include "store/IniFile.h"

#include <QLocale>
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

QString MapSettings::layerUrl(int layer) const
{
    switch (layer) {
    case LayerDefault:
        return tileUrl;
    case LayerSatellite:
        return satelliteUrl;
    case LayerHybrid:
        return hybridUrl;
    case LayerTerrain:
        return terrainUrl;
    case LayerTraffic:
        return trafficUrl;
    case LayerBicycling:
        return bicyclingUrl;
    case LayerPlain:
        return plainUrl;
    default:
        return QString();
    }
}

QString MapSettings::urlForType(int mapType) const
{
    // Only the three alternative map types (1 to 3) may have their own template. An overlay
    // ordinal such as LayerTraffic, an out-of-range value, or a type whose template is blank all
    // get an empty string here, and so fall back to tileUrl.
    const QString url =
        mapType >= LayerSatellite && mapType <= LayerTerrain ? layerUrl(mapType) : QString();
    return url.isEmpty() ? tileUrl : url;
}

QString MapSettings::layerFolder(int layer)
{
    // Indexed by MapLayer ordinal. Entry 0 is the default map, which lives directly in "Map/" and
    // so has no folder name.
    static const char *const names[LayerCount] = {"",        "satellite", "hybrid", "terrain",
                                                  "traffic", "bicycling", "plain"};
    return layer > 0 && layer < LayerCount ? QLatin1String(names[layer]) : QString();
}

MapSettings MapSettings::read(const IniFile &ini, const QString &projectFolder)
{
    MapSettings s;
    const QString section = QStringLiteral("Map");
    // A value that is blank after trimming counts as unset and yields the fallback, so the
    // defaults of a fresh MapSettings stay in place.
    const auto text = [&](const char *key, const QString &fallback) {
        const QString v = ini.value(section, QLatin1String(key)).trimmed();
        return v.isEmpty() ? fallback : v;
    };
    s.tileUrl = text("TileUrl", s.tileUrl);
    s.satelliteUrl = text("SatelliteUrl", {});
    s.hybridUrl = text("HybridUrl", {});
    s.terrainUrl = text("TerrainUrl", {});
    s.trafficUrl = text("TrafficUrl", {});
    s.bicyclingUrl = text("BicyclingUrl", {});
    s.plainUrl = text("PlainTileUrl", {});
    s.attribution = text("Attribution", s.attribution);
    s.geocoderUrl = text("GeocoderUrl", s.geocoderUrl);
    s.userAgent = text("UserAgent", s.userAgent);
    // A negative CacheDays becomes 0, which makes every cached tile stale at once. MaxZoom is held
    // between 1 and 22, so 25 becomes 22.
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

QString MapLanguageCode(int languageName)
{
    // In the order of TLanguageName, lnDefault first.
    static const char *const codes[] = {
        "",      "ar",    "eu", "bg", "bn",    "ca",    "cs", "da", "de",    "el",   "en",
        "en-AU", "en-GB", "es", "fa", "fi",    "fil",   "fr", "gl", "gu",    "hi",   "hr",
        "hu",    "id",    "it", "he", "ja",    "kn",    "ko", "lt", "lv",    "ml",   "mr",
        "nl",    "no",    "pl", "pt", "pt-BR", "pt-PT", "ro", "ru", "sk",    "sl",   "sr",
        "sv",    "tl",    "ta", "te", "th",    "tr",    "uk", "vi", "zh-CN", "zh-TW"};
    static_assert(std::size(codes) == 54);
    // Ordinals 1 to 53 map to a fixed code. Zero (lnDefault), negative values and anything past
    // the table fall back to the system locale's BCP 47 name, and the "C" locale gives an empty
    // code.
    if (languageName > 0 && languageName < int(std::size(codes)))
        return QLatin1String(codes[languageName]);
    const QString own = QLocale::system().bcp47Name();
    return own == QLatin1String("C") ? QString() : own;
}

} // namespace platform::net
