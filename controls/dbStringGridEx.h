#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QString>
#include <QTableWidget>

namespace controls
{

// A grid of records or query results.
class TdbStringGridEx : public QTableWidget, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbGeneralTable MEMBER FGeneralTable)
    Q_PROPERTY(int dbItemID READ itemID WRITE setItemID)
    Q_PROPERTY(QString sqlValue READ sqlValue)
    Q_PROPERTY(QString dbParentTable MEMBER FParentTable)
    Q_PROPERTY(int dbParentTableId MEMBER FParentTableId)
    Q_PROPERTY(QString dbListFields MEMBER FListFields)
    Q_PROPERTY(QString dbListFieldsNames MEMBER FListFieldsNames)
    Q_PROPERTY(QString dbListFooters MEMBER FListFooters)
    Q_PROPERTY(bool dbAutoExecute MEMBER FAutoExecute)
    Q_PROPERTY(QString dbListControls MEMBER FListControls)
    Q_PROPERTY(QString dbSortField MEMBER FSortField)
    Q_PROPERTY(bool dbSortAsc MEMBER FSortAsc)
    Q_PROPERTY(QString dbSQL MEMBER FSQL)
    Q_PROPERTY(QString dbGetSqlStatement MEMBER FGetSqlStatement)
    Q_PROPERTY(bool dbIfUsed MEMBER FIsUsed)
    Q_PROPERTY(QString dbFilter MEMBER FFilter)
    Q_PROPERTY(QString dbIncremSearch MEMBER FIncrementalSearch)
    Q_PROPERTY(bool KeepUserSort MEMBER FKeepUserSort)
    Q_PROPERTY(bool AllowCreate MEMBER FAllowCreate)
    Q_PROPERTY(bool AllowCreateEmpty MEMBER FAllowCreateEmpty)
    Q_PROPERTY(bool AllowEdit MEMBER FAllowEdit)
    Q_PROPERTY(bool AllowDelete MEMBER FAllowDelete)
    Q_PROPERTY(bool SecondClickEdit MEMBER FSecondClickEdit)
    Q_PROPERTY(QString dbCustomOrderBy MEMBER FCustomOrderBy)
    Q_PROPERTY(int dbLimit MEMBER FLimit)
    Q_PROPERTY(QString dbOnAfterSort MEMBER FOnAfterSort)
    Q_PROPERTY(QString dbOnCellClick MEMBER FOnCellClick)
    Q_PROPERTY(QString dbOnCellDoubleClick MEMBER FOnCellDoubleClick)
    Q_PROPERTY(QString dbOnChange MEMBER FOnChange)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnColumnResize MEMBER FOnColumnResize)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnFooterClick MEMBER FOnFooterClick)
    Q_PROPERTY(QString dbOnHeaderClick MEMBER FOnHeaderClick)
    Q_PROPERTY(QString dbOnHeaderDoubleClick MEMBER FOnHeaderDoubleClick)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnLoadProgress MEMBER FOnLoadProgress)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)
    Q_PROPERTY(QString dbOnResize MEMBER FOnResize)
    Q_PROPERTY(QString dbOnSortColumn MEMBER FOnSortColumn)

public:
    explicit TdbStringGridEx(QWidget *parent = nullptr);

    QString FGeneralTable;
    QString FParentTable;
    int FParentTableId = -1;
    QString FListFields;
    QString FListFieldsNames;
    QString FListFooters;
    bool FAutoExecute = false;
    QString FListControls;
    QString FSortField;
    bool FSortAsc = true;
    QString FSQL;
    QString FGetSqlStatement;
    bool FIsUsed = false;
    int FFindCol = -1;
    int FFindRow = -1;
    int FOldSelRow = -1;
    QString FFilter;
    QString FIncrementalSearch;
    bool FKeepUserSort = false;
    bool FAllowCreate = false;
    bool FAllowCreateEmpty = false;
    bool FAllowEdit = false;
    bool FAllowDelete = false;
    bool FSecondClickEdit = true;
    QString FCustomOrderBy;
    int FLimit = 0;
    QString FOnAfterSort;
    QString FOnCellClick;
    QString FOnCellDoubleClick;
    QString FOnChange;
    QString FOnClick;
    QString FOnColumnResize;
    QString FOnDoubleClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnFooterClick;
    QString FOnHeaderClick;
    QString FOnHeaderDoubleClick;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnLoadProgress;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;
    QString FOnResize;
    QString FOnSortColumn;

    // The record id of the selected row, -1 when none; rows keep their id with their first
    // cell.
    int itemID() const;
    void setItemID(int id);
    QString sqlValue() const;
    // The column that saving fills from this grid: "id_" + the general table, or the part
    // after its ".".
    QString saveColumn() const;

    QString boundTable() const override { return FGeneralTable; }
    QString boundField() const override { return FGeneralTable.isEmpty() ? QString() : saveColumn(); }
    bool isEmptyValue() const override { return itemID() < 0; }
    QString requiredTable() const override
    {
        return FGeneralTable.contains(u'.') ? FGeneralTable.section(u'.', 0, 0) : QString();
    }
    QString requiredField() const override { return FGeneralTable.section(u'.', 1); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &context) override;
    void loadRecord(const RecordContext &context, LoadRequest &request) override;

    // Builds and runs the standard query and fills the grid.
    void dbExecute();
    // Runs the grid's own SQL text (dbSQL).
    void dbSQLExecute();
    // Re-runs whichever query fills the grid: its SQL text when it has one, else the query
    // built from its fields.
    void runQuery();
    int SQLExecuteCount = 0;
    // How often the standard query ran.
    int ExecuteCount = 0;

    quint32 Options = 0;           // bits in the order of the grid option names
    quint32 AppearanceOptions = 0; // bits in the order of the appearance option names
    int GridLinesStyle = 2;
    QString Caption;
    int FooterSize = 18;
    int HeaderSize = 18;
    int InputSize = 16;
};

} // namespace controls
