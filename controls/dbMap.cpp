/*
 * Implements a record-bound map control: the base view's mouse and marker signals become named
 * script events through routeRequested, and right clicks open a three-item menu that places,
 * geocodes or deletes a user marker. In single-marker mode the form's record carries one latitude
 * and longitude, written by addSaveColumns and read by loadRecord. In many-markers mode each
 * marker is a row of FTable linked by an id_<table> column; loadChildMarkers reads these rows and
 * SaveChildMarkers writes them after the parent record is saved. Geocoding runs on the global
 * thread pool and reports back through a QFutureWatcher, and a newer request or destruction
 * cancels the older one. BuildTdbMap builds the control from a project element and connects its
 * events to the form's router.
 */
#include "controls/dbMap.h"

#include "controls/Builders.h"
#include "controls/SearchInputs.h"
#include "controls/dbButton.h"
#include "controls/map/MapEvent.h"
#include "db/SqlDialect.h"
#include "net/Geocoder.h"
#include "net/Position.h"
#include "project/AForm.h"
#include "project/Parsers.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/LocaleText.h"
#include "runtime/Runtime.h"
#include "store/IniFile.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPromise>
#include <QThreadPool>

#include <cmath>

namespace controls
{

namespace
{

// A coordinate that cannot be read: no marker is made from it.
constexpr double NoCoordinate = 999;
// One child marker is never shown closer than this.
constexpr int singleChildMaxZoom = 16;

// A stored coordinate: a number as the engine gives it, or a text in the user's format. A
// text written with "." (as saving writes it) also reads where the user's separator is ",".
double storedCoordinate(const platform::ResultSet &row, int column)
{
    // Numeric columns are used as they are, and null and blob give NoCoordinate; every other
    // class, such as text, falls through to parsing.
    switch (row.valueClass(column)) {
    case platform::ValueClass::Integer:
    case platform::ValueClass::Float:
        return row.real(column);
    case platform::ValueClass::Null:
    case platform::ValueClass::Blob:
        return NoCoordinate;
    default:
        break;
    }
    const QString text = row.text(column).trimmed();
    if (auto v = platform::ParseUserNumber(text, pascal::formatSettings()))
        return *v;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // An infinite or NaN result is refused as well, so it never becomes a marker.
    return ok && std::isfinite(v) ? v : NoCoordinate;
}

// An empty title when the index matched no marker.
QString markerTitle(const map::Marker *m)
{
    return m ? m->title : QString();
}

} // namespace

// Worked example: 45.1234567 becomes 45123456.7, std::round gives 45123457, printed as 45.123457;
// the 'f' format always keeps six decimals, so 10 prints as 10.000000, with no exponent.
QString CoordinateText(double value)
{
    return QString::number(std::round(value * 1e6) / 1e6, 'f', 6);
}

// The three actions start with empty captions; BuildTdbMap sets them from the language table. Each
// action's triggered signal runs its own handler.
TdbMap::TdbMap(QWidget *parent) : map::MapView(parent)
{
    // Parented to the map, so Qt deletes the menu, and with it its actions, together with the map.
    FPopupMenu = new QMenu(this);
    m_setMarker = FPopupMenu->addAction(QString());
    m_setAtAddress = FPopupMenu->addAction(QString());
    m_deleteMarker = FPopupMenu->addAction(QString());
    connect(m_setMarker, &QAction::triggered, this, &TdbMap::setMarker);
    connect(m_setAtAddress, &QAction::triggered, this, &TdbMap::setMarkerAtAddress);
    connect(m_deleteMarker, &QAction::triggered, this, &TdbMap::deleteMarker);
    connectEvents();
}

// Only emits; when nothing is connected, as when BuildTdbMap had no router, the event is dropped.
void TdbMap::route(const char *router, const QVariantList &arguments)
{
    emit routeRequested(router, arguments);
}

// Always four values: title, index, latitude, longitude. An index out of range gives an empty
// title and zeros, so scripts get the same argument count.
QVariantList TdbMap::markerArguments(int index) const
{
    const auto &all = markers();
    const map::Marker *m = index >= 0 && index < int(all.size()) ? &all[size_t(index)] : nullptr;
    return {markerTitle(m), index, m ? m->latitude : 0.0, m ? m->longitude : 0.0};
}

void TdbMap::connectEvents()
{
    using V = map::MapView;
    // Makes a slot that forwards lat, lon, x and y under the given router name; the names passed
    // are string literals, so keeping the pointer is valid.
    const auto position = [this](const char *router) {
        return [this, router](double lat, double lon, int x, int y) {
            route(router, {lat, lon, x, y});
        };
    };
    const auto onMarker = [this](const char *router) {
        return [this, router](int index) { route(router, markerArguments(index)); };
    };
    // The script hears the click first, with three flags after the position for left, right and
    // middle button; the map's own right-click menu runs afterwards.
    connect(this, &V::mapClicked, this,
            [this](double lat, double lon, int x, int y, Qt::MouseButton b) {
                route("OnDefaultMapClick", {lat, lon, x, y, b == Qt::LeftButton,
                                            b == Qt::RightButton, b == Qt::MiddleButton});
                mapClick(lat, lon, b);
            });
    connect(this, &V::mapDoubleClicked, this, position("OnDefaultMapDblClick"));
    connect(this, &V::mapMouseEnter, this, position("OnDefaultMapMouseEnter"));
    connect(this, &V::mapMouseExit, this, position("OnDefaultMapMouseExit"));
    connect(this, &V::mapMouseMove, this, position("OnDefaultMapMouseMove"));
    connect(this, &V::mapMove, this, position("OnDefaultMapMove"));
    connect(this, &V::mapMoveEnd, this, position("OnDefaultMapMoveEnd"));
    connect(this, &V::mapMoveStart, this, position("OnDefaultMapMoveStart"));
    connect(this, &V::mapTypeChanged, this,
            [this](int type) { route("OnDefaultMapTypeChange", {type}); });
    connect(this, &V::zoomChanged, this,
            [this](int level) { route("OnDefaultMapZoomChange", {level}); });
    // The same order as for map clicks: the marker's four arguments, the three button flags, then
    // the map's own menu handling.
    connect(this, &V::markerClicked, this, [this](int index, Qt::MouseButton b) {
        QVariantList args = markerArguments(index);
        args << (b == Qt::LeftButton) << (b == Qt::RightButton) << (b == Qt::MiddleButton);
        route("OnDefaultMarkerClick", args);
        markerClick(index, b);
    });
    connect(this, &V::markerDoubleClicked, this, onMarker("OnDefaultMarkerDblClick"));
    connect(this, &V::markerDrag, this, onMarker("OnDefaultMarkerDrag"));
    connect(this, &V::markerDragStart, this, onMarker("OnDefaultMarkerDragStart"));
    connect(this, &V::markerDragEnd, this, [this](int index) {
        route("OnDefaultMarkerDragEnd", markerArguments(index));
        // The marker already stands where it was dropped; a stored one must be written back.
        if (map::Marker *m = marker(index))
            m->moved = true;
    });
    connect(this, &V::markerMouseDown, this, onMarker("OnDefaultMarkerMouseDown"));
    connect(this, &V::markerMouseEnter, this, onMarker("OnDefaultMarkerMouseEnter"));
    connect(this, &V::markerMouseExit, this, onMarker("OnDefaultMarkerMouseExit"));
    connect(this, &V::markerMouseUp, this, onMarker("OnDefaultMarkerMouseUp"));
    // Only the index is sent here, not the marker's title and position.
    connect(this, &V::infoWindowCloseClicked, this,
            [this](int index) { route("OnDefaultMarkerInfoWindowCloseClick", {index}); });
}

void TdbMap::reportMapError(int errorType)
{
    route("OnDefaultWebGMapsError", {errorType});
}

void TdbMap::mapClick(double latitude, double longitude, Qt::MouseButton button)
{
    // Only a right click opens the menu, and only when the menu is enabled. The point is kept
    // because setMarker runs later, when the user picks the item.
    if (button != Qt::RightButton || FDisableMenu)
        return;
    FRightClickLatitude = latitude;
    FRightClickLongitude = longitude;
    m_setMarker->setVisible(true);
    m_setAtAddress->setVisible(true);
    // No marker was hit, so deleting is not offered.
    m_deleteMarker->setVisible(false);
    FPopupMenu->popup(QCursor::pos());
}

void TdbMap::markerClick(int index, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    // Remembered for deleteMarker, which takes and resets it.
    FRightClickIdMarker = index;
    m_setMarker->setVisible(false);
    m_setAtAddress->setVisible(false);
    m_deleteMarker->setVisible(true);
    FPopupMenu->popup(QCursor::pos());
}

void TdbMap::placeUserMarker(double latitude, double longitude)
{
    // In single-marker mode the new marker replaces all others, so the record has at most one.
    if (!FManyMarkers)
        clearMarkers();
    // UnsavedTag makes SaveChildMarkers insert it as a new row in many-markers mode.
    addMarker(latitude, longitude, QString(), UnsavedTag, FMarkersDraggable);
}

void TdbMap::setMarker()
{
    placeUserMarker(FRightClickLatitude, FRightClickLongitude);
}

void TdbMap::setMarkerAtAddress()
{
    // Nothing happens without a runtime, when the dialog is cancelled or when the address is
    // empty.
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    QString address;
    if (!rt->ui().inputQuery(rt->Lang.Set_marker_at_address, rt->Lang.Address, address) ||
        address.isEmpty())
        return;
    geocodeInBackground(address);
}

void TdbMap::geocodeInBackground(const QString &address)
{
    // Drops any earlier request first, so at most one watcher is current.
    cancelGeocoding();
    const platform::net::MapSettings s = mapSettings();
    platform::net::HttpOptions options;
    options.userAgent = s.userAgent;
    options.acceptLanguage = s.language;
    // The HTTP request may take up to 15000 ms before it fails.
    options.timeoutMs = 15000;
    // Shared with the worker, which reads it through options.cancel. Shared ownership keeps the
    // flag alive while the request runs, even after cancelGeocoding resets this pointer or the map
    // is destroyed.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_geocodeCancel = cancel;
    // Held by shared_ptr so the worker lambda keeps the promise alive until it finishes.
    auto promise = std::make_shared<QPromise<platform::net::GeocodeResult>>();
    auto *watcher = new QFutureWatcher<platform::net::GeocodeResult>(this);
    m_geocodeWatcher = watcher;
    // Runs on the map's thread. The watcher schedules its own deletion either way; one that is no
    // longer current is ignored, so a late answer cannot place a marker for a replaced request.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher != m_geocodeWatcher)
            return;
        m_geocodeWatcher = nullptr;
        m_geocodeCancel.reset();
        const QFuture<platform::net::GeocodeResult> future = watcher->future();
        // A future without a result passes a default-constructed GeocodeResult to geocoded.
        geocoded(future.resultCount() > 0 ? future.result() : platform::net::GeocodeResult{});
    });
    // Started before the watcher observes it and before the worker can add to it and finish it.
    promise->start();
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start(
        [promise, cancel, url = s.geocoderUrl, address, options]() mutable {
            // The raw pointer stays valid for the call because the lambda owns a shared_ptr to the
            // flag.
            options.cancel = cancel.get();
            promise->addResult(platform::net::GeocodeAddress(url, address, options));
            promise->finish();
        });
}

