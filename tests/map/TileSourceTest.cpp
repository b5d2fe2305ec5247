// Tiles from a loopback tile server, the disk cache, and the project's own tiles.
#include "LoopbackPellory.h"

#include "net/MapSettings.h"
#include "net/TileSource.h"
#include "store/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

using platform::net::MapSettings;
using platform::net::TileKey;
using platform::net::TileSource;

namespace
{

// Holds what fetchOne saw for the one key it asked for; when 20 seconds pass without an answer,
// both flags stay false and the image stays null.
struct Outcome {
    bool arrived = false;
    bool failed = false;
    QImage image;
};

// Fetches one tile and waits for its answer.
Outcome fetchOne(TileSource &source, const TileKey &key)
{
    Outcome out;
    // Only signals for the requested key count, so answers for other tiles that the source may
    // send are ignored.
    QObject::connect(&source, &TileSource::tileArrived, [&](const TileKey &k, const QImage &i) {
        if (k == key) {
            out.arrived = true;
            out.image = i;
        }
    });
    QObject::connect(&source, &TileSource::tileFailed, [&](const TileKey &k, const QString &) {
        if (k == key)
            out.failed = true;
    });
    // The request is answered through the event loop, so the loop below runs it in 10 ms slices
    // with a 2 ms pause, stopping at the first arrival or failure or after 20000 ms.
    source.fetch(key);
    QElapsedTimer t;
    t.start();
    while (!out.arrived && !out.failed && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return out;
}

// Drops the alpha byte so a test can compare plain RGB: an opaque green pixel 0xFF00FF00 gives
// 0x00FF00.
QRgb centreColour(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

// Each test gets its own loopback server serving the FixtureWww folder, plus an empty cache folder
// and an empty project folder, so no test sees another's cached tiles.
class TileSourceTest : public ::testing::Test
{
protected:
    // Builds settings for one tile address that point the cache and project folders at this
    // fixture's temporary folders; the project folder is given with a trailing slash.
    MapSettings settings(const QString &tileUrl)
    {
        MapSettings s;
        s.tileUrl = tileUrl;
        s.cacheFolder = cache.path();
        s.projectFolder = project.path() + u'/';
        return s;
    }
    maptest::LoopbackPellory server{maptest::FixtureWww()};
    QTemporaryDir cache;
    QTemporaryDir project;
};

} // namespace

TEST_F(TileSourceTest, ServerTileArrivesIsCachedAndReadBackWithoutTheServer)
{
    ASSERT_GT(server.port(), 0);
    const QString url = server.url(QStringLiteral("tiles/{z}/{x}/{y}.png"));
    // The fields are map type, zoom, x and y, as the fixture paths show: {0, 1, 0, 0} is read from
    // tiles/1/0/0.png further down.
    const TileKey key{0, 1, 1, 0};
    {
        TileSource source(settings(url));
        // Before any fetch the cache is empty, so no local tile exists.
        EXPECT_TRUE(source.localTile(key).isNull());
        const Outcome out = fetchOne(source, key);
        ASSERT_TRUE(out.arrived);
        EXPECT_EQ(centreColour(out.image), 0x00FF00u); // 1/1/0 is green
        // A tile that arrives is written to the cache file this key maps to.
        EXPECT_TRUE(QFileInfo::exists(source.cacheFile(key)));
    }
    // A source for another server does not see that cache entry; one for this server does.
    TileSource other(settings(QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png")));
    EXPECT_TRUE(other.localTile(key).isNull());
    TileSource again(settings(url));
    // Preset to true so that the check below proves localTile itself reports the entry as fresh.
    bool stale = true;
    const QImage cached = again.localTile(key, &stale);
    ASSERT_FALSE(cached.isNull());
    EXPECT_EQ(centreColour(cached), 0x00FF00u);
    EXPECT_FALSE(stale);

    MapSettings noAge = settings(url);
    // With an age limit of zero days the cached tile is still returned, but flagged stale.
    noAge.cacheDays = 0;
    TileSource expired(noAge);
    EXPECT_FALSE(expired.localTile(key, &stale).isNull());
    EXPECT_TRUE(stale);
}

// The fixture has no tile 5/3/7, so the server answers with a failure.
TEST_F(TileSourceTest, MissingTileFailsAndLeavesNothingInTheCache)
{
    ASSERT_GT(server.port(), 0);
    TileSource source(settings(server.url(QStringLiteral("tiles/{z}/{x}/{y}.png"))));
    const TileKey key{0, 5, 3, 7};
    const Outcome out = fetchOne(source, key);
    EXPECT_TRUE(out.failed);
    // A failed answer writes no cache file.
    EXPECT_FALSE(QFileInfo::exists(source.cacheFile(key)));
    // A failed tile is not asked for again at once.
    source.fetch(key);
    // The key that just failed is refused at once, so nothing is queued.
    EXPECT_EQ(source.pendingCount(), 0);
}

TEST_F(TileSourceTest, AddressesThatAreNotWebAddressesFetchNothing)
{
    // A file: address, an ftp: address and a bare word all give an empty tile address, and
    // fetching queues nothing.
    for (const char *url : {"file:///etc/{z}/{x}/{y}", "ftp://host/{z}/{x}/{y}.png", "tiles"}) {
        TileSource source(settings(QString::fromLatin1(url)));
        EXPECT_TRUE(source.tileUrl({0, 1, 0, 0}).isEmpty()) << url;
        source.fetch({0, 1, 0, 0});
        EXPECT_EQ(source.pendingCount(), 0) << url;
    }
}

TEST_F(TileSourceTest, ProjectTilesComeFirstFromMbTilesThenFromTheFolder)
{
    const QString mapFolder = project.filePath(QStringLiteral("Map"));
    // An MBTiles file numbers rows from the south: at zoom z, row = 2^z - 1 - y, so at zoom 1 the
    // tile y = 0 sits in row 1, which is what the insert below writes.
    ASSERT_TRUE(QDir().mkpath(mapFolder + QStringLiteral("/tiles/1/0/0")));
    // An MBTiles file counts its rows from the south: tile (1, 0, 0) is row 1.
    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open((mapFolder + QStringLiteral("/tiles.mbtiles")).toUtf8().constData(), &db),
        SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE metadata (name text, value text);"
                 "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, "
                 "tile_data blob);",
                 nullptr, nullptr, nullptr);
    QFile red(maptest::FixtureWww() + QStringLiteral("/tiles/1/0/0.png"));
    ASSERT_TRUE(red.open(QIODevice::ReadOnly));
    const QByteArray bytes = red.readAll();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (1, 0, 1, ?1)", -1, &st, nullptr);
    // SQLITE_STATIC means SQLite does not copy the blob, so bytes must outlive sqlite3_step; it
    // lives until the end of the test.
    sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The folder holds (1, 0, 1) as blue, and (1, 0, 0) too, which the MBTiles file shadows.
    QFile::copy(maptest::FixtureWww() + QStringLiteral("/tiles/1/0/1.png"),
                mapFolder + QStringLiteral("/tiles/1/0/0.png"));
    ASSERT_TRUE(QDir().mkpath(mapFolder + QStringLiteral("/tiles/1/0")));
    QFile::copy(maptest::FixtureWww() + QStringLiteral("/tiles/1/0/1.png"),
                mapFolder + QStringLiteral("/tiles/1/0/1.png"));

    // Nothing listens on port 1; only localTile is used here, which reads the project's files and
    // never the network.
    MapSettings s = settings(QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png"));
    s.satelliteUrl = QStringLiteral("http://127.0.0.1:1/sat/{z}/{x}/{y}.png");
    TileSource source(s);
    // Red from the MBTiles file wins over the blue copy in the folder for 1/0/0; 1/0/1 exists only
    // in the folder and comes back blue; 1/1/1 exists nowhere and gives a null image.
    EXPECT_EQ(centreColour(source.localTile({0, 1, 0, 0})), 0xFF0000u);
    EXPECT_EQ(centreColour(source.localTile({0, 1, 0, 1})), 0x0000FFu);
    EXPECT_TRUE(source.localTile({0, 1, 1, 1}).isNull());
    // A map type with a server of its own does not show the project's default map; a type
    // without one does.
    EXPECT_TRUE(source.localTile({1, 1, 0, 0}).isNull());
    // With satelliteUrl set, type 1 gets nothing from the project's tiles, while type 3, given no
    // address of its own here, falls back to them.
    EXPECT_FALSE(source.localTile({3, 1, 0, 0}).isNull());
}

TEST(MapSettingsTest, ReadFromTheMapSectionWithDefaultsForTheRest)
{
    const auto ini = platform::IniFile::fromText(
        QStringLiteral("[Map]\nTileUrl=http://tiles.example/{z}/{x}/{y}.png\n"
                       "TerrainUrl=http://terrain.example/{z}/{x}/{y}.png\nCacheDays=-3\n"));
    // A negative CacheDays is read as 0, an unset geocoder address takes the default, and a type
    // without its own address falls back to TileUrl.
    const MapSettings s = MapSettings::read(ini, QStringLiteral("/p/"));
    EXPECT_EQ(s.tileUrl, QStringLiteral("http://tiles.example/{z}/{x}/{y}.png"));
    EXPECT_EQ(s.urlForType(3), QStringLiteral("http://terrain.example/{z}/{x}/{y}.png"));
    EXPECT_EQ(s.urlForType(1), s.tileUrl);
    EXPECT_EQ(s.geocoderUrl, MapSettings::defaultGeocoderUrl());
    EXPECT_EQ(s.cacheDays, 0);
    EXPECT_FALSE(s.userAgent.isEmpty());

    // An empty ini with no project folder yields the default tile address.
    const MapSettings none = MapSettings::read(platform::IniFile(), QString());
    EXPECT_EQ(none.tileUrl, MapSettings::defaultTileUrl());
    EXPECT_TRUE(none.tileUrl.startsWith(QLatin1String("https://tile.openstreetmap.org/")));
}

TEST_F(TileSourceTest, LayersTakeTheirOwnAddressesAndTheLanguage)
{
    MapSettings s = settings(QStringLiteral("http://t.example/{lang}/{z}/{x}/{y}.png"));
    s.trafficUrl = QStringLiteral("http://traffic.example/{z}/{x}/{y}.png");
    s.language = QStringLiteral("pt-BR");
    TileSource source(s);
    // {lang} is replaced by the language as it is given, so "pt-BR" appears in the path unchanged.
    EXPECT_EQ(source.tileUrl({0, 2, 1, 3}), QStringLiteral("http://t.example/pt-BR/2/1/3.png"));
    EXPECT_EQ(source.tileUrl({platform::net::LayerTraffic, 2, 1, 3}),
              QStringLiteral("http://traffic.example/2/1/3.png"));
    // A layer drawn over the map has no stand-in; a map type has the default map.
    EXPECT_TRUE(source.hasLayer(platform::net::LayerTraffic));
    EXPECT_FALSE(source.hasLayer(platform::net::LayerBicycling));
    EXPECT_TRUE(source.tileUrl({platform::net::LayerBicycling, 2, 1, 3}).isEmpty());
    // An overlay layer with no address has no tile address at all, while the hybrid map type falls
    // back to the default map's address.
    EXPECT_EQ(source.tileUrl({platform::net::LayerHybrid, 2, 1, 3}), source.tileUrl({0, 2, 1, 3}));
    // Labels in another language are other tiles.
    MapSettings english = s;
    english.language = QStringLiteral("en");
    // The language is part of the cache file name, so tiles labelled in different languages never
    // share a cache entry.
    EXPECT_NE(TileSource(english).cacheFile({0, 2, 1, 3}), source.cacheFile({0, 2, 1, 3}));

    const MapSettings read = MapSettings::read(
        platform::IniFile::fromText(QStringLiteral("[Map]\nBicyclingUrl=http://b/{z}/{x}/{y}\n"
                                                   "PlainTileUrl=http://p/{z}/{x}/{y}\n")),
        QString());
    // BicyclingUrl and PlainTileUrl are read into their layers; Traffic, which the ini does not
    // set, stays empty.
    EXPECT_EQ(read.layerUrl(platform::net::LayerBicycling), QStringLiteral("http://b/{z}/{x}/{y}"));
    EXPECT_EQ(read.layerUrl(platform::net::LayerPlain), QStringLiteral("http://p/{z}/{x}/{y}"));
    EXPECT_TRUE(read.layerUrl(platform::net::LayerTraffic).isEmpty());
    EXPECT_EQ(platform::net::MapLanguageCode(8), QStringLiteral("de"));
    EXPECT_EQ(platform::net::MapLanguageCode(53), QStringLiteral("zh-TW"));
}
