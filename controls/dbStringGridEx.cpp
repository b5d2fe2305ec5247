/*
 * Runs a records grid: a QTableView over a GridModel whose rows are records, with a hidden column
 * named KEY that holds each row's record id. Selection is turned into ids through that column, and
 * those ids feed saving, searching and the selected-ids list. The grid sorts the model itself from
 * header clicks. An optional input line above the rows and a footer below them sit in viewport
 * margins that updateGeometries keeps in step with the header. A popup menu with widget-level
 * shortcuts shows, deletes, copies and finds records. The builder reads the project element, turns
 * option names into bits, applies them and routes events.
 */
#include "controls/dbStringGridEx.h"

#include "controls/Builders.h"
#include "controls/GridParts.h"
#include "controls/dbButton.h"
#include "project/AForm.h"
#include "project/Parsers.h"
#include "records/GridQuery.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace controls
{

namespace
{

// Each option's bit is its position in names; for example, a name at index 3 sets bit 8.
quint32 optionBits(const QStringList &names, std::initializer_list<const char *> members)
{
    quint32 bits = 0;
    for (const char *m : members)
        bits |= 1u << names.indexOf(QLatin1String(m));
    return bits;
}

} // namespace

TdbStringGridEx::TdbStringGridEx(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // Sorting is the grid's own (header clicks, kept user sort); turning the view's off also
    // hides the sort indicator, which the appearance options show again. No column is sorted
    // before the first sort.
    setSortingEnabled(false);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // A click on the column already sorted ascending sorts it descending; a click on any other
    // column sorts ascending. Clicks are ignored while loading.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < 0 || section >= columnCount() || m_loading)
            return;
        const Qt::SortOrder order =
            m_model->sortedColumn() == section && m_model->sortOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        sortByColumn(section, order);
        horizontalHeader()->setSortIndicator(section, order);
    });
    // The model sends cell edits back here, so the grid decides whether a value is accepted.
    m_model->commitEdit = [this](int row, int c, const QVariant &value) {
        return commitCellEdit(row, c, value);
    };
    // These defaults match the Options string the builder uses when the element gives none.
    Options = optionBits(project::GridOptionNames(), {"goDisableColumnMoving", "goGrid", "goHeader",
                                                      "goSecondClickEdit", "goSelectFullRow"});
    AppearanceOptions = optionBits(project::AppearanceOptionNames(), {"aoAlphaBlendedSelection"});

    m_footer = new GridFooter(this);
    m_footer->hide();
    // Rows arriving change the footers' values only: the layout changes when they come or go.
    connect(m_model, &GridModel::footersChanged, this, [this] {
        const bool show = m_model->hasFooters();
        if (m_footer->isVisibleTo(this) != show) {
            m_footer->setVisible(show);
            layoutMargins();
        }
        m_footer->update();
    });
    // The footer cells and input line follow the column positions, so they are redrawn and
    // replaced on a column resize or a horizontal scroll.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        m_footer->update();
        if (m_input)
            m_input->place();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_footer->update();
        if (m_input)
            m_input->place();
    });

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName(QStringLiteral("dbPopupMenu"));
    m_showAction =
        FPopupMenu->addAction(QStringLiteral("Show record"), this, &TdbStringGridEx::showRecord);
    m_showAction->setObjectName(QStringLiteral("mniShowRecord"));
    FPopupMenu->setDefaultAction(m_showAction);
    m_deleteAction = FPopupMenu->addAction(QStringLiteral("Delete record"), this,
                                           &TdbStringGridEx::deleteRecord);
    m_deleteAction->setObjectName(QStringLiteral("mniDeleteRecord"));
    // WidgetShortcut limits Delete to when the grid itself has focus.
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_deleteAction->setShortcutContext(Qt::WidgetShortcut);
    FPopupMenu->addSeparator()->setObjectName(QStringLiteral("mniSep22"));
    QAction *copy =
        FPopupMenu->addAction(QStringLiteral("Copy"), this, &TdbStringGridEx::copySelectedRow);
    copy->setObjectName(QStringLiteral("mniCopy"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setShortcutContext(Qt::WidgetShortcut);
    QAction *copyAll =
        FPopupMenu->addAction(QStringLiteral("Copy all"), this, &TdbStringGridEx::copyAllRows);
    copyAll->setObjectName(QStringLiteral("mniCopyAll"));
    copyAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copyAll->setShortcutContext(Qt::WidgetShortcut);
    FPopupMenu->addSeparator()->setObjectName(QStringLiteral("mniSep23"));
    QAction *find =
        FPopupMenu->addAction(QStringLiteral("Find"), this, &TdbStringGridEx::openFindDialog);
    find->setObjectName(QStringLiteral("mniFind"));
    // The shortcuts work on the grid itself, also while its menu is closed.
    addActions({m_deleteAction, copy, copyAll});
    // Hides and disables delete until the builder allows it.
    setAllowDelete(false);
}

QString TdbStringGridEx::mainTable() const
{
    return records::GridMainTable(FGeneralTable);
}

QString TdbStringGridEx::dbGetFKTable() const
{
    // For "T.f" the table is "T"; without a dot, the result is empty.
    const qsizetype dot = FGeneralTable.indexOf(u'.');
    return dot < 0 ? QString() : FGeneralTable.left(dot);
}

QString TdbStringGridEx::dbGetFKName() const
{
    // For "T.f" the name is "f"; without a dot, the result is empty.
    const qsizetype dot = FGeneralTable.indexOf(u'.');
    return dot < 0 ? QString() : FGeneralTable.mid(dot + 1);
}

int TdbStringGridEx::keyColumn() const
{
    const QList<GridColumn> &columns = m_model->columns();
    // Searches from the end, so the last column named KEY wins; -1 when there is none.
    for (int c = int(columns.size()) - 1; c >= 0; --c)
        if (columns[c].FFieldName == u"KEY")
            return c;
    return -1;
}

int TdbStringGridEx::dbIndexToID(int row) const
{
    const int key = keyColumn();
    // -1 covers a missing key column, a row out of range and key text that is not an integer, such
    // as an empty cell.
    if (key < 0 || row < 0 || row >= rowCount())
        return -1;
    bool ok = false;
    const int id = m_model->displayText(row, key).toInt(&ok);
    return ok ? id : -1;
}

int TdbStringGridEx::currentRow() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return -1;
    // A row that is current but not selected (after the user cleared the selection) is none.
    if (selectionModel() && !selectionModel()->isRowSelected(current.row(), QModelIndex()) &&
        selectionBehavior() == QAbstractItemView::SelectRows)
        return -1;
    return current.row();
}

