#pragma once

#include "net/HttpGet.h"

#include <QString>

namespace platform::net
{

// Turns addresses into positions and back through a service that answers as Nominatim does
// (GET base/search?q=…&format=jsonv2 and base/reverse?lat=…&lon=…&format=jsonv2).
struct GeocodeResult {
    bool ok = false;
    double latitude = 0;
    double longitude = 0;
    QString address;
    // Why it failed: no answer, an answer that is not understood, or no place found.
    QString error;
};

QString GeocodeSearchUrl(const QString &baseUrl, const QString &address);
QString GeocodeReverseUrl(const QString &baseUrl, double latitude, double longitude);

GeocodeResult GeocodeAddress(const QString &baseUrl, const QString &address,
                             const HttpOptions &options);
GeocodeResult ReverseGeocode(const QString &baseUrl, double latitude, double longitude,
                             const HttpOptions &options);

// The answer of the service, read: the first place of a list, or the single place of a
// reverse lookup.
GeocodeResult ReadGeocodeAnswer(const QByteArray &json);

} // namespace platform::net
