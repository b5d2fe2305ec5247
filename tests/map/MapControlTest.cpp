// The map control on real SQLite and MariaDB records: one marker of the record itself, child
// rows as markers, the context menu, geocoding through a loopback service.
#include "FakeGeocoder.h"
#include "LoopbackPellory.h"

#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "actions/SaveRecord.h"
#include "controls/dbButton.h"
#include "controls/dbEdit.h"
#include "controls/dbMap.h"
#include "project/AForm.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include "project/Parsers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace controls;

namespace
{

// Runs the event loop until `done` holds or `ms` have passed; whether it holds.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    // Each pass handles pending events for at most 10 ms and then sleeps 2 ms, so an idle wait
    // does not spin; the deadline is checked only between passes.
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Tested once more so a condition that came true during the last pass still counts.
    return done();
}

// The answers of the map's geocoding for the menu, in order.
struct GeocodeAnswers {
    explicit GeocodeAnswers(TdbMap *map)
    {
        // The map is the context object, so the connection ends with the map and the slot runs in
        // the map's thread.
        QObject::connect(map, &TdbMap::addressGeocoded, map, [this, map](bool found) {
            answers << found;
            onGuiThread << (QThread::currentThread() == map->thread());
        });
    }
    // count is cumulative: answers are never cleared, so a second request is awaited with wait(2).
    bool wait(int count)
    {
        return waitUntil([&] { return answers.size() >= count; }, 20000);
    }
    QList<bool> answers;
    QList<bool> onGuiThread;
};

// The tests expect stops.id_shops to hold the owning shop's id, which makes stops a child table of
// shops for the map.
const char *TablesIni = "[shops]\n-name=TEXT\n_lat=REAL\n_lon=REAL\n"
                        "[stops]\n_lat=REAL\n_lon=REAL\n>id_shops=shops\n";

class MapRecords : public testsupport::ProjectDatabaseTest
{
protected:
    void SetUp() override
    {
        // The recording UI is set before the project opens, so messages the runtime shows land in
        // ui.texts() for the failure output.
        rt.setUi(&ui);
        openProject(TablesIni);
        if (stopped())
            return;
        // Settings are read from the test's temporary folder, where the geocoding tests write
        // settings.ini.
        rt.paths.SettingsFolder = m_dir.path() + u'/';
        form = std::make_unique<project::TAForm>(rt);
        form->setObjectName("frmShop");
        // The controls are children of the form's client area, so the form owns them and the raw
        // pointers stay valid while form lives.
        name = new TdbEdit(form->client());
        name->setObjectName("edName");
        name->FTable = "shops";
        name->FField = "name";
        map = new TdbMap(form->client());
        map->setObjectName("map");
        map->FTable = "shops";
        map->FFieldLatitude = "lat";
        map->FFieldLongitude = "lon";
        map->resize(400, 300);
        button = new TdbButton(form->client());
        button->FActionType = TActionDbType::adbSaveRecord;
        button->FGeneralTable = "shops";
        // -1 makes the first save insert a new shop; after it the button holds the new id, which
        // the tests read back.
        button->FGeneralTableId = -1;
        // Names the controls by object name, which is why the edit and map get those names above.
        button->FListControls = "edName,map";
        button->FCloseFormAfterSave = false;
    }

    void useChildTable()
    {
        map->FTable = "stops";
        // Re-evaluated against the new table; the tests expect the map to hold many markers after
        // it.
        map->resetForNewRecord(RecordContext::of(rt));
    }

    void rightClickSetMarker(double latitude, double longitude)
    {
        // Stands in for a right-click at that place: the menu actions read these fields.
        map->FRightClickLatitude = latitude;
        map->FRightClickLongitude = longitude;
        map->setMarkerAction()->trigger();
    }

    void loadShop(int id)
    {
        map->clearBeforeLoad();
        auto rs = rt.db().query("SELECT * FROM shops WHERE id=" + QString::number(id));
        // An ASSERT here only returns from this helper; the calling test goes on.
        ASSERT_TRUE(rs && rs->next());
        LoadRequest request{*rs, "shops", id, {}, -1, {}};
        map->loadRecord(RecordContext::of(rt), request);
    }

    QStringList stopRows()
    {
        QStringList rows;
        // Ordered by id so rows come in insertion order; six fixed decimals make the comparisons
        // exact strings.
        auto rs = rt.db().query("SELECT lat, lon, id_shops FROM stops ORDER BY id");
        while (rs && rs->next())
            rows << QString::number(rs->real(0), 'f', 6) + u' ' +
                        QString::number(rs->real(1), 'f', 6) + u' ' + rs->text(2);
        return rows;
    }

    platform::RecordingUiServices ui;
    std::unique_ptr<project::TAForm> form;
    TdbEdit *name;
    TdbMap *map;
    TdbButton *button;
};

} // namespace

