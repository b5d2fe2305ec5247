// Geocoding through a Nominatim-style service: answers read, and a loopback service asked.
#include "FakeGeocoder.h"
#include "LoopbackPellory.h"

#include "net/Geocoder.h"

#include <gtest/gtest.h>

using namespace platform::net;

// One answer text and what reading it must give; latitude and longitude are compared only when ok
// is true.
struct AnswerCase {
    const char *json;
    bool ok;
    double latitude;
    double longitude;
};

class GeocodeAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(GeocodeAnswers, AreReadOrRefused)
{
    const AnswerCase c = GetParam();
    // ReadGeocodeAnswer is given the text alone, so these cases need no server.
    const GeocodeResult r = ReadGeocodeAnswer(QByteArray(c.json));
    EXPECT_EQ(r.ok, c.ok) << c.json;
    // An error text is expected exactly when the answer is refused.
    EXPECT_EQ(r.error.isEmpty(), c.ok) << c.json;
    if (c.ok) {
        EXPECT_DOUBLE_EQ(r.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(r.longitude, c.longitude);
    }
}

// Cases in order: an array whose first place is taken and the rest ignored, a single object with
// numbers instead of texts, an empty array, an error object, a latitude that is not a number, a
// latitude of 95 (beyond 90), an HTML page and an empty answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeocodeAnswers,
    ::testing::Values(
        AnswerCase{R"([{"lat":"52.5","lon":"13.25"},{"lat":"1","lon":"2"}])", true, 52.5, 13.25},
        AnswerCase{R"({"lat":-33.86,"lon":151.2,"display_name":"x"})", true, -33.86, 151.2},
        AnswerCase{"[]", false, 0, 0}, AnswerCase{R"({"error":"Unable to geocode"})", false, 0, 0},
        AnswerCase{R"([{"lat":"north","lon":"13"}])", false, 0, 0},
        AnswerCase{R"([{"lat":"95","lon":"13"}])", false, 0, 0},
        AnswerCase{"<html>busy</html>", false, 0, 0}, AnswerCase{"", false, 0, 0}));

TEST(GeocoderTest, AddressIsSentEncodedToTheSearchEndpoint)
{
    const QString url = GeocodeSearchUrl(QStringLiteral("http://geo.example/base/"),
                                         QStringLiteral("Straße 1&x=2"));
    // The base ends in a slash, and the expected URL shows it is not doubled before "search". The
    // address's space, ampersand, equals sign and non-ASCII letter are percent-encoded, so they
    // cannot split the query.
    EXPECT_EQ(url, QStringLiteral("http://geo.example/base/search?q=Stra%C3%9Fe%201%26x%3D2&"
                                  "format=jsonv2&addressdetails=1&limit=1"));
    // Reverse lookups write coordinates with seven decimals, for example 1.5 as 1.5000000, and
    // pass the language as accept-language.
    EXPECT_EQ(GeocodeReverseUrl(QStringLiteral("http://g"), 1.5, -2.25, QStringLiteral("pt-BR")),
              QStringLiteral("http://g/reverse?lat=1.5000000&lon=-2.2500000&format=jsonv2&"
                             "accept-language=pt-BR"));
}

TEST(GeocoderTest, LoopbackServiceFindsAPlaceOrNone)
{
    // The loopback server serves the test web folder; the paths geo/found and geo/none choose
    // which answer comes back.
    maptest::LoopbackPellory server(maptest::FixtureWww());
    ASSERT_GT(server.port(), 0);
    HttpOptions options;
    options.userAgent = QStringLiteral("test");
    const GeocodeResult found =
        GeocodeAddress(server.url(QStringLiteral("geo/found")), QStringLiteral("Berlin"), options);
    ASSERT_TRUE(found.ok) << found.error.toStdString();
    EXPECT_DOUBLE_EQ(found.latitude, 52.5170365);
    EXPECT_EQ(found.address, QStringLiteral("Berlin, Deutschland"));
    const GeocodeResult back =
        ReverseGeocode(server.url(QStringLiteral("geo/found")), 52.5, 13.4, options);
    EXPECT_EQ(back.address, QStringLiteral("Unter den Linden, Berlin"));

    EXPECT_FALSE(
        GeocodeAddress(server.url(QStringLiteral("geo/none")), QStringLiteral("Nowhere"), options)
            .ok);
    EXPECT_FALSE(ReverseGeocode(server.url(QStringLiteral("geo/none")), 0, 0, options).ok);
    // A blank address is refused even on the path that finds a place.
    EXPECT_FALSE(
        GeocodeAddress(server.url(QStringLiteral("geo/found")), QStringLiteral("  "), options).ok);
    // Nothing listens on port 1.
    EXPECT_FALSE(
        GeocodeAddress(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("Berlin"), options).ok);
}

