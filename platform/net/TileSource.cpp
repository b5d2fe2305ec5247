#include "net/TileSource.h"

#include "net/HttpGet.h"
#include "net/MbTiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform::net
{

namespace
{

// A tile that failed is not asked for again for this long, so that a server that is down
// does not get a request on every repaint.
constexpr qint64 retryAfterMs = 30'000;
// More requests than this wait for the next repaint to ask again.
constexpr int maxPending = 256;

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
        auto store =
            std::make_unique<MbTiles>(project.filePath(QStringLiteral("Map/tiles.mbtiles")));
        if (store->isOpen())
            m_mbtiles = std::move(store);
        const QString folder = project.filePath(QStringLiteral("Map/tiles"));
        if (QFileInfo(folder).isDir())
            m_tileFolder = folder;
    }
}

TileSource::~TileSource()
{
    m_cancel->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

bool TileSource::usesProjectTiles(int mapType) const
{
    // The project's tiles are its default map; a type with a server of its own shows that.
    return m_settings.urlForType(mapType) == m_settings.tileUrl;
}

QString TileSource::tileUrl(const TileKey &key) const
{
    QString url = m_settings.urlForType(key.mapType);
    if (!isWebAddress(url))
        return QString();
    url.replace(QLatin1String("{z}"), QString::number(key.z));
    url.replace(QLatin1String("{x}"), QString::number(key.x));
    url.replace(QLatin1String("{y}"), QString::number(key.y));
    return url;
}

QString TileSource::cacheFile(const TileKey &key) const
{
    if (m_settings.cacheFolder.isEmpty())
        return QString();
    // One folder per address template, so that two servers never share tiles.
    const QByteArray source = QCryptographicHash::hash(m_settings.urlForType(key.mapType).toUtf8(),
                                                       QCryptographicHash::Sha1)
                                  .toHex()
                                  .left(16);
    return m_settings.cacheFolder + u'/' + QString::fromLatin1(source) +
           QStringLiteral("/%1/%2/%3.tile").arg(key.z).arg(key.x).arg(key.y);
}

QImage TileSource::localTile(const TileKey &key, bool *stale) const
{
    if (stale)
        *stale = false;
    if (usesProjectTiles(key.mapType)) {
        if (m_mbtiles)
            if (auto bytes = m_mbtiles->tile(key.z, key.x, key.y)) {
                QImage image = decode(*bytes);
                if (!image.isNull())
                    return image;
            }
        if (!m_tileFolder.isEmpty()) {
            QImage image(m_tileFolder +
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
    options.timeoutMs = 20000;
    options.maxBytes = 4 * 1024 * 1024;
    const QString file = cacheFile(key);
    m_pool.start([this, key, url, file, options, cancel = m_cancel]() mutable {
        if (cancel->load())
            return;
        options.cancel = cancel.get();
        const HttpReply reply = HttpGet(url, options);
        QImage image;
        QString error = reply.error;
        if (error.isEmpty() && !reply.ok())
            error = QStringLiteral("HTTP status %1 for %2").arg(reply.status).arg(url);
        if (error.isEmpty()) {
            image = decode(reply.body);
            if (image.isNull())
                error = QStringLiteral("No picture at ") + url;
        }
        if (error.isEmpty() && !file.isEmpty()) {
            QDir().mkpath(QFileInfo(file).path());
            QSaveFile out(file);
            if (out.open(QIODevice::WriteOnly) && out.write(reply.body) == reply.body.size())
                out.commit();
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