void TdbMap::cancelGeocoding()
{
    // Raises the flag the worker's request was given, then drops this side's reference.
    if (m_geocodeCancel)
        m_geocodeCancel->store(true);
    m_geocodeCancel.reset();
    if (m_geocodeWatcher) {
        // Its answer, should it still come, is for a question no one asks any more.
        m_geocodeWatcher->disconnect(this);
        m_geocodeWatcher->deleteLater();
        m_geocodeWatcher = nullptr;
    }
}

void TdbMap::geocoded(const platform::net::GeocodeResult &result)
{
    // On failure the user gets a fixed message and addressGeocoded(false); no marker changes.
    if (!result.ok) {
        if (platform::Runtime *rt = RuntimeOf(this))
            rt->ui().showMessage(QStringLiteral("Problem with the geocoding of the address."));
        emit addressGeocoded(false);
        return;
    }
    // The marker is placed and the view centered before addressGeocoded(true) is emitted.
    placeUserMarker(result.latitude, result.longitude);
    setCenter(result.latitude, result.longitude);
    emit addressGeocoded(true);
}

void TdbMap::deleteMarker()
{
    // The remembered index is reset to -1, so a second trigger finds no remembered marker.
    const int index = std::exchange(FRightClickIdMarker, -1);
    map::Marker *m = marker(index);
    if (!m)
        return;
    // Only markers that stand for stored rows in many-markers mode are hidden and flagged for
    // SaveChildMarkers. An unsaved marker, or the single-mode marker, is removed at once;
    // addSaveColumns then writes NULL coordinates for the single mode.
    if (FManyMarkers && m->tag != UnsavedTag) {
        // The row goes with the next save; until then the marker only hides.
        m->data = QStringLiteral("delete");
        m->visible = false;
        update();
    } else {
        removeMarker(index);
    }
}

