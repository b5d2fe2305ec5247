/*
 * Looks up places through a Nominatim-style service. GeocodeAddress() and ReverseGeocode() check
 * their input, build the request URL with GeocodeSearchUrl() or GeocodeReverseUrl(), and lookup()
 * fetches it with HttpGet(). A failed fetch becomes an error result, with its status taken from
 * the HTTP code when the transport itself reported no error. A fetched body goes to
 * ReadGeocodeAnswer(), which takes the first place of a list or the single object and fills
 * position, one-line address and address parts; only a complete answer sets ok.
 */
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

// Each value is percent-encoded before it is added, so an address such as "A & B" travels as
// "A%20%26%20B" and cannot split into further query items.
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
    // A non-numeric string, NaN or infinity gives false; "52.5" gives 52.5.
    bool ok = v.isDouble();
    if (ok)
        out = v.toDouble();
    else if (v.isString())
        out = v.toString().toDouble(&ok);
    return ok && std::isfinite(out);
}

// Any code not listed, such as 500, gives OtherProblem.
GeocodeStatus statusOfHttp(int status)
{
    switch (status) {
    case 400:
        return GeocodeStatus::InvalidRequest;
    case 401:
    case 403:
        return GeocodeStatus::RequestDenied;
    case 429:
        return GeocodeStatus::OverQueryLimit;
    default:
        return GeocodeStatus::OtherProblem;
    }
}

GeocodeResult lookup(const QString &url, const HttpOptions &options)
{
    const HttpReply reply = HttpGet(url, options);
    if (!reply.ok()) {
        GeocodeResult r;
        // No error text means the transfer worked but the HTTP status was not accepted; a
        // transport error keeps the default status OtherProblem.
        if (reply.error.isEmpty()) {
            r.error = QStringLiteral("HTTP status %1").arg(reply.status);
            r.status = statusOfHttp(reply.status);
        } else {
            r.error = reply.error;
        }
        return r;
    }
    return ReadGeocodeAnswer(reply.body);
}

// The first key with a non-empty string wins: an address naming only "village" gives that as the
// city.
QString firstOf(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString v = o.value(QLatin1String(key)).toString();
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

GeocodeAddressParts partsOf(const QJsonObject &a)
{
    GeocodeAddressParts p;
    p.street = firstOf(a, {"road", "pedestrian", "footway", "street"});
    p.streetNumber = firstOf(a, {"house_number"});
    p.city = firstOf(a, {"city", "town", "village", "municipality", "hamlet"});
    p.region = firstOf(a, {"state", "region", "county"});
    p.postalCode = firstOf(a, {"postcode"});
    p.country = firstOf(a, {"country"});
    // "de" becomes "DE".
    p.countryCode = firstOf(a, {"country_code"}).toUpper();
    return p;
}

QList<std::pair<QString, QString>> withLanguage(QList<std::pair<QString, QString>> items,
                                                const QString &language)
{
    // A blank language adds no parameter.
    if (!language.trimmed().isEmpty())
        items.append({QStringLiteral("accept-language"), language.trimmed()});
    return items;
}

} // namespace

QString GeocodeSearchUrl(const QString &baseUrl, const QString &address, const QString &language)
{
    // addressdetails=1 asks for the "address" object partsOf() reads; limit=1 asks for one place
    // only.
    return withQuery(endpoint(baseUrl, "search"),
                     withLanguage({{QStringLiteral("q"), address},
                                   {QStringLiteral("format"), QStringLiteral("jsonv2")},
                                   {QStringLiteral("addressdetails"), QStringLiteral("1")},
                                   {QStringLiteral("limit"), QStringLiteral("1")}},
                                  language));
}

QString GeocodeReverseUrl(const QString &baseUrl, double latitude, double longitude,
                          const QString &language)
{
    // Seven decimals: 52.52 is sent as "52.5200000".
    return withQuery(endpoint(baseUrl, "reverse"),
                     withLanguage({{QStringLiteral("lat"), QString::number(latitude, 'f', 7)},
                                   {QStringLiteral("lon"), QString::number(longitude, 'f', 7)},
                                   {QStringLiteral("format"), QStringLiteral("jsonv2")}},
                                  language));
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
    // An empty list, or one whose first entry is not an object, means nothing was found.
    if (doc.isArray()) {
        if (doc.array().isEmpty() || !doc.array().first().isObject()) {
            r.status = GeocodeStatus::ZeroResults;
            r.error = QStringLiteral("No place was found.");
            return r;
        }
        place = doc.array().first().toObject();
    } else if (doc.isObject()) {
        place = doc.object();
    }
    // The service answers a failed lookup with an object holding "error".
    if (place.contains(QLatin1String("error"))) {
        r.status = GeocodeStatus::ZeroResults;
        r.error = place.value(QLatin1String("error")).toString();
        if (r.error.isEmpty())
            r.error = QStringLiteral("No place was found.");
        return r;
    }
    // A JSON value that is neither list nor object leaves place empty and ends here.
    if (!coordinate(place.value(QLatin1String("lat")), r.latitude) ||
        !coordinate(place.value(QLatin1String("lon")), r.longitude) || qAbs(r.latitude) > 90 ||
        qAbs(r.longitude) > 180) {
        r.error = QStringLiteral("The geocoding answer holds no position.");
        return r;
    }
    r.address = place.value(QLatin1String("display_name")).toString();
    r.parts = partsOf(place.value(QLatin1String("address")).toObject());
    r.ok = true;
    r.status = GeocodeStatus::Ok;
    return r;
}

GeocodeResult GeocodeAddress(const QString &baseUrl, const QString &address,
                             const HttpOptions &options)
{
    // A blank address is refused before any request is sent.
    if (address.trimmed().isEmpty()) {
        GeocodeResult r;
        r.status = GeocodeStatus::InvalidRequest;
        r.error = QStringLiteral("No address was given.");
        return r;
    }
    return lookup(GeocodeSearchUrl(baseUrl, address, options.acceptLanguage), options);
}

GeocodeResult ReverseGeocode(const QString &baseUrl, double latitude, double longitude,
                             const HttpOptions &options)
{
    // Written as a negated test so NaN, which fails every comparison, is refused too.
    if (!(qAbs(latitude) <= 90 && qAbs(longitude) <= 180)) {
        GeocodeResult r;
        r.status = GeocodeStatus::InvalidRequest;
        r.error = QStringLiteral("The position is not on the earth.");
        return r;
    }
    return lookup(GeocodeReverseUrl(baseUrl, latitude, longitude, options.acceptLanguage), options);
}

} // namespace platform::net
