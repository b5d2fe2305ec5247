// Map events reach the user script with their argument lists, and the script works the map
// through its members.
#include "FakeGeocoder.h"
#include "TestSupport.h"
#include "controls/dbMap.h"
#include "controls/map/MapEvent.h"
#include "project/Parsers.h"
#include "runtime/Runtime.h"
#include "script/EventRouting.h"
#include "script/ScriptHost.h"
#include "ui/UiServices.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The handlers log their arguments through Add and GetLog hands the log back; the map's event
// fields name these procedures.
const char *Script = R"(var Log: string;

procedure Add(Text: string);
begin
  Log := Log + Text + ';';
end;

procedure MapClick(Sender: TObject; Latitude, Longitude: Double; X, Y: Integer; Left, Right, Middle: Boolean);
begin
  if Right then
    Add('click ' + FloatToStr(Latitude) + ' ' + FloatToStr(Longitude) + ' ' + IntToStr(X) + ' ' + IntToStr(Y) + ' right');
  TdbMap(Sender).MapPanTo(10, 20);
  TdbMap(Sender).SwitchToStreetView;
end;

procedure MapError(Sender: TObject; ErrorType: Integer);
begin
  Add('error ' + IntToStr(ErrorType));
end;

procedure ZoomChange(Sender: TObject; NewLevel: Integer);
begin
  Add('zoom ' + IntToStr(NewLevel));
end;

procedure DragEnd(Sender: TObject; MarkerTitle: string; IdMarker: Integer; Latitude, Longitude: Double);
begin
  Add('dragged ' + MarkerTitle + ' ' + IntToStr(IdMarker) + ' ' + FloatToStr(Latitude));
end;

procedure Probe(M: TdbMap);
var Lon, Lat: Double; X, Y: Integer;
begin
  M.XYToLonLat(200, 150, Lon, Lat);
  Add('centre ' + FloatToStr(Round(Lat)) + ' ' + FloatToStr(Round(Lon)));
  M.LonLatToXY(Lon, Lat, X, Y);
  Add('xy ' + IntToStr(X) + ' ' + IntToStr(Y));
  Add('km ' + IntToStr(Round(M.Distance(0, 0, 0, 1) / 1000)));
  if not M.GetCurrentLocation then Add('no location');
  M.OpenMarkerInfoWindowHtml(0, '<b>Depot</b>');
  Add('deleted ' + IntToStr(Ord(M.DeleteMapMarker(5))));
end;

function GetLog: string;
begin
  Result := Log;
end;

begin
end.
)";

} // namespace

TEST(MapScript, EventsReachTheScriptWithTheirArgumentsAndTheScriptWorksTheMap)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.path(), "Script/script.pas", Script);
    platform::RecordingUiServices ui;
    platform::Runtime rt;
    rt.setUi(&ui);
    rt.paths.ProjectFolder = dir.path() + u'/';
    rt.paths.SettingsFolder = dir.path() + u'/';
    script::ScriptHost host(rt, nullptr);
    // Compiles and runs the project script; any message it showed is printed on failure.
    ASSERT_EQ(host.runUserScript(), platform::ScriptHooks::ScriptRun::Ran)
        << ui.texts().join(" | ").toStdString();

    controls::TdbMap map;
    map.resize(400, 300);
    map.FOnMapClick = "MapClick";
    map.FOnWebGMapsError = "MapError";
    map.FOnMapZoomChange = "ZoomChange";
    map.FOnMarkerDragEnd = "DragEnd";
    map.FDisableMenu = true;
    // routeRequested carries the router name and arguments, which are wrapped in a MapEvent and
    // routed to the script host.
    QObject::connect(&map, &controls::TdbMap::routeRequested,
                     [&](const char *router, const QVariantList &args) {
                         controls::map::MapEvent event(args);
                         script::RouteEvent(host, router, &map, &event);
                     });
    // The zoom change is the first log entry, zoom 5.
    map.setZoom(5);
    // The right-click handler logs its arguments, pans to 10,20 and asks for street view, which
    // reaches the script as error 5.
    emit map.mapClicked(1.5, 2.25, 30, 40, Qt::RightButton);
    // Street view only told of its error: the map still shows what it showed.
    EXPECT_NEAR(map.centerLatitude(), 10, 1e-9);
    EXPECT_EQ(map.zoom(), 5);
    EXPECT_EQ(map.mapType(), 0);
    map.AddMarker(3, "Depot", 10, 20);
    // The script receives IdMarker 0 rather than the 3 given to AddMarker, with latitude 10.
    emit map.markerDragEnd(0);
    EXPECT_TRUE(map.markers().front().moved);

    QVariantList args{QVariant::fromValue<QObject *>(&map)};
    // Probe works at 200,150, the centre of the 400x300 view, which lies at 10,20 after the pan;
    // one degree at the equator is about 111 km, there is no location and no marker 5 to delete.
    ASSERT_TRUE(host.call("Probe", args));
    // The info window opened by the script shows on the first marker.
    EXPECT_TRUE(map.markers().front().infoOpen);
    QVariantList none;
    QVariant log;
    ASSERT_TRUE(host.call("GetLog", none, &log));
    EXPECT_EQ(log.toString(), "zoom 5;click 1.5 2.25 30 40 right;error 5;dragged Depot 0 10;"
                              "centre 10 20;xy 200 150;km 111;no location;deleted 0;")
        << ui.texts().join(" | ").toStdString();
}