platform::net::MapSettings TdbMap::mapSettings() const
{
    const platform::Runtime *rt = RuntimeOf(this);
    // Read anew on each call from the project's settings file; without a runtime, from an empty
    // IniFile and an empty project folder.
    platform::net::MapSettings s =
        rt ? platform::net::MapSettings::read(platform::IniFile(rt->paths.settingsFile()),
                                              rt->paths.ProjectFolder)
           : platform::net::MapSettings::read(platform::IniFile(), QString());
    // The language always comes from the map, whatever the file holds.
    s.language = platform::net::MapLanguageCode(m_language);
    return s;
}

void TdbMap::ensureTileSource()
{
    // A source already set, for example by setLanguage, is kept.
    if (tileSource())
        return;
    setTileSource(std::make_unique<platform::net::TileSource>(mapSettings()));
}

void TdbMap::showEvent(QShowEvent *event)
{
    // Runs before the base show, so the first paint already has tiles.
    ensureTileSource();
    map::MapView::showEvent(event);
    // Only the first showing fits the markers and asks for a position; later showings keep the
    // view the user left.
    if (!m_shownOnce) {
        m_shownOnce = true;
        fitToMarkers();
        // The view moves when the position comes, unless a record's markers placed it.
        if (DefaultToCurrentLocation && markerCount() == 0)
            platform::net::RequestPosition(this,
                                           [this](std::optional<platform::net::PositionFix> fix) {
                                               if (!fix)
                                                   return;
                                               // CurrentLocation is updated even when markers
                                               // appeared meanwhile; the view moves only if there
                                               // are still none.
                                               CurrentLocation = {fix->latitude, fix->longitude};
                                               if (markerCount() == 0)
                                                   setCenter(fix->latitude, fix->longitude);
                                           });
    }
}