bool TdbStringGridEx::rowIsSelected() const
{
    return currentRow() >= 0;
}

void TdbStringGridEx::setCurrentCell(int row, int column)
{
    // A row out of range clears both the selection and the current cell.
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    // The column is clamped: 10 with three columns gives 2, and with no columns gives 0.
    const QModelIndex index = m_model->index(row, qBound(0, column, qMax(0, columnCount() - 1)));
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                        (selectionBehavior() == SelectRows
                                             ? QItemSelectionModel::Rows
                                             : QItemSelectionModel::NoUpdate));
    scrollTo(index);
}

int TdbStringGridEx::itemID() const
{
    return dbIndexToID(currentRow());
}

void TdbStringGridEx::setItemID(int id)
{
    // Selects the first row holding the id; when no row matches, the selection stays as it was.
    for (int row = 0; row < rowCount(); ++row) {
        if (dbIndexToID(row) == id) {
            setCurrentCell(row, 0);
            return;
        }
    }
}

QList<qint64> TdbStringGridEx::selectedIDs() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    // With nothing selected, the current row is used. Rows are sorted ascending, and rows without
    // a valid id are left out.
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (int row : rows) {
        const int id = dbIndexToID(row);
        if (id != -1)
            ids << id;
    }
    return ids;
}

QString TdbStringGridEx::sqlValue() const
{
    const int id = itemID();
    // NULL when no row is current or its key is not a valid id.
    return id < 0 ? QStringLiteral("NULL") : QString::number(id);
}

void TdbStringGridEx::runQuery()
{
    // A grid with its own SQL text runs that query; otherwise the query is built from its
    // settings.
    if (FSQL.isEmpty())
        dbExecute();
    else
        dbSQLExecute();
}

void TdbStringGridEx::dbClear()
{
    m_model->setColumns({});
    // The input line is rebuilt so its fields match the now empty column list.
    if (m_input)
        m_input->rebuild();
}

