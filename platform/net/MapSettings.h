#pragma once

#include <QString>

namespace platform
{
class IniFile;
}

namespace platform::net
{

// The map's sources. Read from the [Map] section of settings.ini:
//   TileUrl, SatelliteUrl, HybridUrl, TerrainUrl   address templates with {z}, {x} and {y}
//   Attribution                                      the text credited on the map
//   GeocoderUrl                                      base address of a Nominatim-style service
//   UserAgent                                        how requests name the program
//   CacheDays                                        age after which a cached tile is fetched again
struct MapSettings {
    static QString defaultTileUrl();
    static QString defaultAttribution();
    static QString defaultGeocoderUrl();
    static QString defaultUserAgent();

    QString tileUrl = defaultTileUrl();
    // Empty: that map type shows the default map.
    QString satelliteUrl;
    QString hybridUrl;
    QString terrainUrl;
    QString attribution = defaultAttribution();
    QString geocoderUrl = defaultGeocoderUrl();
    QString userAgent = defaultUserAgent();
    int cacheDays = 7;
    // Where fetched tiles are kept; empty keeps none.
    QString cacheFolder;
    // The project's own tiles: "Map/tiles.mbtiles" or "Map/tiles/{z}/{x}/{y}.png" inside it.
    QString projectFolder;
    int maxZoom = 19;

    // The address template of a map type (the ordinal of TMapType); the default map's for a
    // type without one.
    QString urlForType(int mapType) const;

    // The settings of a project: its settings file's [Map] section, the user's cache folder.
    static MapSettings read(const IniFile &settings, const QString &projectFolder);
};

// The user's folder for cached map tiles.
QString DefaultTileCacheFolder();

} // namespace platform::net