TdbMap::~TdbMap()
{
    // The worker keeps its own shared promise and flag, so it may run on after the map is gone,
    // with its answer unseen.
    cancelGeocoding();
}

bool TdbMap::GetCurrentLocation()
{
    // Blocks the caller for up to 5000 ms; on failure CurrentLocation keeps its old value.
    const auto fix = platform::net::CurrentPosition(5000);
    if (!fix)
        return false;
    CurrentLocation = {fix->latitude, fix->longitude};
    return true;
}

bool TdbMap::showTraffic() const
{
    return overlayShown(platform::net::LayerTraffic);
}

void TdbMap::setShowTraffic(bool on)
{
    setOverlayShown(platform::net::LayerTraffic, on);
}

bool TdbMap::showBicycling() const
{
    return overlayShown(platform::net::LayerBicycling);
}

void TdbMap::setShowBicycling(bool on)
{
    setOverlayShown(platform::net::LayerBicycling, on);
}

void TdbMap::setDisablePOI(bool on)
{
    // Kept so disablePOI() can read back what was set.
    m_disablePOI = on;
    setPointsOfInterestHidden(on);
}

void TdbMap::setLanguage(int languageName)
{
    // The same value does nothing. Otherwise, when tiles already exist, a new source with the new
    // language replaces them; before that, ensureTileSource will pick up m_language.
    if (languageName == m_language)
        return;
    m_language = languageName;
    if (tileSource())
        setTileSource(std::make_unique<platform::net::TileSource>(mapSettings()));
}

void TdbMap::fitToMarkers()
{
    // One marker: centered, zoom unchanged. Several: zoomed to their bounds. None: the view stays
    // as it is.
    if (markerCount() == 1)
        setCenter(markers().front().latitude, markers().front().longitude);
    else if (markerCount() > 1)
        zoomToBounds(markerBounds());
}

void TdbMap::setZoomMap(int zoom)
{
    // Also kept in ZoomMap, though the ZoomMap property reads zoom() from the view.
    ZoomMap = zoom;
    setZoom(zoom);
}

void TdbMap::setMapTypeOrdinal(int type)
{
    // Ordinals from 0 to mtTerrain are kept; negatives and larger values become 0 before the view
    // is set.
    MapType = type >= 0 && type <= int(project::TMapType::mtTerrain) ? type : 0;
    setMapType(MapType);
}

