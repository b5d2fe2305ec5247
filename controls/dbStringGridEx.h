#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include "controls/GridModel.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <memory>

class QMenu;
class QAction;

namespace controls
{

class GridInputLine;
class GridFooter;
class GridFrozenView;
class GridFindDialog;
class GridLoadJob;

// A grid of records or query results: a table view over a model that keeps the rows in
// compact column storage.
class TdbStringGridEx : public QTableView, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbGeneralTable MEMBER FGeneralTable)
    Q_PROPERTY(int dbItemID READ itemID WRITE setItemID)
    Q_PROPERTY(QString sqlValue READ sqlValue)
    Q_PROPERTY(QString dbGetFKTable READ dbGetFKTable)
    Q_PROPERTY(QString dbGetFKName READ dbGetFKName)
    Q_PROPERTY(int RowCount READ RowCount)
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
    Q_PROPERTY(bool AllowCreate MEMBER FAllowCreate WRITE setAllowCreate)
    Q_PROPERTY(bool AllowCreateEmpty MEMBER FAllowCreateEmpty)
    Q_PROPERTY(bool AllowEdit MEMBER FAllowEdit WRITE setAllowEdit)
    Q_PROPERTY(bool AllowDelete MEMBER FAllowDelete WRITE setAllowDelete)
    Q_PROPERTY(bool SecondClickEdit MEMBER FSecondClickEdit WRITE setSecondClickEdit)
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
    Q_PROPERTY(int FixedCols READ fixedCols WRITE setFixedCols)

