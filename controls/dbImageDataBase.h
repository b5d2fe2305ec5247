#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include "controls/PictureView.h"
#include <QImage>
#include <QString>

namespace controls
{

// A picture stored in a record or linked from it.
class TdbImageDataBase : public PictureView, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(QString dbFileName MEMBER FFileName)
    Q_PROPERTY(bool dbImageIsChanged MEMBER FImageIsChanged)
    Q_PROPERTY(bool EnablePreview MEMBER FEnablePreview)
    Q_PROPERTY(TTypeFileDatabase dbType MEMBER FType)
    Q_PROPERTY(QString dbCopyTo MEMBER FCopyTo)
    Q_PROPERTY(QString dbInitialDir MEMBER FInitialDir)
    Q_PROPERTY(bool dbShowButtons MEMBER FShowButtons)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(QString dbOnProgress MEMBER FOnProgress)

public:
    explicit TdbImageDataBase(QWidget *parent = nullptr);

    QString FTable;
    QString FField;
    QString FFileName;
    bool FImageIsChanged = false;
    bool FEnablePreview = true;
    TTypeFileDatabase FType = TTypeFileDatabase::tflStore;
    QString FCopyTo;
    QString FInitialDir;
    bool FShowButtons = true;
    bool isEmpty = true;
    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
    QString FOnProgress;

    void setPicture(const QImage &picture) override;
    // Shows the picture encoded in `data` and keeps those bytes as they are, so that saving
    // writes exactly what was read. False when the bytes are no picture.
    bool loadPictureData(const QByteArray &data, const QString &fileName);
    // The encoded picture as saving writes it; pictures set otherwise are written as PNG.
    QByteArray pictureData() const;
    // Empties the control: no picture, no file name, unchanged.
    void clearPicture();

    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FField; }
    bool isEmptyValue() const override { return FFileName.isEmpty(); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void saved(bool formCloses) override;
    void resetForNewRecord(const RecordContext &) override { clearPicture(); }
    void clearBeforeLoad() override { clearPicture(); }
    void loadRecord(const RecordContext &context, LoadRequest &request) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray m_data;
    QString m_copiedPath;
};

} // namespace controls
