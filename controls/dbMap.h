#pragma once

#include "controls/DataControl.h"
#include "controls/Enums.h"
#include "controls/map/MapView.h"
#include "net/Geocoder.h"

#include <QFutureWatcher>

#include <QString>
#include <QVariantList>

#include <atomic>
#include <memory>

class QMenu;
class QAction;

namespace controls
{

// A map whose markers are records: in single-marker mode the form's record holds the one
// marker's coordinates; in many-markers mode each marker is a row of a child table.
class TdbMap : public map::MapView, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString dbFieldLatitude MEMBER FFieldLatitude)
    Q_PROPERTY(QString dbFieldLongitude MEMBER FFieldLongitude)
    Q_PROPERTY(bool DisableMenu MEMBER FDisableMenu)
    Q_PROPERTY(bool ManyMarkers MEMBER FManyMarkers)
    Q_PROPERTY(bool MarkersDraggable MEMBER FMarkersDraggable)
    // A script setting these moves the view at once; reading them gives what the view shows.
    Q_PROPERTY(int ZoomMap READ zoom WRITE setZoomMap)
    Q_PROPERTY(int MapType READ mapType WRITE setMapTypeOrdinal)
    // Acting where [Map] of settings.ini names tiles for them (TrafficUrl, BicyclingUrl,
    // PlainTileUrl) or the project holds them; otherwise only kept.
    Q_PROPERTY(bool ShowTraffic READ showTraffic WRITE setShowTraffic)
    Q_PROPERTY(bool ShowBicycling READ showBicycling WRITE setShowBicycling)
    Q_PROPERTY(bool DisablePOI READ disablePOI WRITE setDisablePOI)
    // The TLanguageName of labels and geocoding answers.
    Q_PROPERTY(int Language READ language WRITE setLanguage)
    Q_PROPERTY(bool DefaultToCurrentLocation MEMBER DefaultToCurrentLocation)
    Q_PROPERTY(QString dbOnMapClick MEMBER FOnMapClick)
    Q_PROPERTY(QString dbOnMapDblClick MEMBER FOnMapDblClick)
    Q_PROPERTY(QString dbOnMapMouseEnter MEMBER FOnMapMouseEnter)
    Q_PROPERTY(QString dbOnMapMouseExit MEMBER FOnMapMouseExit)
    Q_PROPERTY(QString dbOnMapMouseMove MEMBER FOnMapMouseMove)
    Q_PROPERTY(QString dbOnMapMove MEMBER FOnMapMove)
    Q_PROPERTY(QString dbOnMapMoveEnd MEMBER FOnMapMoveEnd)
    Q_PROPERTY(QString dbOnMapMoveStart MEMBER FOnMapMoveStart)
    Q_PROPERTY(QString dbOnMapTypeChange MEMBER FOnMapTypeChange)
    Q_PROPERTY(QString dbOnMapZoomChange MEMBER FOnMapZoomChange)
    Q_PROPERTY(QString dbOnMarkerClick MEMBER FOnMarkerClick)
    Q_PROPERTY(QString dbOnMarkerDblClick MEMBER FOnMarkerDblClick)
    Q_PROPERTY(QString dbOnMarkerDrag MEMBER FOnMarkerDrag)
    Q_PROPERTY(QString dbOnMarkerDragEnd MEMBER FOnMarkerDragEnd)
    Q_PROPERTY(QString dbOnMarkerDragStart MEMBER FOnMarkerDragStart)
    Q_PROPERTY(QString dbOnMarkerInfoWindowCloseClick MEMBER FOnMarkerInfoWindowCloseClick)
    Q_PROPERTY(QString dbOnMarkerMouseDown MEMBER FOnMarkerMouseDown)
    Q_PROPERTY(QString dbOnMarkerMouseEnter MEMBER FOnMarkerMouseEnter)
    Q_PROPERTY(QString dbOnMarkerMouseExit MEMBER FOnMarkerMouseExit)
    Q_PROPERTY(QString dbOnMarkerMouseUp MEMBER FOnMarkerMouseUp)
    Q_PROPERTY(QString dbOnMarkerZoomIn MEMBER FOnMarkerZoomIn)
    Q_PROPERTY(QString dbOnMarkerZoomOut MEMBER FOnMarkerZoomOut)
    Q_PROPERTY(QString dbOnStreetViewChange MEMBER FOnStreetViewChange)
    Q_PROPERTY(QString dbOnStreetViewMove MEMBER FOnStreetViewMove)
    Q_PROPERTY(QString dbOnWebGMapsError MEMBER FOnWebGMapsError)

