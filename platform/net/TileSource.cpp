/*
 * Serves map tiles from the project's own MBTiles file or PNG folder, then from a hashed disk
 * cache, and otherwise from the configured server on a two-thread pool. The constructor looks up
 * each layer's project tiles once. localTile reads synchronously. fetch marks a tile pending and
 * downloads it on a worker thread, which writes the cache and posts the result back. finished then
 * clears the pending mark and remembers failures. A shared cancel flag stops work in flight when
 * the source is destroyed.
 */
#include "net/TileSource.h"

#include "net/HttpGet.h"
#include "net/MbTiles.h"
#include "store/AtomicFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace platform::net
{

namespace
{

// A tile that failed is not asked for again for this long, so that a server that is down
// does not get a request on every repaint.
constexpr qint64 retryAfterMs = 30'000;
// More requests than this wait for the next repaint to ask again.
constexpr int maxPending = 256;

// Only http and https templates are fetched; any other template yields no tile address.
bool isWebAddress(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QImage decode(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

} // namespace

TileSource::TileSource(MapSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)),
      m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    // Public tile servers allow only a couple of connections per client.
    m_pool.setMaxThreadCount(2);
    if (!m_settings.projectFolder.isEmpty()) {
        const QDir project(m_settings.projectFolder);
        for (int layer = 0; layer < LayerCount; ++layer) {
            const QString sub = MapSettings::layerFolder(layer);
            // Layer 0 uses "Map" itself; every other layer uses "Map/" plus its folder name, for
            // example "Map/terrain/tiles.mbtiles".
            const QString base = project.filePath(sub.isEmpty() ? QStringLiteral("Map")
                                                                : QStringLiteral("Map/") + sub);
            auto store = std::make_unique<MbTiles>(base + QStringLiteral("/tiles.mbtiles"));
            if (store->isOpen())
                m_project[layer].mbtiles = std::move(store);
            const QString folder = base + QStringLiteral("/tiles");
            if (QFileInfo(folder).isDir())
                m_project[layer].folder = folder;
        }
    }
}

TileSource::~TileSource()
{
    // Cancel is raised first so running downloads abort inside HttpGet and skip their post back.
    // clear drops tasks not yet started, and waitForDone lets the running ones end before any
    // members are destroyed.
    m_cancel->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

bool TileSource::hasLayer(int layer) const
{
    return layer == LayerDefault ||
           (layer > 0 && layer < LayerCount &&
            (m_project[layer].present() || !m_settings.layerUrl(layer).isEmpty()));
}

int TileSource::sourceLayer(int layer) const
{
    if (hasLayer(layer))
        return layer;
    // For example, satellite with no project tiles and no SatelliteUrl gives 0, while traffic in
    // the same state gives -1.
    return layer >= LayerSatellite && layer <= LayerTerrain ? LayerDefault : -1;
}

QString TileSource::sourceUrl(int layer) const
{
    const int source = sourceLayer(layer);
    return source < 0 ? QString() : m_settings.layerUrl(source);
}

QString TileSource::tileUrl(const TileKey &key) const
{
    QString url = sourceUrl(key.mapType);
    // A layer served only from project tiles may have an empty template, which fails here just
    // like a non-web one, so fetch then does nothing.
    if (!isWebAddress(url))
        return QString();
    url.replace(QLatin1String("{lang}"),
                QString::fromLatin1(QUrl::toPercentEncoding(m_settings.language)));
    url.replace(QLatin1String("{z}"), QString::number(key.z));
    url.replace(QLatin1String("{x}"), QString::number(key.x));
    url.replace(QLatin1String("{y}"), QString::number(key.y));
    return url;
}

QString TileSource::cacheFile(const TileKey &key) const
{
    if (m_settings.cacheFolder.isEmpty())
        return QString();
    const QString url = sourceUrl(key.mapType);
    if (url.isEmpty())
        return QString();
    // One folder per address template and language, so that two servers (or one server's
    // labels in two languages) never share tiles.
    const QString identity =
        m_settings.language.isEmpty() ? url : url + u'\n' + m_settings.language;
    // The folder is named by the first 16 hex characters of the SHA-1. Changing the template or
    // the language therefore starts a fresh cache, while the old files stay on disk.
    const QByteArray source =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return m_settings.cacheFolder + u'/' + QString::fromLatin1(source) +
           QStringLiteral("/%1/%2/%3.tile").arg(key.z).arg(key.x).arg(key.y);
}

QImage TileSource::localTile(const TileKey &key, bool *stale) const
{
    if (stale)
        *stale = false;
    const int layer = sourceLayer(key.mapType);
    if (layer < 0)
        return QImage();
    // Tiles of the project stand for the server: a layer with a server but without tiles of
    // its own in the project does not show the default map's.
    if (const ProjectTiles &own = m_project[layer]; own.present()) {
        if (own.mbtiles)
            if (auto bytes = own.mbtiles->tile(key.z, key.x, key.y)) {
                QImage image = decode(*bytes);
                if (!image.isNull())
                    return image;
            }
        if (!own.folder.isEmpty()) {
            QImage image(own.folder +
                         QStringLiteral("/%1/%2/%3.png").arg(key.z).arg(key.x).arg(key.y));
            if (!image.isNull())
                return image;
        }
    }
    const QString file = cacheFile(key);
    if (file.isEmpty())
        return QImage();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    QImage image = decode(f.readAll());
    // Age is measured only when the caller asks about staleness. With cacheDays 7, a file last
    // modified 604800 or more seconds ago counts as stale.
    if (!image.isNull() && stale) {
        const qint64 age = QFileInfo(f).lastModified().secsTo(QDateTime::currentDateTime());
        *stale = age >= qint64(m_settings.cacheDays) * 86400;
    }
    return image;
}

void TileSource::fetch(const TileKey &key)
{
    const quint64 id = key.packed();
    if (m_pending.contains(id) || m_pending.size() >= maxPending)
        return;
    const auto failed = m_failedAt.constFind(id);
    if (failed != m_failedAt.constEnd() &&
        QDateTime::currentMSecsSinceEpoch() - *failed < retryAfterMs)
        return;
    const QString url = tileUrl(key);
    if (url.isEmpty())
        return;
    m_pending.insert(id);
    HttpOptions options;
    options.userAgent = m_settings.userAgent;
    options.acceptLanguage = m_settings.language;
    options.timeoutMs = 20000;
    options.maxBytes = 4 * 1024 * 1024;
    const QString file = cacheFile(key);
    // The options are copied into the task, and the task points their cancel field at the shared
    // flag it holds through its own capture.
    m_pool.start([this, key, url, file, options, cancel = m_cancel]() mutable {
        if (cancel->load())
            return;
        options.cancel = cancel.get();
        const HttpReply reply = HttpGet(url, options);
        QImage image;
        QString error = reply.error;
        // A transport error keeps its own text. A server answer outside 2xx, or a body that does
        // not decode, becomes an error too, so that body is neither cached nor shown.
        if (error.isEmpty() && !reply.ok())
            error = QStringLiteral("HTTP status %1 for %2").arg(reply.status).arg(url);
        if (error.isEmpty()) {
            image = decode(reply.body);
            if (image.isNull())
                error = QStringLiteral("No picture at ") + url;
        }
        if (error.isEmpty() && !file.isEmpty()) {
            QDir().mkpath(QFileInfo(file).path());
            // Only decodable bodies reach the cache. The write's result is not checked, so the
            // image is delivered either way.
            writeFileAtomically(file, reply.body, nullptr);
        }
        if (cancel->load())
            return;
        // The source waits for its threads before it goes, so it is still there to post to.
        QMetaObject::invokeMethod(
            this, [this, key, image, error] { finished(key, image, error); }, Qt::QueuedConnection);
    });
}

void TileSource::finished(const TileKey &key, const QImage &image, const QString &error)
{
    // Runs on the source's thread through the queued call. A success also clears an earlier
    // failure, so retryAfterMs no longer holds the tile back.
    m_pending.remove(key.packed());
    if (error.isEmpty()) {
        m_failedAt.remove(key.packed());
        emit tileArrived(key, image);
    } else {
        m_failedAt.insert(key.packed(), QDateTime::currentMSecsSinceEpoch());
        emit tileFailed(key, error);
    }
}

} // namespace platform::net
