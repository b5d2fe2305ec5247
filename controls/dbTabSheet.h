/*
 * Declares one page widget of a page control: each dbOn… property reads and writes a public string
 * field, and the caption, page index and tab visibility sit beside them as plain fields.
 */
#pragma once

#include "controls/Enums.h"

#include <QString>
#include <QWidget>

namespace controls
{

// One page of a page control.
class TdbTabSheet : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(QString dbOnResize MEMBER FOnResize)

public:
    explicit TdbTabSheet(QWidget *parent = nullptr);

    // The Q_PROPERTY MEMBER bindings above point at these fields, so setting a property by name
    // and assigning the field change the same string.
    QString FOnEnter;
    QString FOnExit;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
    QString FOnResize;

    QString Caption;
    int PageIndex = 0;
    bool TabVisible = true;
};

} // namespace controls
