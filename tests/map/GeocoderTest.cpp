// Geocoding through a Nominatim-style service: answers read, and a loopback service asked.
#include "LoopbackPellory.h"

#include "net/Geocoder.h"

#include <gtest/gtest.h>

using namespace platform::net;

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
    const GeocodeResult r = ReadGeocodeAnswer(QByteArray(c.json));
    EXPECT_EQ(r.ok, c.ok) << c.json;
    EXPECT_EQ(r.error.isEmpty(), c.ok) << c.json;
    if (c.ok) {
        EXPECT_DOUBLE_EQ(r.latitude, c.latitude);
        EXPECT_DOUBLE_EQ(r.longitude, c.longitude);
    }
}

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
    EXPECT_EQ(url, QStringLiteral("http://geo.example/base/search?q=Stra%C3%9Fe%201%26x%3D2&"
                                  "format=jsonv2&limit=1"));
    EXPECT_EQ(GeocodeReverseUrl(QStringLiteral("http://g"), 1.5, -2.25),
              QStringLiteral("http://g/reverse?lat=1.5000000&lon=-2.2500000&format=jsonv2"));
}

TEST(GeocoderTest, LoopbackServiceFindsAPlaceOrNone)
{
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
    EXPECT_FALSE(
        GeocodeAddress(server.url(QStringLiteral("geo/found")), QStringLiteral("  "), options).ok);
    // Nothing listens on port 1.
    EXPECT_FALSE(
        GeocodeAddress(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("Berlin"), options).ok);
}
