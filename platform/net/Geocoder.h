#pragma once

#include "net/HttpGet.h"

#include <QString>

namespace platform::net
{

// How a lookup ended, in the order of the script type TGeocodingResult.
enum class GeocodeStatus {
    Ok,
    ZeroResults,
    OverQueryLimit,
    RequestDenied,
    InvalidRequest,
    OtherProblem
};

// The parts of a found place's address, as far as the service names them.
struct GeocodeAddressParts {
    QString street;
    QString streetNumber;
    QString city;
    QString region;
    QString postalCode;
    QString country;
    QString countryCode;
};

// Turns addresses into positions and back through a service that answers as Nominatim does
// (GET base/search?q=…&format=jsonv2 and base/reverse?lat=…&lon=…&format=jsonv2).
struct GeocodeResult {
    bool ok = false;
    GeocodeStatus status = GeocodeStatus::OtherProblem;
    double latitude = 0;
    double longitude = 0;
    // The whole address in one line, and its parts.
    QString address;
    GeocodeAddressParts parts;
    // Why it failed: no answer, an answer that is not understood, or no place found.
    QString error;
};

// The addresses asked; `language` (such as "de") names the language of the answer and is
// left out when empty.
QString GeocodeSearchUrl(const QString &baseUrl, const QString &address,
                         const QString &language = QString());
QString GeocodeReverseUrl(const QString &baseUrl, double latitude, double longitude,
                          const QString &language = QString());

// The options' acceptLanguage is sent both as the header and as the service's own parameter,
// since some services heed only one of them.
GeocodeResult GeocodeAddress(const QString &baseUrl, const QString &address,
                             const HttpOptions &options);
GeocodeResult ReverseGeocode(const QString &baseUrl, double latitude, double longitude,
                             const HttpOptions &options);

// The answer of the service, read: the first place of a list, or the single place of a
// reverse lookup.
GeocodeResult ReadGeocodeAnswer(const QByteArray &json);

} // namespace platform::net