void TdbMap::AddMarker(int id, const QString &title, double latitude, double longitude)
{
    // The script's id becomes the tag: a positive id counts as a stored row for deleting and
    // saving, and -1 equals UnsavedTag, so saving inserts it.
    addMarker(latitude, longitude, title, id, FMarkersDraggable);
}

void TdbMap::ShowChildMarkers(const QString &column, int parentId)
{
    loadChildMarkers(column, parentId, true);
}

void TdbMap::loadChildMarkers(const QString &column, int parentId, bool fitView)
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    const platform::SqlDialect &d = rt->dialect();
    // The shape is SELECT lat, lon, id FROM table WHERE column=parentId, with the names quoted by
    // the dialect; parentId is a number, so it goes in as text.
    const QString sql = QStringLiteral("SELECT ") + d.quoteIdentifier(FFieldLatitude) +
                        QStringLiteral(", ") + d.quoteIdentifier(FFieldLongitude) +
                        QStringLiteral(", id FROM ") + d.quoteIdentifier(FTable) +
                        QStringLiteral(" WHERE ") + d.quoteIdentifier(column) + u'=' +
                        QString::number(parentId);
    QWidget *form = FormOfControl(this);
    auto rs = records::OpenResultSet(*rt, sql, form, this);
    if (!rs)
        return;
    // Markers are cleared only when a first row arrives, so an empty result or a failed open
    // leaves the current markers in place.
    bool cleared = false;
    while (rs->next()) {
        if (!cleared) {
            clearMarkers();
            cleared = true;
        }
        // Rows with a null coordinate are skipped.
        if (rs->isNull(0) || rs->isNull(1))
            continue;
        const double latitude = storedCoordinate(*rs, 0);
        const double longitude = storedCoordinate(*rs, 1);
        // The id must be an integer column or text that reads as an int; otherwise it becomes -1
        // and the row is skipped, so it is never taken for an unsaved marker.
        bool idOk = rs->valueClass(2) == platform::ValueClass::Integer;
        int id = idOk ? int(rs->integer(2)) : rs->text(2).toInt(&idOk);
        if (!idOk)
            id = -1;
        if (latitude != NoCoordinate && longitude != NoCoordinate && id != -1)
            addMarker(latitude, longitude, QString(), id, FMarkersDraggable);
    }
    // An error met while stepping is reported and the view is not fitted; markers read so far
    // stay.
    if (!rs->errorText().isEmpty()) {
        records::ReportSqlError(*rt, sql, rs->errorText(), form, this);
        return;
    }
    if (!fitView)
        return;
    // Worked example: at zoom 18 a lone child marker gives zoom 16; at zoom 12 it stays 12.
    if (markerCount() == 1) {
        setCenter(markers().front().latitude, markers().front().longitude);
        if (zoom() > singleChildMaxZoom)
            setZoom(singleChildMaxZoom);
    } else if (markerCount() > 1) {
        zoomToBounds(markerBounds());
    }
}

// Order of work: one multi-row INSERT for unsaved markers, one DELETE for flagged rows, then an
// UPDATE for each moved row. A failed insert or delete returns false before the later steps.
bool TdbMap::SaveChildMarkers(const QString &column, int parentId)
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return false;
    const platform::SqlDialect &d = rt->dialect();
    QWidget *form = FormOfControl(this);
    const QString table = d.quoteIdentifier(FTable);
    const QString lat = d.quoteIdentifier(FFieldLatitude);
    const QString lon = d.quoteIdentifier(FFieldLongitude);
    const QString parent = QString::number(parentId);

    QStringList groups, deletions;
    for (const map::Marker &m : markers()) {
        if (m.tag == UnsavedTag)
            groups << u'(' + CoordinateText(m.latitude) + u',' + CoordinateText(m.longitude) +
                          u',' + parent + u')';
        else if (m.tag > 0 && m.data == QLatin1String("delete"))
            deletions << QStringLiteral("id=") + QString::number(m.tag);
    }
    if (!groups.isEmpty() &&
        !records::ExecSQL(*rt,
                          QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + lat +
                              u',' + lon + u',' + d.quoteIdentifier(column) +
                              QStringLiteral(") VALUES ") + groups.join(u','),
                          form, this))
        return false;
    if (!deletions.isEmpty() &&
        !records::ExecSQL(*rt,
                          QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                              deletions.join(QStringLiteral(" OR ")),
                          form, this))
        return false;
    // Moved rows that are not flagged for deletion are updated one by one; the result of each
    // UPDATE is not checked.
    for (const map::Marker &m : markers())
        if (m.tag > 0 && m.moved && m.data != QLatin1String("delete"))
            records::ExecSQL(*rt,
                             QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + lat +
                                 u'=' + CoordinateText(m.latitude) + u',' + lon + u'=' +
                                 CoordinateText(m.longitude) + QStringLiteral(" WHERE id=") +
                                 QString::number(m.tag),
                             form, this);
    if (rt->fillDictionaries)
        rt->fillDictionaries(FTable);
    // The markers now stand for the stored rows: new ones take their ids, so that saving
    // again does not insert them twice, and removed ones are gone.
    loadChildMarkers(column, parentId, false);
    return true;
}

