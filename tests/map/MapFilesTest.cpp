// Routes from GPX files and points of interest as CSV, read into the map and written back.
#include "controls/map/MapFiles.h"
#include "TestSupport.h"
#include "controls/dbMap.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls::map;

TEST(MapFiles, GpxTracksAndRoutesBecomePolylines)
{
    QTemporaryDir dir;
    // Two track segments and one route make three polylines; the second segment's first point has
    // an unreadable latitude.
    testsupport::writeFile(dir.path(), "walk.gpx",
                           R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
  <trk><name>River walk</name>
    <trkseg><trkpt lat="48.1" lon="11.5"/><trkpt lat="48.2" lon="11.6"><ele>500</ele></trkpt></trkseg>
    <trkseg><trkpt lat="north" lon="11.5"/><trkpt lat="48.3" lon="11.7"/></trkseg>
  </trk>
  <rte><name>Back</name><rtept lat="48.3" lon="11.7"/><rtept lat="48.1" lon="11.5"/></rte>
</gpx>)");
    // Truncated XML, a file with no points and a file that does not exist must each give an error
    // and no paths.
    testsupport::writeFile(dir.path(), "broken.gpx", "<gpx><trk><trkseg><trkpt lat=\"1\"");
    testsupport::writeFile(dir.path(), "empty.gpx", "<gpx/>");

    controls::TdbMap map;
    map.resize(400, 300);
    // Returns the track's name; the map centres on the loaded points, which span 48.1 to 48.3.
    EXPECT_EQ(map.LoadGPSRoute(dir.filePath("walk.gpx"), Qt::blue, 3, true), "River walk");
    ASSERT_EQ(map.polylines().size(), 3u);
    EXPECT_EQ(map.polylines()[0].path.size(), 2);
    EXPECT_EQ(map.polylines()[1].path.size(), 1); // the unreadable point is left out
    EXPECT_EQ(map.polylines()[0].color, QColor(Qt::blue));
    EXPECT_NEAR(map.centerLatitude(), 48.2, 0.01);

    for (const char *bad : {"broken.gpx", "empty.gpx", "missing.gpx"}) {
        const GpxRoute r = ReadGpx(dir.filePath(bad));
        EXPECT_FALSE(r.error.isEmpty()) << bad;
        EXPECT_TRUE(r.paths.isEmpty()) << bad;
    }
    // Index 2 is the route, the last polyline; once it is removed, the same index no longer
    // exists.
    EXPECT_TRUE(map.DeleteMapPolyline(2));
    EXPECT_FALSE(map.DeleteMapPolyline(2));
}

TEST(MapFiles, PointsOfInterestRoundTripWithQuotedTitles)
{
    QTemporaryDir dir;
    // The ';' line and the blank line are skipped; x cannot be read and 200 is outside the
    // longitude range, so two points remain.
    testsupport::writeFile(dir.path(), "in.csv",
                           "; longitude,latitude,title\n"
                           "11.5,48.1,\"Cafe \"\"Am Fluss\"\", Nord\"\n"
                           "\n"
                           "13.4,52.5,Plain\n"
                           "x,1,\"bad\"\n"
                           "200,1,\"off the map\"\n");
    controls::TdbMap map;
    map.LoadMarkersFromPoi(dir.filePath("in.csv"), int(MarkerIconColor::icGreen));
    ASSERT_EQ(map.markerCount(), 2);
    EXPECT_EQ(map.markers()[0].title, "Cafe \"Am Fluss\", Nord");
    EXPECT_DOUBLE_EQ(map.markers()[0].latitude, 48.1);
    EXPECT_EQ(map.markers()[1].iconColor, MarkerIconColor::icGreen);

    // Saving writes six decimals and quotes every title, doubling the inner quotes.
    map.SaveMarkersToPoi(dir.filePath("out.csv"));
    EXPECT_EQ(testsupport::readFile(dir.filePath("out.csv")),
              "11.500000,48.100000,\"Cafe \"\"Am Fluss\"\", Nord\"\n"
              "13.400000,52.500000,\"Plain\"\n");
    const QList<PoiPoint> back = ReadPoi(dir.filePath("out.csv"));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].title, "Cafe \"Am Fluss\", Nord");
}

TEST(MapFiles, ScreenShotsInTheThreePictureFormats)
{
    controls::TdbMap map;
    map.resize(120, 80);
    map.AddMarker(0, "A", 0, 0);
    // The argument picks the format, told apart by leading bytes: 0 BMP, 1 JPEG, 2 PNG.
    const QByteArray bmp = map.ScreenShot(0), jpeg = map.ScreenShot(1), png = map.ScreenShot(2);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    QImage shot;
    ASSERT_TRUE(shot.loadFromData(png));
    EXPECT_EQ(shot.size(), QSize(120, 80));
}
