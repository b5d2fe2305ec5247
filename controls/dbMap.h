#pragma once

#include "controls/Enums.h"

#include <QString>
#include <QWidget>

namespace controls
{

// A map whose markers are records.
class TdbMap : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString dbFieldLatitude MEMBER FFieldLatitude)
    Q_PROPERTY(QString dbFieldLongitude MEMBER FFieldLongitude)
    Q_PROPERTY(bool DisableMenu MEMBER FDisableMenu)
    Q_PROPERTY(bool ManyMarkers MEMBER FManyMarkers)
    Q_PROPERTY(bool MarkersDraggable MEMBER FMarkersDraggable)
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

    QString FTable;
    QString FFieldLatitude;
    QString FFieldLongitude;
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
    int Language = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace controls