bool TdbMap::isEmptyValue() const
{
    // Many-markers mode never counts as empty, whatever markers it holds.
    return !FManyMarkers && markerCount() == 0;
}

QString TdbMap::requiredField() const
{
    const platform::Runtime *rt = RuntimeOf(this);
    // Longitude is named only when latitude is not required and longitude is; otherwise, and
    // without a runtime, latitude is named.
    if (rt && !records::IsRequiredField(rt->schema(), FTable, FFieldLatitude) &&
        records::IsRequiredField(rt->schema(), FTable, FFieldLongitude))
        return FFieldLongitude;
    return FFieldLatitude;
}

void TdbMap::addSaveColumns(const RecordContext &, SaveRequest &request)
{
    // Nothing is added in many-markers mode or when the table or either field name is empty.
    if (FManyMarkers || FTable.isEmpty() || FFieldLatitude.isEmpty() || FFieldLongitude.isEmpty())
        return;
    // No marker writes NULL to both columns, clearing the stored position.
    if (markerCount() == 0) {
        request.columns << SaveColumn{FFieldLatitude, QStringLiteral("NULL")}
                        << SaveColumn{FFieldLongitude, QStringLiteral("NULL")};
        return;
    }
    // Only the first marker counts, whatever its tag.
    const map::Marker &m = markers().front();
    request.columns << SaveColumn{FFieldLatitude, CoordinateText(m.latitude)}
                    << SaveColumn{FFieldLongitude, CoordinateText(m.longitude)};
}

void TdbMap::savedRecord(const RecordContext &, const QString &table, int id)
{
    // Runs only once the parent row has an id and there are markers to save.
    if (!FManyMarkers || FTable.isEmpty() || FFieldLatitude.isEmpty() ||
        FFieldLongitude.isEmpty() || markerCount() == 0 || id < 0)
        return;
    // Worked example: table "orders" saved with id 5 writes the markers with id_orders=5.
    SaveChildMarkers(QStringLiteral("id_") + table, id);
}

void TdbMap::resetForNewRecord(const RecordContext &context)
{
    // The mode is chosen from the form's first save-record button: many-markers when its general
    // table is set and FTable has an id_<that table> column.
    clearMarkers();
    QString generalTable;
    if (QWidget *form = FormOfControl(this))
        for (TdbButton *b : platform::LiveChildren<TdbButton>(*form))
            if (b->FActionType == TActionDbType::adbSaveRecord) {
                generalTable = b->FGeneralTable;
                break;
            }
    FManyMarkers =
        !generalTable.isEmpty() &&
        records::FieldExists(context.schema, FTable, QStringLiteral("id_") + generalTable);
}