void TdbStringGridEx::dbFillColumnsName()
{
    m_model->clearRows();
    const QStringList captions = FListFieldsNames.split(u',');
    // Only the first min(columns, captions) columns get captions. The two-character sequences
    // backslash r backslash n in a caption become a line break.
    for (int c = 0; c < columnCount() && c < captions.size(); ++c)
        m_model->setHeaderData(c, Qt::Horizontal,
                               QString(captions[c]).replace(QLatin1String("\\r\\n"), "\n"),
                               Qt::EditRole);
}

void TdbStringGridEx::FreeGraphicCells()
{
    m_model->freePictures();
}

int TdbStringGridEx::AddRow(int count)
{
    const int first = rowCount();
    // A count of zero or less adds nothing and returns the current row count. The model announces
    // all new rows together after the loop.
    for (int i = 0; i < count; ++i)
        m_model->appendStoredRow();
    m_model->announceRows();
    return first;
}

void TdbStringGridEx::ClearRows()
{
    m_model->clearRows();
}

void TdbStringGridEx::setTextColumns(const QStringList &captions)
{
    QList<GridColumn> columns;
    for (const QString &caption : captions) {
        GridColumn column;
        column.caption = QString(caption).replace(QLatin1String("\\r\\n"), "\n");
        columns << column;
    }
    // The hidden KEY column goes last, where keyColumn finds it.
    GridColumn key;
    key.FFieldName = QStringLiteral("KEY");
    key.hidden = true;
    columns << key;
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        setColumnHidden(c, columns[c].hidden);
    if (m_input)
        m_input->rebuild();
}

void TdbStringGridEx::addLayoutColumns(int count)
{
    QList<GridColumn> columns = m_model->columns();
    for (int i = 0; i < count; ++i)
        columns << GridColumn();
    m_model->setColumns(columns);
}

void TdbStringGridEx::setRowID(int row, qint64 id)
{
    const int key = keyColumn();
    // The model takes the column first and the row second.
    if (key >= 0)
        m_model->setCellText(key, row, QString::number(id));
}

void TdbStringGridEx::setAllowCreate(bool allow)
{
    FAllowCreate = allow;
    // The input line is created once, on the first allow, and after that only shown or hidden.
    if (allow && !m_input) {
        m_input = new GridInputLine(this);
        m_input->rebuild();
    }
    if (m_input)
        m_input->setVisible(allow);
    layoutMargins();
}

void TdbStringGridEx::setAllowDelete(bool allow)
{
    FAllowDelete = allow;
    m_deleteAction->setVisible(allow);
    // Hiding and disabling the action also turns off its Delete shortcut.
    m_deleteAction->setEnabled(allow);
}

void TdbStringGridEx::setAllowEdit(bool allow)
{
    FAllowEdit = allow;
    // Reapplies the edit triggers, which depend on both flags.
    setSecondClickEdit(FSecondClickEdit);
}

void TdbStringGridEx::setSecondClickEdit(bool on)
{
    FSecondClickEdit = on;
    EditTriggers triggers = NoEditTriggers;
    if (FAllowEdit) {
        // Without FAllowEdit no edit can start. With it, typing or the edit key starts an edit,
        // and a click on the selected cell does too when second-click editing is on.
        triggers = EditKeyPressed | AnyKeyPressed;
        if (on)
            triggers |= SelectedClicked;
    }
    setEditTriggers(triggers);
}

void TdbStringGridEx::layoutMargins()
{
    updateGeometries();
}

void TdbStringGridEx::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_footer || m_placing)
        return;
    // The guard stops re-entry when setting margins or geometry leads back here.
    const QScopedValueRollback<bool> placing(m_placing, true);
    // The input line is InputSize plus 4 pixels high: the default 16 gives 20.
    const int inputHeight = m_input && m_input->isVisibleTo(this) ? qMax(1, InputSize + 4) : 0;
    const int footerHeight = m_footer->isVisibleTo(this) ? qMax(1, FooterSize) : 0;
    const QMargins margins = viewportMargins();
    const int headerHeight =
        horizontalHeader()->isVisibleTo(this) ? horizontalHeader()->height() : 0;
    const int wantedTop = headerHeight + inputHeight;
    if (margins.top() != wantedTop || margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), wantedTop, margins.right(), footerHeight);
    const QRect vg = viewport()->geometry();
    if (headerHeight)
        horizontalHeader()->setGeometry(vg.left(), vg.top() - wantedTop, vg.width(), headerHeight);
    if (inputHeight) {
        m_input->setGeometry(vg.left(), vg.top() - inputHeight, vg.width(), inputHeight);
        m_input->place();
    }
    if (footerHeight)
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footerHeight);
    if (m_frozen)
        m_frozen->place();
}

