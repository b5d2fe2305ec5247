#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include "controls/PictureView.h"
#include <QAction>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QToolBar>

namespace controls
{

// A picture stored in a record or linked from it.
class TdbImageDataBase : public PictureView, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(QString dbFileName MEMBER FFileName WRITE setDbFileName)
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
    // Shows the picture encoded in `data` (read by the extension of `fileName`, or by its
    // first bytes when the name has none) and keeps those bytes as they are, so that saving
    // writes exactly what was read. False, with the control left as it was, when the bytes
    // are no picture or one too large to show.
    bool loadPictureData(const QByteArray &data, const QString &fileName);

    // A picture file chosen by the user or a script: loaded by its extension when it exists;
    // the control is then changed and dbFileName is the file's name without its folder.
    void LoadPicture(const QString &fileName);
    // The picture from `data`, or from the file when there is no data; read by the extension
    // of fileName. The control counts as not empty afterwards.
    void LoadPictureFromStream(const QByteArray *data, const QString &fileName);
    // Reads a record's picture: its stored bytes (true), or the file its companion column
    // names (false, as when there is none or the query failed).
    bool LoadFromDatabase(const QString &table, const QString &column, int id);
    // No picture, no file name; the placeholder shows. A change of the record.
    void Clear();
    // A file name given by a script: a change of the record.
    void setDbFileName(const QString &fileName);
    // Kept for scripts; pictures are saved through the tool bar.
    void SavePicture(const QString &) {}

    // The tool bar's three buttons, as the user presses them.
    void openPicture();
    void savePictureAs();
    void deletePicture();
    // The floating tool bar over the picture (made on first use) and its buttons.
    QToolBar *toolBar();
    QAction *toolButtonOpen() { return toolBar() ? m_open : nullptr; }
    QAction *toolButtonSave() { return toolBar() ? m_save : nullptr; }
    QAction *toolButtonDelete() { return toolBar() ? m_delete : nullptr; }
    // The open dialog's filter.
    static const QString PictureFilter;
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
    ~TdbImageDataBase() override;
    void clearBeforeLoad() override { clearPicture(); }
    void loadRecord(const RecordContext &context, LoadRequest &request) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeToolBar();
    // Hides the tool bar unless the mouse is well inside the picture.
    void hideToolBarOutside(const QPoint &globalPosition);
    // Shows the decoded bytes, or keeps what is shown (with a message for a refused picture);
    // `fileName`, when given, becomes dbFileName.
    bool showImage(const QByteArray &data, const char *format, const QString *fileName);

    QByteArray m_data;
    QString m_copiedPath;
    QPointer<QToolBar> m_toolBar;
    QAction *m_open = nullptr;
    QAction *m_save = nullptr;
    QAction *m_delete = nullptr;
};

} // namespace controls
