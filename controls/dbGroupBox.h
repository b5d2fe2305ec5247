/*
 * Declares a group box that keeps, as plain string fields behind dbOn properties, the names of
 * script handlers for clicks, focus and mouse events, so code working by property name can read or
 * set them.
 */
#pragma once

#include "controls/Enums.h"

#include <QGroupBox>
#include <QString>

namespace controls
{

// A container with a framed caption.
class TdbGroupBox : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)

public:
    explicit TdbGroupBox(QWidget *parent = nullptr);

    // Each handler name is empty until something sets it; the class itself only stores it.
    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
};

} // namespace controls