TEST_P(MapRecords, SingleMarkerIsReplacedSavedWithSixDecimalsAndLoadedBack)
{
    name->setText("Corner");
    rightClickSetMarker(1, 2);
    // The second right-click replaces the first: the map bound to the shop's own columns keeps one
    // marker.
    rightClickSetMarker(12.3456789, -7.25);
    ASSERT_EQ(map->markerCount(), 1);
    EXPECT_EQ(map->markers().front().tag, TdbMap::UnsavedTag);
    // Builds the statement without running it, to see six decimals: 12.3456789 rounds to 12.345679
    // and -7.25 pads to -7.250000.
    const auto st = actions::BuildSaveStatement(rt, *button, *form);
    EXPECT_TRUE(st.sql.contains("12.345679,-7.250000")) << st.sql.toStdString();
    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form)) << ui.texts().join('|').toStdString();
    const int id = button->FGeneralTableId;
    auto rs = rt.db().query("SELECT lat, lon FROM shops WHERE id=" + QString::number(id));
    ASSERT_TRUE(rs && rs->next());
    EXPECT_DOUBLE_EQ(rs->real(0), 12.345679);
    EXPECT_DOUBLE_EQ(rs->real(1), -7.25);
    rs.reset();

    // Loading tags the marker as the record's own and centres the map on it.
    loadShop(id);
    ASSERT_EQ(map->markerCount(), 1);
    EXPECT_EQ(map->markers().front().tag, TdbMap::RecordTag);
    EXPECT_DOUBLE_EQ(map->markers().front().latitude, 12.345679);
    EXPECT_NEAR(map->centerLatitude(), 12.345679, 1e-6);

    // Without a marker both columns are emptied; a record without them shows none.
    map->clearMarkers();
    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form));
    rs =
        rt.db().query("SELECT lat IS NULL, lon IS NULL FROM shops WHERE id=" + QString::number(id));
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->integer(0), 1);
    EXPECT_EQ(rs->integer(1), 1);
    rs.reset();
    loadShop(id);
    EXPECT_EQ(map->markerCount(), 0);
}

TEST_P(MapRecords, ChildMarkersAreInsertedHiddenDeletedMovedAndNeverInsertedTwice)
{
    useChildTable();
    ASSERT_TRUE(map->FManyMarkers);
    name->setText("Depot");
    rightClickSetMarker(10.5, 20.25);
    // 11.1234564 is stored as 11.123456, the seventh decimal rounding down.
    rightClickSetMarker(11.1234564, 21);
    rightClickSetMarker(12, 22);
    ASSERT_EQ(map->markerCount(), 3);
    // A marker never saved goes at once.
    map->FRightClickIdMarker = 2;
    map->deleteMarkerAction()->trigger();
    ASSERT_EQ(map->markerCount(), 2);

    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form)) << ui.texts().join('|').toStdString();
    const QString shop = QString::number(button->FGeneralTableId);
    EXPECT_EQ(stopRows(),
              QStringList({"10.500000 20.250000 " + shop, "11.123456 21.000000 " + shop}));
    // The markers stand for the stored rows now.
    ASSERT_EQ(map->markerCount(), 2);
    // After the save each tag holds the id of its stored row, which is above zero.
    EXPECT_GT(map->markers()[0].tag, 0);
    EXPECT_GT(map->markers()[1].tag, 0);

    // A stored marker hides until the save, which deletes its row; a moved one is written.
    map->FRightClickIdMarker = 0;
    map->deleteMarkerAction()->trigger();
    ASSERT_EQ(map->markerCount(), 2);
    EXPECT_FALSE(map->markers()[0].visible);
    EXPECT_EQ(map->markers()[0].data, "delete");
    // The moved flag is set here as a drag would set it; the save writes the new place, 30.0000004
    // becoming 30.000000.
    map->moveMarker(1, 30.0000004, 40);
    map->marker(1)->moved = true;
    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form));
    EXPECT_EQ(stopRows(), QStringList({"30.000000 40.000000 " + shop}));
    // A second save with nothing changed must leave the single row, so no marker is inserted
    // twice.
    ASSERT_TRUE(actions::SaveRecord(rt, *button, *form));
    EXPECT_EQ(stopRows().size(), 1);
}

