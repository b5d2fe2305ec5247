#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QAction>
#include <QLineEdit>
#include <QString>

namespace controls
{

// A file stored in a record or linked from it: an edit with a button at each end.
class TdbFileToDatabase : public QLineEdit, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbFileName MEMBER FFileName)
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(int dbID MEMBER FID)
    Q_PROPERTY(bool dbFileIsChanged MEMBER FFileIsChanged)
    Q_PROPERTY(TTypeFileDatabase dbType MEMBER FType)
    Q_PROPERTY(QString dbCopyTo MEMBER FCopyTo)
    Q_PROPERTY(QString dbInitialDir MEMBER FInitialDir)
    Q_PROPERTY(QString dbOnChange MEMBER FOnChange)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnLeftButtonClick MEMBER FOnLeftButtonClick)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(QString dbOnRightButtonClick MEMBER FOnRightButtonClick)

public:
    explicit TdbFileToDatabase(QWidget *parent = nullptr);

    QString FFileName;
    QString FTable;
    QString FField;
    int FID = -1;
    bool FFileIsChanged = false;
    TTypeFileDatabase FType = TTypeFileDatabase::tflStore;
    QString FCopyTo;
    QString FInitialDir;
    QString FOnChange;
    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnLeftButtonClick;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
    QString FOnRightButtonClick;

    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FField; }
    bool isEmptyValue() const override { return FFileName.isEmpty(); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &) override { clearFile(); }
    void clearBeforeLoad() override { clearFile(); }
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    // Forgets the file: no name, nothing changed.
    void clearFile();

    QAction *leftButton() const { return m_left; }
    QAction *rightButton() const { return m_right; }

private:
    QString m_copiedPath;
    QAction *m_left;
    QAction *m_right;
};

} // namespace controls