TEST(GeocoderTest, LanguageGoesAsHeaderAndParameterAndAddressPartsAreRead)
{
    // The fake answers any request whose line contains /search with one place that carries address
    // details.
    maptest::FakeGeocoder service(maptest::Answers{{"/search", R"([{"lat":"48.1","lon":"11.5",
        "display_name":"Marienplatz 1, München","address":{"road":"Marienplatz",
        "house_number":"1","city":"München","state":"Bayern","postcode":"80331",
        "country":"Deutschland","country_code":"de"}}])"}});
    ASSERT_GT(service.port(), 0);
    HttpOptions options;
    options.userAgent = QStringLiteral("test");
    options.acceptLanguage = QStringLiteral("de");
    const GeocodeResult r = GeocodeAddress(service.url(), QStringLiteral("Marienplatz"), options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, GeocodeStatus::Ok);
    EXPECT_EQ(r.parts.street, QStringLiteral("Marienplatz"));
    EXPECT_EQ(r.parts.streetNumber, QStringLiteral("1"));
    EXPECT_EQ(r.parts.city, QStringLiteral("München"));
    EXPECT_EQ(r.parts.region, QStringLiteral("Bayern"));
    EXPECT_EQ(r.parts.postalCode, QStringLiteral("80331"));
    // The answer gives the country code in lower case, and the result is expected in upper case.
    EXPECT_EQ(r.parts.countryCode, QStringLiteral("DE"));
    const QStringList requests = service.requests();
    ASSERT_EQ(requests.size(), 1);
    // The trailing space shows that the language is the last query parameter, just before the
    // request line's HTTP version.
    EXPECT_TRUE(requests[0].contains(QStringLiteral("&accept-language=de ")));
    EXPECT_TRUE(requests[0].contains(QStringLiteral("\r\nAccept-Language: de\r\n")));
    EXPECT_TRUE(requests[0].contains(QStringLiteral("\r\nUser-Agent: test\r\n")));
}

struct StatusCase {
    int httpStatus;
    const char *body;
    GeocodeStatus status;
};

class GeocodeStatuses : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(GeocodeStatuses, TellWhyALookupFailed)
{
    const StatusCase c = GetParam();
    // Every request line contains "/", so each case gets its own answer.
    maptest::FakeGeocoder service(maptest::Answers{{"/", c.body, c.httpStatus}});
    const GeocodeResult r = GeocodeAddress(service.url(), QStringLiteral("x"), HttpOptions{});
    EXPECT_EQ(r.status, c.status) << c.httpStatus << ' ' << c.body;
    EXPECT_EQ(r.ok, c.status == GeocodeStatus::Ok);
}

// 429 means over the query limit, 403 denied, 400 invalid, and 500 or an unreadable 200 body some
// other problem; an empty array or an error object with status 200 means no results.
INSTANTIATE_TEST_SUITE_P(Cases, GeocodeStatuses,
                         ::testing::Values(StatusCase{200, R"([{"lat":"1","lon":"2"}])",
                                                      GeocodeStatus::Ok},
                                           StatusCase{200, "[]", GeocodeStatus::ZeroResults},
                                           StatusCase{200, R"({"error":"Unable to geocode"})",
                                                      GeocodeStatus::ZeroResults},
                                           StatusCase{429, "{}", GeocodeStatus::OverQueryLimit},
                                           StatusCase{403, "{}", GeocodeStatus::RequestDenied},
                                           StatusCase{400, "{}", GeocodeStatus::InvalidRequest},
                                           StatusCase{500, "{}", GeocodeStatus::OtherProblem},
                                           StatusCase{200, "<html>", GeocodeStatus::OtherProblem}));

TEST(GeocoderTest, EmptyAddressesAndPlacesOffTheEarthAreInvalidRequests)
{
    // Nothing listens on port 1, so a lookup that tries to connect ends as OtherProblem, as the
    // last check shows. The first two giving InvalidRequest shows that a blank address and a
    // latitude of 91 are refused before any connection is tried.
    EXPECT_EQ(GeocodeAddress(QStringLiteral("http://127.0.0.1:1"), QStringLiteral(" "), {}).status,
              GeocodeStatus::InvalidRequest);
    EXPECT_EQ(ReverseGeocode(QStringLiteral("http://127.0.0.1:1"), 91, 0, {}).status,
              GeocodeStatus::InvalidRequest);
    EXPECT_EQ(GeocodeAddress(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("x"), {}).status,
              GeocodeStatus::OtherProblem);
}