void TdbMap::loadRecord(const RecordContext &context, LoadRequest &request)
{
    const QString &g = request.table;
    // A record of another table makes FTable a possible child of it: the mode follows whether the
    // id_<table> column exists, and child rows load only in many-markers mode.
    if (FTable.compare(g, Qt::CaseInsensitive) != 0) {
        FManyMarkers = records::FieldExists(context.schema, FTable, QStringLiteral("id_") + g);
        if (FManyMarkers)
            ShowChildMarkers(QStringLiteral("id_") + g, request.id);
        return;
    }
    double latitude = NoCoordinate, longitude = NoCoordinate;
    const platform::ResultSet &row = request.row;
    // Columns are matched by name against both tables; null columns are skipped, and a later
    // matching column overrides an earlier one.
    for (int col = 0; col < row.columnCount(); ++col) {
        if (row.isNull(col))
            continue;
        const QString name = row.columnName(col);
        if (ColumnMatches(name, g, FTable, FFieldLatitude))
            latitude = storedCoordinate(row, col);
        else if (ColumnMatches(name, g, FTable, FFieldLongitude))
            longitude = storedCoordinate(row, col);
    }
    // A marker appears only when both coordinates read; it is tagged RecordTag and the view
    // centers on it.
    if (latitude != NoCoordinate && longitude != NoCoordinate) {
        addMarker(latitude, longitude, QString(), RecordTag, FMarkersDraggable);
        setCenter(latitude, longitude);
    }
}

Created BuildTdbMap(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    // Each element value that is missing takes the default given in its read call.
    auto *c = new TdbMap(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->FTable = Text(e, "dbTable");
    c->FFieldLatitude = Text(e, "dbFieldLatitude");
    c->FFieldLongitude = Text(e, "dbFieldLongitude");
    c->APIKey = Text(e, "APIKey");
    // The starting point changes only when both numbers read, with "." as separator.
    bool latOk = false, lonOk = false;
    const double lat = Text(e, "DefaultLatitude").toDouble(&latOk);
    const double lon = Text(e, "DefaultLongitude").toDouble(&lonOk);
    if (latOk && lonOk) {
        c->DefaultLatitude = lat;
        c->DefaultLongitude = lon;
    }
    // Centers on the defaults, which stay 0,0 unless both numbers read, before any record places
    // markers.
    c->setCenter(c->DefaultLatitude, c->DefaultLongitude);
    c->DefaultToCurrentLocation = Bool(e, "DefaultToCurrentLocation", false);
    // DisableDoubleClickZoom defaults to true; the property keeps the element's value, while the
    // view gets its inverse.
    const bool noDoubleClickZoom = Bool(e, "DisableDoubleClickZoom", true);
    c->setProperty("DisableDoubleClickZoom", noDoubleClickZoom);
    c->setDoubleClickZoom(!noDoubleClickZoom);
    c->FDisableMenu = Bool(e, "DisableMenu", false);
    c->setDisablePOI(Bool(e, "DisablePOI", false));
    const bool draggable = Bool(e, "Draggable", true);
    c->setProperty("Draggable", draggable);
    c->setPanEnabled(draggable);
    const bool keyboard = Bool(e, "EnableKeyboard", true);
    c->setProperty("EnableKeyboard", keyboard);
    c->setKeyboardEnabled(keyboard);
    // Set before the first show, so ensureTileSource later reads this language.
    c->setLanguage(int(project::StrToMapLanguage(Text(e, "Language"))));
    c->setMapTypeOrdinal(int(project::StrToMapType(Text(e, "MapType"))));
    c->FMarkersDraggable = Bool(e, "MarkersDraggable", false);
    const bool wheel = Bool(e, "ScrollWheel", true);
    c->setProperty("ScrollWheel", wheel);
    c->setWheelZoom(wheel);
    c->setShowBicycling(Bool(e, "ShowBicycling", false));
    c->setShowTraffic(Bool(e, "ShowTraffic", false));
    // Zoom 10 when the element names none.
    c->setZoomMap(Int(e, "ZoomMap", 10));
    const platform::TLang &lang = ctx.runtime.Lang;
    // The menu captions come from the runtime's language table.
    c->setMarkerAction()->setText(lang.Set_marker);
    c->setMarkerAtAddressAction()->setText(lang.Set_marker_at_address);
    c->deleteMarkerAction()->setText(lang.Delete_marker);
    ApplyEventNames(c, e);
    // The connection's context is the router's lifetime object, so it ends when that object is
    // destroyed. Each event wraps its arguments in a MapEvent, with the map as sender.
    if (EventRouter *router = ctx.router)
        QObject::connect(c, &TdbMap::routeRequested, router->lifetime(),
                         [c, router](const char *name, const QVariantList &arguments) {
                             map::MapEvent event(arguments);
                             router->routeEvent(name, c, &event);
                         });
    // Applied last, after every property above is set.
    ApplyShared(c, e, GroupTabOrder | NoCursorHint);
    return {c, true};
}

} // namespace controls
