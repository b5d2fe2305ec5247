#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QAction>
#include <QByteArray>
#include <QLineEdit>
#include <QMenu>
#include <QString>

#include <optional>

namespace controls
{

// A file stored in a record or linked from it: an edit with a button at each end.
class TdbFileToDatabase : public QLineEdit, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbFileName MEMBER FFileName WRITE setDbFileName)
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
    void resetForNewRecord(const RecordContext &) override { forgetFile(); }
    void clearBeforeLoad() override { forgetFile(); }
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    // Forgets the file: no name, nothing changed.
    void forgetFile();
    // The script's Clear: no file, a change that saving writes.
    void clearFile();
    // A file name given by a script: a change that saving writes.
    void setDbFileName(const QString &fileName);
    // Empties the text and the name, forgets the record (dbID -1) and disables the right
    // button.
    void ClearEx();

    // The left button: choose a file, or a folder in the link-folder mode.
    void chooseFile();
    // The menu items, as the user picks them.
    void runFile();
    void saveFile();
    void openFolder();
    void deleteFile();
    // The bytes stored in the record dbID and the name its companion column holds, which
    // becomes dbFileName unless a file was chosen since; none without a record, or when the
    // record does not come back exactly once with bytes.
    std::optional<QByteArray> storedBytes(QString *storedName = nullptr);
    // Sets the menu's captions and items for the mode, as before it opens.
    void prepareMenu();

    QAction *leftButton() const { return m_left; }
    QAction *rightButton() const { return m_right; }
    QMenu *PopupMenu() const { return m_menu; }
    QAction *mniRunFile() const { return m_run; }
    QAction *mniSaveFile() const { return m_save; }
    QAction *mniDeleteFile() const { return m_delete; }

private:
    // dbFileName as a path of this system (a stored relative path lies beside the database).
    QString linkedPath() const;

    QString m_copiedPath;
    QAction *m_left;
    QAction *m_right;
    QMenu *m_menu;
    QAction *m_run;
    QAction *m_save;
    QAction *m_delete;
};

} // namespace controls