public:
    explicit TdbMap(QWidget *parent = nullptr);
    ~TdbMap() override;

    QString FTable;
    QString FFieldLatitude;
    QString FFieldLongitude;
    QMenu *FPopupMenu = nullptr;
    double FRightClickLatitude = 0;
    double FRightClickLongitude = 0;
    int FRightClickIdMarker = -1;
    bool FDisableMenu = false;
    bool FManyMarkers = false;
    bool FMarkersDraggable = false;
    QString FOnMapClick;
    QString FOnMapDblClick;
    QString FOnMapMouseEnter;
    QString FOnMapMouseExit;
    QString FOnMapMouseMove;
    QString FOnMapMove;
    QString FOnMapMoveEnd;
    QString FOnMapMoveStart;
    QString FOnMapTypeChange;
    QString FOnMapZoomChange;
    QString FOnMarkerClick;
    QString FOnMarkerDblClick;
    QString FOnMarkerDrag;
    QString FOnMarkerDragEnd;
    QString FOnMarkerDragStart;
    QString FOnMarkerInfoWindowCloseClick;
    QString FOnMarkerMouseDown;
    QString FOnMarkerMouseEnter;
    QString FOnMarkerMouseExit;
    QString FOnMarkerMouseUp;
    QString FOnMarkerZoomIn;
    QString FOnMarkerZoomOut;
    QString FOnStreetViewChange;
    QString FOnStreetViewMove;
    QString FOnWebGMapsError;

    QString APIKey;
    double DefaultLatitude = 0;
    double DefaultLongitude = 0;
    int ZoomMap = 10;
    int MapType = 0;
    void setZoomMap(int zoom);
    // An ordinal outside TMapType shows the default map.
    void setMapTypeOrdinal(int type);
    bool showTraffic() const;
    void setShowTraffic(bool on);
    bool showBicycling() const;
    void setShowBicycling(bool on);
    bool disablePOI() const { return m_disablePOI; }
    void setDisablePOI(bool on);
    int language() const { return m_language; }
    // Fetches tiles anew: their labels may be in another language.
    void setLanguage(int languageName);
    // At the first showing, the view moves to the computer's position when one is known.
    bool DefaultToCurrentLocation = false;

    // Tags of markers: set by the user and not stored yet; the record's own marker.
    static constexpr int UnsavedTag = -1;
    static constexpr int RecordTag = 0;

    void AddMarker(int id, const QString &title, double latitude, double longitude);
    void ShowChildMarkers(const QString &column, int parentId);
    bool SaveChildMarkers(const QString &column, int parentId);

    // The map's members for scripts. Ids are marker, polyline and polygon indexes.
    bool DeleteMapMarker(int id) { return removeMarker(id); }
    bool DeleteMapPolyline(int id);
    bool DeleteMapPolygon(int id);
    // The map as a picture file's bytes: TImgType itBitmap, itJpeg or itPng.
    QByteArray ScreenShot(int imgType);
    // A marker showing a picture; -1 when the file is no picture.
    int AddGeoImage(const QString &fileName, const QString &title, int width, int height);
    bool OpenMarkerInfoWindowHtml(int id, const QString &html) { return openInfoWindow(id, html); }
    bool CloseMarkerInfoWindowHtml(int id) { return closeInfoWindow(id); }
    void CloseAllMarkersInfoWindow() { closeAllInfoWindows(); }
    bool MapPanTo(double latitude, double longitude);
    bool MapPanBy(int x, int y);
    bool XYToLonLat(int x, int y, double &longitude, double &latitude) const;
    bool LonLatToXY(double longitude, double latitude, int &x, int &y) const;
    // No street imagery exists here: the script hears etStreetViewNoResults.
    void SwitchToStreetView();
    void SwitchToMap() {}
    static double Distance(double la1, double lo1, double la2, double lo2);
    // Asks the system's position source (waiting for it up to a few seconds); false when
    // there is none or it knows no position. The position found is CurrentLocation.
    bool GetCurrentLocation();
    struct Location {
        double latitude = 0;
        double longitude = 0;
    };
    Location CurrentLocation;
    // Draws the tracks and routes of a GPX file; their name, empty when none was read.
    QString LoadGPSRoute(const QString &fileName, const QColor &color, int width, bool zoomToRoute);
    void LoadMarkersFromPoi(const QString &fileName, int markerColor);
    void SaveMarkersToPoi(const QString &fileName);
    bool Launch();

    // The three items of the context menu.
    QAction *setMarkerAction() const { return m_setMarker; }
    QAction *setMarkerAtAddressAction() const { return m_setAtAddress; }
    QAction *deleteMarkerAction() const { return m_deleteMarker; }

    // The map's settings ([Map] of the project's settings.ini, the map's language).
    platform::net::MapSettings mapSettings() const;
    // Geocodes an address on a worker thread and, back on this one, sets the user's marker
    // there or tells of the failure. A newer request drops the one under way.
    void geocodeInBackground(const QString &address);
    bool geocoding() const { return m_geocodeWatcher != nullptr; }
    // Tells the script of a problem (the ordinal of TErrorType).
    void reportMapError(int errorType);

    // DataControl
    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FFieldLatitude; }
    bool isEmptyValue() const override;
    QString requiredField() const override;
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void savedRecord(const RecordContext &context, const QString &table, int id) override;
    void resetForNewRecord(const RecordContext &context) override;
    void clearBeforeLoad() override { clearMarkers(); }
    void loadRecord(const RecordContext &context, LoadRequest &request) override;

signals:
    // An event for the script: the router's name and the arguments after the sender.
    void routeRequested(const char *router, const QVariantList &arguments);
    // A geocoding of the menu ended (after its marker was set or its failure told).
    void addressGeocoded(bool found);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectEvents();
    void route(const char *router, const QVariantList &arguments);
    QVariantList markerArguments(int index) const;
    // The map's own steps after the script heard of a click or a drag end.
    void mapClick(double latitude, double longitude, Qt::MouseButton button);
    void markerClick(int index, Qt::MouseButton button);
    void setMarker();
    void setMarkerAtAddress();
    void deleteMarker();
    void placeUserMarker(double latitude, double longitude);
    void loadChildMarkers(const QString &column, int parentId, bool fitView);
    void fitToMarkers();
    void ensureTileSource();
    void cancelGeocoding();
    void geocoded(const platform::net::GeocodeResult &result);

    QAction *m_setMarker = nullptr;
    QAction *m_setAtAddress = nullptr;
    QAction *m_deleteMarker = nullptr;
    bool m_shownOnce = false;
    bool m_disablePOI = false;
    int m_language = 0;
    std::shared_ptr<std::atomic<bool>> m_geocodeCancel;
    QFutureWatcher<platform::net::GeocodeResult> *m_geocodeWatcher = nullptr;
};

// A coordinate as saving writes it: rounded half away from zero to six decimals, with ".".
QString CoordinateText(double value);

} // namespace controls
