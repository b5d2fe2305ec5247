#pragma once

#include <QString>

namespace platform
{
class IniFile;
}

namespace platform::net
{

// The kinds of tiles a map draws: the four map types (the ordinals of TMapType), two layers
// drawn over the map, and the default map without points of interest.
enum MapLayer : int {
    LayerDefault = 0,
    LayerSatellite = 1,
    LayerHybrid = 2,
    LayerTerrain = 3,
    LayerTraffic = 4,
    LayerBicycling = 5,
    LayerPlain = 6,
    LayerCount = 7
};

// The map's sources. Read from the [Map] section of settings.ini:
//   TileUrl, SatelliteUrl, HybridUrl, TerrainUrl   address templates with {z}, {x}, {y} and
//                                                    optionally {lang}
//   TrafficUrl, BicyclingUrl                         layers drawn over the map (transparent
//                                                    tiles) when ShowTraffic or ShowBicycling
//   PlainTileUrl                                     the default map without points of
//                                                    interest, shown when DisablePOI
//   Attribution                                      the text credited on the map
//   GeocoderUrl                                      base address of a Nominatim-style service
//   UserAgent                                        how requests name the program
//   CacheDays                                        age after which a cached tile is fetched again
//   MaxZoom                                          the closest zoom level offered
struct MapSettings {
    static QString defaultTileUrl();
    static QString defaultAttribution();
    static QString defaultGeocoderUrl();
    static QString defaultUserAgent();

    QString tileUrl = defaultTileUrl();
    // Empty: that map type shows the default map, that layer is not drawn.
    QString satelliteUrl;
    QString hybridUrl;
    QString terrainUrl;
    QString trafficUrl;
    QString bicyclingUrl;
    QString plainUrl;
    QString attribution = defaultAttribution();
    QString geocoderUrl = defaultGeocoderUrl();
    QString userAgent = defaultUserAgent();
    // The language of labels and addresses ("de"); sent with every request and put in for
    // {lang}. Empty: the services' own choice.
    QString language;
    int cacheDays = 7;
    // Where fetched tiles are kept; empty keeps none.
    QString cacheFolder;
    // The project's own tiles, below its folder "Map/": the default map in "Map/tiles.mbtiles"
    // or "Map/tiles/{z}/{x}/{y}.png", every other layer the same in a folder named after it
    // ("Map/satellite/tiles.mbtiles", "Map/terrain/tiles/{z}/{x}/{y}.png", …).
    QString projectFolder;
    int maxZoom = 19;

    // The address template configured for a layer; empty when none is (the default map always
    // has one).
    QString layerUrl(int layer) const;
    // The address template of a map type (the ordinal of TMapType); the default map's for a
    // type without one.
    QString urlForType(int mapType) const;
    // The folder below "Map/" that holds a layer's own tiles; empty for the default map.
    static QString layerFolder(int layer);

    // The settings of a project: its settings file's [Map] section, the user's cache folder.
    static MapSettings read(const IniFile &settings, const QString &projectFolder);
};

// The user's folder for cached map tiles.
QString DefaultTileCacheFolder();

// The language code of a TLanguageName ordinal ("de" for lnGerman, "pt-BR" for
// lnPortuguese_Brazil); for lnDefault and unknown ordinals the user's own language.
QString MapLanguageCode(int languageName);

} // namespace platform::net