TEST_P(MapRecords, LoadingShowsChildRowsWithCoordinatesAndCapsTheZoomForOne)
{
    // On a fresh database these are shops 1 and 2; stop 1 lacks a longitude, stop 2 belongs to
    // shop 1 and stop 3 to shop 2.
    ASSERT_TRUE(rt.db().exec("INSERT INTO shops (name) VALUES ('A')"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO shops (name) VALUES ('B')"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO stops (lat, lon, id_shops) VALUES (5.5, NULL, 1)"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO stops (lat, lon, id_shops) VALUES (48.1, 11.5, 1)"));
    ASSERT_TRUE(rt.db().exec("INSERT INTO stops (lat, lon, id_shops) VALUES (1, 1, 2)"));
    map->FTable = "stops";
    // Zoom 18 is set first to show that a single marker caps it at 16.
    map->setZoom(18);
    loadShop(1);
    EXPECT_TRUE(map->FManyMarkers);
    ASSERT_EQ(map->markerCount(), 1); // the row with a NULL longitude makes none
    // Tag 2 is the id of the stop row the marker stands for.
    EXPECT_EQ(map->markers().front().tag, 2);
    EXPECT_EQ(map->zoom(), 16);
    EXPECT_NEAR(map->centerLatitude(), 48.1, 1e-9);

    // With a second usable stop the map fits both and zooms out below the cap.
    ASSERT_TRUE(rt.db().exec("INSERT INTO stops (lat, lon, id_shops) VALUES (47, 10, 1)"));
    map->setZoom(18);
    loadShop(1);
    EXPECT_EQ(map->markerCount(), 2);
    EXPECT_LT(map->zoom(), 16); // both shown
}

TEST_P(MapRecords, SetMarkerAtAddressAsksTheGeocoderAndTellsOfAFailure)
{
    // The loopback server answers from the fixture files under geo/, so the found coordinates come
    // from there.
    maptest::LoopbackPellory server(maptest::FixtureWww());
    ASSERT_GT(server.port(), 0);
    // Rewrites settings.ini before each request; the second request shows the geocoder address is
    // read at request time.
    const auto useGeocoder = [&](const char *path) {
        testsupport::writeFile(m_dir.path(), "settings.ini",
                               "[Map]\nGeocoderUrl=" + server.url(path).toUtf8() + "\n");
    };
    // A marker is placed first, so the found address has one to replace and the failure one to
    // keep.
    rightClickSetMarker(1, 1);
    useGeocoder("geo/found");
    // The queued answer goes to the address prompt; ui.inputs records caption and prompt joined by
    // '|'.
    ui.inputAnswers << "Unter den Linden";
    GeocodeAnswers done(map);
    map->setMarkerAtAddressAction()->trigger();
    EXPECT_EQ(ui.inputs, QStringList({rt.Lang.Set_marker_at_address + u'|' + rt.Lang.Address}));
    ASSERT_TRUE(done.wait(1));
    EXPECT_TRUE(done.answers.last());
    ASSERT_EQ(map->markerCount(), 1);
    EXPECT_DOUBLE_EQ(map->markers().front().latitude, 52.5170365);
    EXPECT_EQ(map->markers().front().tag, TdbMap::UnsavedTag);
    EXPECT_NEAR(map->centerLongitude(), 13.3888599, 1e-6);

    useGeocoder("geo/none");
    ui.inputAnswers << "Nowhere";
    map->setMarkerAtAddressAction()->trigger();
    ASSERT_TRUE(done.wait(2));
    EXPECT_FALSE(done.answers.last());
    EXPECT_EQ(ui.texts().last(), "Problem with the geocoding of the address.");
    ASSERT_EQ(map->markerCount(), 1);
    EXPECT_DOUBLE_EQ(map->markers().front().latitude, 52.5170365);
}

TEST_P(MapRecords, GeocodingLeavesTheWindowFreeAndANewerAddressDropsTheOlder)
{
    // The first address is answered late, the second at once.
    maptest::FakeGeocoder service(
        maptest::Answers{{"q=Slow", R"([{"lat":"10","lon":"20"}])", 200, 3000},
                         {"q=Fast", R"([{"lat":"30","lon":"40"}])", 200, 0}});
    // Each answer holds the query text it matches, its body, status and a delay in milliseconds:
    // Slow answers after 3000, Fast at once.
    ASSERT_GT(service.port(), 0);
    testsupport::writeFile(m_dir.path(), "settings.ini",
                           "[Map]\nGeocoderUrl=" + service.url().toUtf8() + "\n");
    // French, so the request should carry fr in both the query and the Accept-Language header, as
    // checked at the end.
    map->setLanguage(int(project::TMapLanguage::lnFrench));
    GeocodeAnswers done(map);
    ui.inputAnswers << "Slow";
    map->setMarkerAtAddressAction()->trigger();
    // The menu returned while the service is still thinking.
    EXPECT_TRUE(map->geocoding());
    EXPECT_EQ(map->markerCount(), 0);
    ui.inputAnswers << "Fast";
    // Asking again while the slow request is pending replaces it; only the fast answer is expected
    // to land.
    map->setMarkerAtAddressAction()->trigger();
    ASSERT_TRUE(done.wait(1));
    ASSERT_EQ(map->markerCount(), 1);
    EXPECT_DOUBLE_EQ(map->markers().front().latitude, 30);
    EXPECT_FALSE(map->geocoding());
    // The dropped request never lands, not even after its late answer was due.
    EXPECT_FALSE(waitUntil([&] { return done.answers.size() > 1; }, 3500));
    EXPECT_EQ(map->markerCount(), 1);
    // Exactly one answer came, on the map's own thread.
    EXPECT_EQ(done.onGuiThread, QList<bool>{true});
    // The map's language reaches the service.
    const QStringList requests = service.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.last().contains("accept-language=fr")) << requests.last().toStdString();
    EXPECT_TRUE(requests.last().contains("Accept-Language: fr")) << requests.last().toStdString();
}

// false runs the suite on SQLite and true on MySQL, and the test names say which.
INSTANTIATE_TEST_SUITE_P(Engines, MapRecords, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MySQL" : "SQLite"; });
