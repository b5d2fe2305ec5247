#pragma once

#include "net/MapSettings.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace platform::net
{

class MbTiles;

// One tile of the usual z/x/y scheme of a map layer (a MapLayer: a map type or an overlay).
struct TileKey {
    int mapType = 0;
    int z = 0;
    int x = 0;
    int y = 0;

    quint64 packed() const
    {
        return (quint64(quint8(mapType)) << 56) | (quint64(quint8(z)) << 48) |
               (quint64(quint32(x) & 0xFFFFFF) << 24) | (quint64(quint32(y) & 0xFFFFFF));
    }
    bool operator==(const TileKey &o) const { return packed() == o.packed(); }
};

// Where the map's tiles come from, in this order: the project's own tiles (an MBTiles file or
// a folder of PNG files), the user's disk cache, the tile server. Local tiles are read at
// once; server tiles arrive later through tileArrived, fetched by a few threads and stored
// in the cache. Fetching stops when the source is destroyed. A map type with neither tiles
// of its own nor a server shows the default map; an overlay without them shows nothing.
class TileSource : public QObject
{
    Q_OBJECT

public:
    explicit TileSource(MapSettings settings, QObject *parent = nullptr);
    ~TileSource() override;

    const MapSettings &settings() const { return m_settings; }
    // Whether a layer has tiles of its own in the project or on a server.
    bool hasLayer(int layer) const;

    // The tile from the project's tiles or the cache; a null image when neither holds it.
    // `stale` tells whether the tile came from a cache entry older than its allowed age, so
    // that a fresh copy is worth fetching.
    QImage localTile(const TileKey &key, bool *stale = nullptr) const;
    // Starts fetching a tile unless it is on its way already or failed a short while ago.
    void fetch(const TileKey &key);
    // The address of a tile on the server; empty when the map type has no usable server.
    QString tileUrl(const TileKey &key) const;
    // The cache file of a tile; empty when no cache is kept.
    QString cacheFile(const TileKey &key) const;
    int pendingCount() const { return int(m_pending.size()); }

signals:
    void tileArrived(const platform::net::TileKey &key, const QImage &image);
    void tileFailed(const platform::net::TileKey &key, const QString &error);

private:
    struct ProjectTiles {
        std::unique_ptr<MbTiles> mbtiles;
        QString folder;
        bool present() const { return mbtiles || !folder.isEmpty(); }
    };
    // The layer whose tiles stand for `layer`; -1 when nothing does.
    int sourceLayer(int layer) const;
    QString sourceUrl(int layer) const;
    void finished(const TileKey &key, const QImage &image, const QString &error);

    MapSettings m_settings;
    ProjectTiles m_project[LayerCount];
    QSet<quint64> m_pending;
    QHash<quint64, qint64> m_failedAt;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QThreadPool m_pool;
};

} // namespace platform::net