void TdbStringGridEx::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateGeometries();
}

void TdbStringGridEx::contextMenuEvent(QContextMenuEvent *event)
{
    FPopupMenu->popup(event->globalPos());
}

void TdbStringGridEx::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels a running load instead of reaching the view.
    if (event->key() == Qt::Key_Escape && m_loading) {
        cancelLoad();
        return;
    }
    if (event->matches(QKeySequence::Find) ||
        (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier)) {
        openFindDialog();
        return;
    }
    // Enter shows the record unless a cell editor is open, where it ends the edit instead.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != EditingState) {
        showRecord();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TdbStringGridEx::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused or failed value stays in its editor, to be mended or dropped with Escape.
    auto *delegate = qobject_cast<GridDelegate *>(itemDelegate());
    // Escape, sent as RevertModelCache, always closes the editor. After a close, the focus goes
    // back to the grid.
    if (delegate && delegate->takeRefused(editor) &&
        hint != QAbstractItemDelegate::RevertModelCache) {
        editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
    setFocus();
}

void TdbStringGridEx::mousePressEvent(QMouseEvent *event)
{
    // A Ctrl click copies the clicked cell's text; normal click handling still follows.
    if (event->modifiers() & Qt::ControlModifier) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            if (platform::Runtime *rt = RuntimeOf(this))
                rt->ui().setClipboardText(m_model->displayText(index.row(), index.column()));
        }
    }
    QTableView::mousePressEvent(event);
}

void TdbStringGridEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Runs after the default handling, so a double click that opened an editor does not show the
    // record.
    if (state() != EditingState && indexAt(event->position().toPoint()).isValid())
        showRecord();
}

void TdbStringGridEx::showRecord()
{
    if (!m_showAction->isEnabled())
        return;
    QWidget *form = window();
    // Uses the outermost TAForm ancestor, or the window when there is none.
    for (auto *w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<project::TAForm *>(w))
            form = w;
    // Clicks every show-record button whose result control names this grid, compared without case.
    for (TdbButton *button : platform::LiveChildren<TdbButton>(*form))
        if (button->FActionType == TActionDbType::adbShowRecord &&
            button->FResultControl.compare(objectName(), Qt::CaseInsensitive) == 0)
            button->click();
}

QString TdbStringGridEx::saveColumn() const
{
    const qsizetype dot = FGeneralTable.indexOf(u'.');
    // "T.f" gives "f"; "orders" without a dot gives "id_orders".
    return dot >= 0 ? FGeneralTable.mid(dot + 1) : QStringLiteral("id_") + FGeneralTable;
}

void TdbStringGridEx::addSaveColumns(const RecordContext &, SaveRequest &request)
{
    if (FGeneralTable.isEmpty())
        return;
    request.columns.append({saveColumn(), sqlValue(), !request.insert});
}

void TdbStringGridEx::resetForNewRecord(const RecordContext &)
{
    if (!FListFieldsNames.isEmpty()) {
        const QStringList captions = FListFieldsNames.split(u',');
        // Columns are added first so that every caption finds a column, and then the rows are
        // cleared and the captions set.
        if (columnCount() < captions.size())
            addLayoutColumns(int(captions.size()) - columnCount());
        dbFillColumnsName();
    }
    if (FAutoExecute)
        runQuery();
}

void TdbStringGridEx::loadRecord(const RecordContext &, LoadRequest &request)
{
    // Needs both the list fields and the general table, or the grid is left as it is.
    if (FListFields.isEmpty() || FGeneralTable.isEmpty())
        return;
    if (!FAutoExecute) {
        // The grid lists the records that belong to the loaded one.
        FParentTable = request.parentTable;
        FParentTableId = request.parentTableId;
        FListControls.clear();
    }
    // The list is queried again, and then the row whose id equals the record's link column is
    // selected.
    dbExecute();
    const platform::ResultSet &row = request.row;
    const QString link = saveColumn();
    for (int col = 0; col < row.columnCount(); ++col)
        if (row.columnName(col) == link && !row.isNull(col))
            setItemID(int(row.integer(col)));
}

