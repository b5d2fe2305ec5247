#pragma once

#include "controls/Enums.h"

#include "controls/PictureView.h"
#include <QImage>
#include <QString>

namespace controls
{

// A picture from a file or from the project's packed pictures.
class TdbImage : public PictureView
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

    // Shows the picture file by its extension when it exists; dbFileName stays as it is.
    // False when nothing was shown.
    bool LoadPicture(const QString &fileName);
};

} // namespace controls