public:
    explicit TdbStringGridEx(QWidget *parent = nullptr);
    // A load still reading rows on its own thread is stopped.
    ~TdbStringGridEx() override;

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
    QMenu *FPopupMenu = nullptr;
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

    // The record id of the selected row, -1 when none or when it is not a number.
    int itemID() const;
    // Selects the first row whose id equals `id`; nothing changes when no row has it.
    void setItemID(int id);
    QString sqlValue() const;
    // The id in the hidden last column of a row, -1 when it is not a number.
    Q_INVOKABLE int dbIndexToID(int row) const;
    // The ids of the selected rows, in row order.
    QList<qint64> selectedIDs() const;
    // The column that saving fills from this grid: "id_" + the general table, or the part
    // after its ".".
    QString saveColumn() const;
    // The main table of the queries (dbGeneralTable, or the table its reference names).
    QString mainTable() const;
    QString dbGetFKTable() const;
    QString dbGetFKName() const;

    QString boundTable() const override { return FGeneralTable; }
    QString boundField() const override
    {
        return FGeneralTable.isEmpty() ? QString() : saveColumn();
    }
    bool isEmptyValue() const override { return itemID() < 0; }
    QString requiredTable() const override
    {
        return FGeneralTable.contains(u'.') ? FGeneralTable.section(u'.', 0, 0) : QString();
    }
    QString requiredField() const override { return FGeneralTable.section(u'.', 1); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &context) override;
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    std::optional<SearchTerm> searchTerm(const RecordContext &context) const override;

    // Builds and runs the standard query and fills the grid. Returns when every row is in.
    Q_INVOKABLE void dbExecute();
    // Runs the grid's own SQL text (dbSQL).
    Q_INVOKABLE void dbSQLExecute();
    // Re-runs whichever query fills the grid: its SQL text when it has one, else the query
    // built from its fields.
    void runQuery();
    int SQLExecuteCount = 0;
    // How often the standard query ran.
    int ExecuteCount = 0;

    // Removes all rows and all columns.
    Q_INVOKABLE void dbClear();
    // Removes all rows and sets the captions of the existing columns from dbListFieldsNames.
    Q_INVOKABLE void dbFillColumnsName();
    Q_INVOKABLE void FreeGraphicCells();
    // Rows and columns as the script sees them; the hidden KEY column is the last one.
    int RowCount() const { return m_model->rowCount(); }
    int rowCount() const { return m_model->rowCount(); }
    int columnCount() const { return m_model->columnCount(); }
    Q_INVOKABLE QString Cells(int column, int row) const { return m_model->cellText(column, row); }
    Q_INVOKABLE void setCells(int column, int row, const QString &text)
    {
        m_model->setCellText(column, row, text);
    }
    int currentRow() const;
    void setCurrentCell(int row, int column);
    // Adds empty rows at the end; returns the index of the first.
    Q_INVOKABLE int AddRow(int count = 1);
    Q_INVOKABLE void ClearRows();
    // Replaces the columns by text columns with these captions, followed by the hidden KEY
    // column.
    void setTextColumns(const QStringList &captions);
    // The id a row carries in the KEY column (when the grid has one).
    void setRowID(int row, qint64 id);
    // Writes the width and the caption of every column that a settings file keeps.
    void addLayoutColumns(int count);
    // A column made while the grid is in use, at position pos (clamped); returns where it
    // went. A load still reading rows stops first: the rows so far stay.
    int insertColumn(int pos, const GridColumn &column);
    void removeColumn(int c);
    // Shows or hides a row in the grid and in its frozen part.
    void setRowShown(int row, bool shown);

    // The first n columns stay in place while the others scroll sideways.
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n);
    // Where column c begins in the viewport, its frozen place for a frozen column.
    int shownColumnX(int c) const;
    // The width the frozen columns cover (0 when none).
    int frozenWidth() const;
    GridFrozenView *frozenView() const { return m_frozen; }
    // The height of the header and the input line above the rows.
    int rowsTop() const { return viewportMargins().top(); }
    // Scrolls a cell into sight, out from under the frozen columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    GridModel *gridModel() const { return m_model; }
    const GridColumn &gridColumn(int c) const { return m_model->columns()[c]; }
    // The KEY column's index, -1 before the first query.
    int keyColumn() const;

    // Operations on the grid itself.
    void copySelectedRow();
    void copyAllRows();
    QString selectedRowText() const;
    QString allRowsText() const;
    // Deletes the selected record after asking.
    void deleteRecord();
    // Clicks the form's buttons that open this grid's selected record.
    void showRecord();
    void openFindDialog();
    // Finds the next cell holding `text` from the last hit on; false when the rest of the grid
    // holds none (the next search starts at the beginning).
    bool findNext(const QString &text, bool matchCase);
    // Inserts the record typed into the input line; false when nothing was inserted.
    bool insertFromInputLine();
    GridInputLine *inputLine() const { return m_input; }
    // A cell edit, written to the database; false when refused or when it failed.
    bool commitCellEdit(int row, int column, const QVariant &value);
    // The load of rows is stopped by the user (Esc); the rows so far stay.
    void cancelLoad() { m_cancelLoad = true; }
    bool isLoading() const { return m_loading; }
    // How long a load keeps the event loop still: a load over by then ran with nothing in
    // between; a longer one lets the window paint and scroll.
    int LoadQuietMsecs = 30;

    void setAllowCreate(bool allow);
    void setAllowDelete(bool allow);
    void setAllowEdit(bool allow);
    void setSecondClickEdit(bool on);

    quint32 Options = 0;           // bits in the order of the grid option names
    quint32 AppearanceOptions = 0; // bits in the order of the appearance option names
    int GridLinesStyle = 2;
    QString Caption;
    int FooterSize = 18;
    int HeaderSize = 18;
    int InputSize = 16;

signals:
    // The selection or the rows changed after a query; the script's dbOnChange follows it.
    void changed();
    // Rows arrive: how many so far.
    void loadProgress(int rows);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class GridLoader;
    void finishQuery(const QList<int> &oldWidths, int oldSortColumn, Qt::SortOrder oldSortOrder,
                     bool standard);
    void layoutMargins();
    bool rowIsSelected() const;

    GridModel *m_model;
    GridInputLine *m_input = nullptr;
    GridFooter *m_footer = nullptr;
    GridFrozenView *m_frozen = nullptr;
    int m_fixedCols = 0;
    QPointer<GridFindDialog> m_find;
    QAction *m_deleteAction = nullptr;
    QAction *m_showAction = nullptr;
    bool m_cancelLoad = false;
    bool m_loading = false;
    // The load under way; each query counts up, so that a load overtaken by a newer one
    // knows to leave the grid alone.
    std::shared_ptr<GridLoadJob> m_job;
    quint64 m_loadGeneration = 0;
    bool m_placing = false;
};

} // namespace controls
