#include "net/Geocoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace platform::net
{

namespace
{

QString endpoint(const QString &baseUrl, const char *path)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + QLatin1String(path);
}

QString withQuery(const QString &address, const QList<std::pair<QString, QString>> &items)
{
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return address + u'?' + query.toString(QUrl::FullyEncoded);
}

// Nominatim writes coordinates as strings; other services as numbers.
bool coordinate(const QJsonValue &v, double &out)
{
    bool ok = v.isDouble();
    if (ok)
        out = v.toDouble();
    else if (v.isString())
        out = v.toString().toDouble(&ok);
    return ok && std::isfinite(out);
}

GeocodeResult lookup(const QString &url, const HttpOptions &options)
{
    const HttpReply reply = HttpGet(url, options);
    if (!reply.ok()) {
        GeocodeResult r;
        r.error = reply.error.isEmpty() ? QStringLiteral("HTTP status %1").arg(reply.status)
                                        : reply.error;
        return r;
    }
    return ReadGeocodeAnswer(reply.body);
}

} // namespace

QString GeocodeSearchUrl(const QString &baseUrl, const QString &address)
{
    return withQuery(endpoint(baseUrl, "search"),
                     {{QStringLiteral("q"), address},
                      {QStringLiteral("format"), QStringLiteral("jsonv2")},
                      {QStringLiteral("limit"), QStringLiteral("1")}});
}

QString GeocodeReverseUrl(const QString &baseUrl, double latitude, double longitude)
{
    return withQuery(endpoint(baseUrl, "reverse"),
                     {{QStringLiteral("lat"), QString::number(latitude, 'f', 7)},
                      {QStringLiteral("lon"), QString::number(longitude, 'f', 7)},
                      {QStringLiteral("format"), QStringLiteral("jsonv2")}});
}

GeocodeResult ReadGeocodeAnswer(const QByteArray &json)
{
    GeocodeResult r;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        r.error = QStringLiteral("The geocoding answer is not JSON: ") + parseError.errorString();
        return r;
    }
    QJsonObject place;
    if (doc.isArray()) {
        if (doc.array().isEmpty() || !doc.array().first().isObject()) {
            r.error = QStringLiteral("No place was found.");
            return r;
        }
        place = doc.array().first().toObject();
    } else if (doc.isObject()) {
        place = doc.object();
    }
    if (place.contains(QLatin1String("error"))) {
        r.error = place.value(QLatin1String("error")).toString();
        if (r.error.isEmpty())
            r.error = QStringLiteral("No place was found.");
        return r;
    }
    if (!coordinate(place.value(QLatin1String("lat")), r.latitude) ||
        !coordinate(place.value(QLatin1String("lon")), r.longitude) || qAbs(r.latitude) > 90 ||
        qAbs(r.longitude) > 180) {
        r.error = QStringLiteral("The geocoding answer holds no position.");
        return r;
    }
    r.address = place.value(QLatin1String("display_name")).toString();
    r.ok = true;
    return r;
}

GeocodeResult GeocodeAddress(const QString &baseUrl, const QString &address,
                             const HttpOptions &options)
{
    if (address.trimmed().isEmpty()) {
        GeocodeResult r;
        r.error = QStringLiteral("No address was given.");
        return r;
    }
    return lookup(GeocodeSearchUrl(baseUrl, address), options);
}

GeocodeResult ReverseGeocode(const QString &baseUrl, double latitude, double longitude,
                             const HttpOptions &options)
{
    return lookup(GeocodeReverseUrl(baseUrl, latitude, longitude), options);
}

} // namespace platform::net