TEST(MapScript, ScriptsWorkTheMarkersBoundsAndPicturesTheMapHandsOut)
{
    QTemporaryDir dir;
    testsupport::writeFile(
        dir.path(), "Script/script.pas",
        testsupport::readFile(testsupport::fixturesFolder() + "/map/objects.pas"));
    // A 12x8 PNG for the script to load into a marker; the test expects it as the third marker,
    // titled Photo.
    QImage photo(12, 8, QImage::Format_RGB32);
    photo.fill(Qt::green);
    const QString picture = dir.filePath("photo.png");
    ASSERT_TRUE(photo.save(picture));
    platform::RecordingUiServices ui;
    platform::Runtime rt;
    rt.setUi(&ui);
    rt.paths.ProjectFolder = dir.path() + u'/';
    rt.paths.SettingsFolder = dir.path() + u'/';
    script::ScriptHost host(rt, nullptr);
    ASSERT_EQ(host.runUserScript(), platform::ScriptHooks::ScriptRun::Ran)
        << ui.texts().join(" | ").toStdString();

    // Only registration errors whose text names a map-related class are looked at; any of them
    // fails the test.
    const QStringList mapErrors = host.engine()->registrationErrors().filter(
        QRegularExpression("Marker|Bounds|Location|TdbMap|Geocoding|MapLabel"));
    EXPECT_TRUE(mapErrors.isEmpty()) << mapErrors.join('\n').toStdString();

    controls::TdbMap map;
    map.resize(400, 300);
    map.setZoom(10);
    // Work gets the map and the picture's path.
    QVariantList args{QVariant::fromValue<QObject *>(&map), picture};
    ASSERT_TRUE(host.call("Work", args)) << ui.texts().join(" | ").toStdString();
    QVariantList none;
    QVariant log;
    ASSERT_TRUE(host.call("GetLog", none, &log));
    // Two markers two degrees apart (about 280 pixels tall at zoom 7) fit a 300-pixel-high
    // view with its margin at zoom 6.
    EXPECT_EQ(log.toString().toStdString(),
              "count 2;item 1 Depot;zoomed 6;empty 0;view 3 2;shot 400x300;"
              "image 2;no image;location;api client-7/;range;")
        << ui.texts().join(" | ").toStdString();
    // The script leaves the map at zoom 3 with map type 2.
    EXPECT_EQ(map.zoom(), 3);
    EXPECT_EQ(map.mapType(), 2);
    ASSERT_EQ(map.markerCount(), 3);
    EXPECT_EQ(map.markers()[2].title, "Photo");
    EXPECT_FALSE(map.markers()[2].image.isNull());
}

namespace
{

// A project folder with the fixture script and its runtime.
struct ScriptProject {
    // The host is made after the paths are set; settings.ini is written only when settings are
    // given.
    explicit ScriptProject(const char *fixture, const QByteArray &settings = {})
    {
        testsupport::writeFile(
            dir.path(), "Script/script.pas",
            testsupport::readFile(testsupport::fixturesFolder() + "/map/" + fixture));
        if (!settings.isEmpty())
            testsupport::writeFile(dir.path(), "settings.ini", settings);
        rt.setUi(&ui);
        rt.paths.ProjectFolder = dir.path() + u'/';
        rt.paths.SettingsFolder = dir.path() + u'/';
        host = std::make_unique<script::ScriptHost>(rt, nullptr);
    }
    QString log()
    {
        QVariantList none;
        QVariant text;
        // The call's result is ignored, so a failed call gives an empty log.
        host->call("GetLog", none, &text);
        return text.toString();
    }
    QTemporaryDir dir;
    platform::RecordingUiServices ui;
    platform::Runtime rt;
    // Declared last, so the host is destroyed before the runtime and folder it was built on.
    std::unique_ptr<script::ScriptHost> host;
};

} // namespace