std::optional<SearchTerm> TdbStringGridEx::searchTerm(const RecordContext &) const
{
    SearchTerm term;
    term.kind = records::SearchKind::Grid;
    term.generalTable = FGeneralTable;
    term.ids = selectedIDs();
    // Has a value only when a general table is set and at least one id was found.
    term.hasValue = !FGeneralTable.isEmpty() && !term.ids.isEmpty();
    return term;
}

Created BuildTdbStringGridEx(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *g = new TdbStringGridEx(parent);
    MarkControl(g);
    ApplyPlacement(g, e);
    const int rowHeight = Int(e, "DefaultRowHeight", 18);
    g->verticalHeader()->setDefaultSectionSize(qMax(1, rowHeight));
    g->FGeneralTable = Text(e, "dbGeneralTable");
    g->FListFields = Text(e, "dbListFields");
    g->FListFieldsNames = Text(e, "dbListFieldsNames");
    g->FListFooters = Text(e, "dbListFooters");
    g->FFilter = Text(e, "dbFilter");
    g->FAutoExecute = Bool(e, "dbAutoExecute", false);
    g->FCustomOrderBy = Text(e, "dbCustomOrderBy");
    g->FSortField = Text(e, "dbSortField");
    g->FSortAsc = ExactTrue(e, "dbSortAsc");
    g->FIncrementalSearch = Text(e, "dbIncremSearch");
    QString appearance = Text(e, "AppearanceOptions");
    if (appearance.isEmpty())
        appearance = QStringLiteral("[aoAlphaBlendedSelection]");
    g->AppearanceOptions = project::StrToSetValue(project::AppearanceOptionNames(), appearance);
    g->setProperty("AutoScroll", Bool(e, "AutoScroll", false));
    g->Caption = Text(e, "Caption");
    g->setProperty("EnableVisualStyles", Bool(e, "EnableVisualStyles", true));
    g->setProperty("FixedCols", Int(e, "FixedCols", 0));
    g->FooterSize = Int(e, "FooterSize", 18);
    g->setProperty("GridLinesColor", Int(e, "GridLinesColor", -16777201));
    g->GridLinesStyle = int(project::StrToGridLinesStyle(Text(e, "GridLinesStyle")));
    g->setProperty("GridStyle", int(project::StrToGridStyle(Text(e, "GridStyle"))));
    g->HeaderSize = Int(e, "HeaderSize", 18);
    // The header is at least 1 pixel high, even when HeaderSize is 0 or less.
    g->horizontalHeader()->setFixedHeight(qMax(1, g->HeaderSize));
    g->setProperty("HeaderStyle", int(project::StrToHeaderStyle(Text(e, "HeaderStyle"))));
    g->setProperty("HideScrollBar", Bool(e, "HideScrollBar", true));
    g->setProperty("HighlightedTextColor", Int(e, "HighlightedTextColor", -16777208));
    g->setProperty("HomeEndBehaviour",
                   int(project::StrToHomeEndBehaviour(Text(e, "HomeEndBehaviour"))));
    g->setProperty("InactiveSelectionColor", Int(e, "InactiveSelectionColor", -16777201));
    g->InputSize = Int(e, "InputSize", 16);
    g->FKeepUserSort = Bool(e, "KeepUserSort", false);
    g->setProperty("MouseWheelEnabled", Bool(e, "MouseWheelEnabled", true));
    QString options = Text(e, "Options");
    if (options.isEmpty())
        options = QStringLiteral(
            "[goGrid,goHeader,goSelectFullRow,goDisableColumnMoving,goSecondClickEdit]");
    g->Options = project::StrToSetValue(project::GridOptionNames(), options);
    g->setProperty("ReadOnly", Bool(e, "ReadOnly", false));
    g->setProperty("SelectionColor", Int(e, "SelectionColor", -16777203));
    g->setProperty("SelectionMoveDirection",
                   int(project::StrToSelectionMoveDirection(Text(e, "SelectionMoveDirection"))));
    g->setProperty("SortedStyle", int(project::StrToSortedStyle(Text(e, "SortedStyle"))));
    g->setProperty("TabLeaveControl", Bool(e, "TabLeaveControl", true));
    g->setProperty("WantReturns", Bool(e, "WantReturns", false));
    g->setProperty("WantTabs", Bool(e, "WantTabs", false));
    g->FAllowCreate = Bool(e, "AllowCreate", false);
    g->FAllowCreateEmpty = Bool(e, "AllowCreateEmpty", false);
    g->FAllowEdit = Bool(e, "AllowEdit", false);
    g->FAllowDelete = Bool(e, "AllowDelete", false);
    g->FSecondClickEdit = Bool(e, "SecondClickEdit", true);
    ApplyEventNames(g, e);

    // What the options mean for this grid's look.
    const QStringList &names = project::GridOptionNames();
    const auto has = [&](const char *o) {
        // Tests the option's bit by its position in the names list.
        return (g->Options >> names.indexOf(QLatin1String(o))) & 1u;
    };
    g->setShowGrid(has("goGrid"));
    const qsizetype sortedColumnBit =
        project::AppearanceOptionNames().indexOf(QLatin1String("aoIndicateSortedColumn"));
    g->horizontalHeader()->setSortIndicatorShown((g->AppearanceOptions >> sortedColumnBit) & 1u);
    g->horizontalHeader()->setVisible(has("goHeader"));
    g->horizontalHeader()->setSectionsMovable(!has("goDisableColumnMoving"));
    g->setSelectionMode(has("goMultiSelect") ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(has("goSelectFullRow") ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
    // Captions of the columns the grid will show.
    if (!g->FListFieldsNames.isEmpty())
        g->setTextColumns(g->FListFieldsNames.split(u',', Qt::SkipEmptyParts));
    // The setters run after the fields are read, so the input line, delete action and edit
    // triggers match them.
    g->setAllowCreate(g->FAllowCreate);
    g->setAllowDelete(g->FAllowDelete);
    g->setAllowEdit(g->FAllowEdit);
    g->setSecondClickEdit(g->FSecondClickEdit);

    RouteSignal(g, &QAbstractItemView::clicked, ctx.router, "OnGridCellClick");
    RouteSignal(g, &QAbstractItemView::doubleClicked, ctx.router, "OnGridCellDoubleClick");
    RouteSignal(g, &TdbStringGridEx::changed, ctx.router, "DoOnGridChange");
    RouteSignal(g, &TdbStringGridEx::loadProgress, ctx.router, "OnGridLoadProgress");
    QHeaderView *header = g->horizontalHeader();
    RouteSignalValues(header, &QHeaderView::sectionClicked, g, ctx.router, "OnGridHeaderClick");
    RouteSignalValues(header, &QHeaderView::sectionDoubleClicked, g, ctx.router,
                      "OnGridHeaderDoubleClick");
    RouteSignalValues(header, &QHeaderView::sectionResized, g, ctx.router, "OnGridColumnResize");
    // A sort shows its indicator first and reorders the rows after.
    RouteSignalValues(header, &QHeaderView::sortIndicatorChanged, g, ctx.router,
                      "OnGridSortColumn");
    if (EventRouter *router = ctx.router)
        QObject::connect(g->gridModel(), &QAbstractItemModel::layoutChanged, router->lifetime(),
                         [g, router](const QList<QPersistentModelIndex> &,
                                     QAbstractItemModel::LayoutChangeHint hint) {
                             // Only a vertical sort raises the after-sort event, which carries the
                             // sorted column.
                             if (hint != QAbstractItemModel::VerticalSortHint)
                                 return;
                             ValueEvent column({g->gridModel()->sortedColumn()});
                             router->routeEvent("OnGridAfterSort", g, &column);
                         });
    // The footer is found as a child because the grid keeps it private.
    if (auto *footer = g->findChild<GridFooter *>())
        WireEvents(footer, g, ctx.router, {{WidgetEvent::Click, "OnGridFooterClick"}});
    WireEvents(g->viewport(), g, ctx.router,
               {{WidgetEvent::Click, "OnStringGridOnClick"},
                {WidgetEvent::DoubleClick, "OnDefaultDblClick"},
                {WidgetEvent::MouseDown, "OnDefaultMouseDown"},
                {WidgetEvent::MouseMove, "OnDefaultMouseMove"},
                {WidgetEvent::MouseUp, "OnDefaultMouseUp"}});
    WireEvents(g, g, ctx.router, {{WidgetEvent::Resize, "OnDefaultResize"}});
    WireEnterExitKeysMouse(g, g, ctx.router, true, false);
    ApplyShared(g, e, GroupFont | GroupTabOrder | GroupColorWindow);
    return {g, true};
}

} // namespace controls
