/*
 * Declares the panel, a QFrame container. Its FOn fields expose script event names as properties,
 * and its caption fields are read by paintEvent.
 */
#pragma once

#include "controls/Enums.h"

#include <QFrame>
#include <QString>

namespace controls
{

// A container with bevels and an optional caption.
class TdbPanel : public QFrame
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
    Q_PROPERTY(QString dbOnResize MEMBER FOnResize)

public:
    explicit TdbPanel(QWidget *parent = nullptr);

    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
    QString FOnResize;

    // Drawn only while ShowCaption is true and the text is not empty.
    QString Caption;
    bool ShowCaption = false;
    // The default 2 centres the caption vertically.
    int VerticalAlignment = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace controls