TEST(MapScript, ScriptsDrawPolylinesAndPolygonsAndZoomToBoundsTheyBuilt)
{
    // shapes.pas also serves the geocoding test below.
    ScriptProject p("shapes.pas");
    ASSERT_EQ(p.host->runUserScript(), platform::ScriptHooks::ScriptRun::Ran)
        << p.ui.texts().join(" | ").toStdString();
    const QStringList errors = p.host->engine()->registrationErrors().filter(
        QRegularExpression("Poly|Bounds|Location|Geocoding|Address"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    controls::TdbMap map;
    map.resize(400, 300);
    map.setZoom(2);
    QVariantList args{QVariant::fromValue<QObject *>(&map)};
    ASSERT_TRUE(p.host->call("Shapes", args)) << p.ui.texts().join(" | ").toStdString();
    // Ten degrees of latitude at 45° north (about 260 pixels tall at zoom 4) fit the
    // 300-pixel-high view with its margin at zoom 4.
    EXPECT_EQ(p.log().toStdString(), "line 1 2 16711680 50 4;lat 49.5;area 1 0 255 25;areas 1;"
                                     "lines 1;bad point;range;half bounds;bounds 5 4 40;");
    ASSERT_EQ(map.polylines().size(), 1u);
    const controls::map::Polyline &line = map.polylines().front();
    EXPECT_EQ(line.path.size(), 2);
    EXPECT_EQ(line.color.blue(), 255);
    EXPECT_EQ(line.color.alpha(), 128);
    EXPECT_TRUE(line.editable);
    // The polygon left is the one added second, hidden.
    ASSERT_EQ(map.polygons().size(), 1u);
    EXPECT_FALSE(map.polygons().front().visible);

    // Clear removes the polylines, and the log ends with cleared 0.
    ASSERT_TRUE(p.host->call("Clear", args));
    EXPECT_TRUE(p.log().endsWith("cleared 0;"));
    EXPECT_TRUE(map.polylines().empty());
}

TEST(MapScript, GeocodingClassesAskTheProjectsServiceInTheMapsLanguage)
{
    maptest::FakeGeocoder service(maptest::Answers{
        {"q=Marienplatz", R"([{"lat":"48.137","lon":"11.575","display_name":"Marienplatz",
            "address":{"city":"München","country_code":"de"}}])"},
        {"q=Nowhere", "[]"},
        {"/reverse", R"({"lat":"48.1","lon":"11.5","display_name":"Marienplatz 1, München",
            "address":{"road":"Marienplatz","house_number":"1"}})"}});
    // Marienplatz is found; Nowhere gets an empty list, logged as none; /reverse answers a place
    // with an address.
    ASSERT_GT(service.port(), 0);
    ScriptProject p("shapes.pas", "[Map]\nGeocoderUrl=" + service.url().toUtf8() + "\n");
    ASSERT_EQ(p.host->runUserScript(), platform::ScriptHooks::ScriptRun::Ran);
    controls::TdbMap map;
    // German, so the first request must carry accept-language=de.
    map.setLanguage(int(project::TMapLanguage::lnGerman));
    QVariantList args{QVariant::fromValue<QObject *>(&map)};
    ASSERT_TRUE(p.host->call("Geocode", args)) << p.ui.texts().join(" | ").toStdString();
    // The country code de comes back upper-cased as DE.
    EXPECT_EQ(p.log().toStdString(), "geo 0 48.137 11.575 München DE;none;"
                                     "reverse 0 Marienplatz 1, Marienplatz 1, München;");
    const QStringList requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].contains("accept-language=de")) << requests[0].toStdString();
    // The reverse request sends the coordinates with seven decimals.
    EXPECT_TRUE(requests[2].startsWith("GET /reverse?lat=48.1000000&lon=11.5000000"));
}
