/*
 * A QLabel holding seven mouse-event strings, each exposed to Qt's property system under a dbOn
 * name, plus a transparency flag that starts true.
 */
#pragma once

#include "controls/Enums.h"

#include <QLabel>
#include <QString>

namespace controls
{

// A caption on a form.
class TdbLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)

public:
    explicit TdbLabel(QWidget *parent = nullptr);

    // MEMBER properties write these fields directly; no setter or change signal runs.
    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;

    bool Transparent = true;
};

} // namespace controls
