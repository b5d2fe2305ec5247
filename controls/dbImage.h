#pragma once

#include "Enums.h"

#include <QWidget>
#include <QImage>
#include <QString>

namespace controls {

// A picture from a file or from the project's packed pictures.
class TdbImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString dbFileName MEMBER FFileName)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(QString dbOnProgress MEMBER FOnProgress)

public:
    explicit TdbImage(QWidget *parent = nullptr);

    QString FFileName;
    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
    QString FOnProgress;

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    bool Proportional = false;
    bool Stretch = false;
    bool Transparent = false;
    bool Center = false;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace controls
