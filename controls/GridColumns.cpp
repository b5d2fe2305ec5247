// Columns made and dropped while the grid is in use, and the frozen columns on its left.
#include "controls/dbStringGridEx.h"

#include "controls/GridParts.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace controls
{

int TdbStringGridEx::insertColumn(int pos, const GridColumn &column)
{
    // Rows still being read were read for the columns before; they would land under the
    // wrong ones.
    if (m_loading)
        cancelLoad();
    const int at = m_model->insertColumn(pos, column);
    setColumnHidden(at, column.hidden);
    if (m_input)
        m_input->rebuild();
    if (m_frozen)
        m_frozen->sync();
    return at;
}

void TdbStringGridEx::removeColumn(int c)
{
    if (m_loading)
        cancelLoad();
    m_model->removeColumn(c);
    if (m_input)
        m_input->rebuild();
    if (m_frozen)
        m_frozen->sync();
}

void TdbStringGridEx::setRowShown(int row, bool shown)
{
    setRowHidden(row, !shown);
    if (m_frozen)
        m_frozen->setRowHidden(row, !shown);
}

void TdbStringGridEx::setFixedCols(int n)
{
    m_fixedCols = std::max(0, n);
    if (m_fixedCols == 0) {
        delete m_frozen;
        m_frozen = nullptr;
        setHorizontalScrollMode(ScrollPerItem);
    } else {
        // Columns pass under the frozen part pixel by pixel.
        setHorizontalScrollMode(ScrollPerPixel);
        if (!m_frozen)
            m_frozen = new GridFrozenView(this);
        m_frozen->sync();
    }
    if (m_input)
        m_input->place();
    m_footer->update();
}

int TdbStringGridEx::frozenWidth() const
{
    if (!m_frozen)
        return 0;
    int width = 0;
    for (int c = 0; c < m_fixedCols && c < columnCount(); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

int TdbStringGridEx::shownColumnX(int c) const
{
    if (m_frozen && c < m_fixedCols)
        return horizontalHeader()->sectionPosition(c);
    return columnViewportPosition(c);
}

void TdbStringGridEx::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozen || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // A frozen cell is always in sight sideways; another one must come out from under the
    // frozen part.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < m_fixedCols) {
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    const int hidden = frozenWidth() - columnViewportPosition(index.column());
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

GridFrozenView::GridFrozenView(TdbStringGridEx *grid) : QTableView(grid), m_grid(grid)
{
    setModel(grid->model());
    setSelectionModel(grid->selectionModel());
    setItemDelegate(grid->itemDelegate());
    setFocusPolicy(Qt::NoFocus);
    // The grid's own menu, keys and shortcuts serve the frozen part too.
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);

    // Rows scroll together, have the same heights, and the grid answers clicks here as its own.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int height) { setRowHeight(row, height); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &GridFrozenView::sync);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int width) {
        if (c < m_grid->fixedCols() && !isColumnHidden(c) && width > 0 &&
            m_grid->columnWidth(c) != width)
            m_grid->setColumnWidth(c, width);
    });
    connect(grid->horizontalHeader(), &QHeaderView::sortIndicatorChanged, horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, grid->horizontalHeader(),
            &QHeaderView::sectionClicked);
    connect(this, &QAbstractItemView::clicked, grid, &QAbstractItemView::clicked);
    connect(this, &QAbstractItemView::doubleClicked, grid, &QAbstractItemView::doubleClicked);
    connect(this, &QAbstractItemView::pressed, grid, &QAbstractItemView::pressed);
    // After a reset the grid hides and sizes its new columns first.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &GridFrozenView::sync,
            Qt::QueuedConnection);
    connect(grid->model(), &QAbstractItemModel::columnsInserted, this, &GridFrozenView::sync);
    connect(grid->model(), &QAbstractItemModel::columnsRemoved, this, &GridFrozenView::sync);
    // Rows the grid hid or sized before it had a frozen part.
    QHeaderView *rows = grid->verticalHeader();
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (rows->isSectionHidden(r))
            setRowHidden(r, true);
        else if (rows->sectionSize(r) != rows->defaultSectionSize())
            setRowHeight(r, rows->sectionSize(r));
    }
    show();
    sync();
}

void GridFrozenView::sync()
{
    const int fixed = m_grid->fixedCols();
    setShowGrid(m_grid->showGrid());
    setSelectionBehavior(m_grid->selectionBehavior());
    setSelectionMode(m_grid->selectionMode());
    setEditTriggers(m_grid->editTriggers());
    setVerticalScrollMode(m_grid->verticalScrollMode());
    verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setVisible(m_grid->horizontalHeader()->isVisibleTo(m_grid));
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const bool frozen = c < fixed && !m_grid->isColumnHidden(c);
        setColumnHidden(c, !frozen);
        if (frozen && columnWidth(c) != m_grid->columnWidth(c))
            setColumnWidth(c, m_grid->columnWidth(c));
    }
    const int sorted = m_grid->horizontalHeader()->sortIndicatorSection();
    horizontalHeader()->setSortIndicatorShown(m_grid->horizontalHeader()->isSortIndicatorShown());
    horizontalHeader()->setSortIndicator(sorted, m_grid->horizontalHeader()->sortIndicatorOrder());
    verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    place();
}

// Over the grid's header, input line and rows, as wide as the frozen columns.
void GridFrozenView::place()
{
    const QRect rows = m_grid->viewport()->geometry();
    const int header =
        m_grid->horizontalHeader()->isVisibleTo(m_grid) ? m_grid->horizontalHeader()->height() : 0;
    const int top = m_grid->rowsTop();
    setGeometry(rows.left(), rows.top() - top, m_grid->frozenWidth(), top + rows.height());
    horizontalHeader()->setFixedHeight(std::max(header, 1));
    updateGeometries();
    setVisible(m_grid->frozenWidth() > 0);
    raise();
    if (GridInputLine *input = m_grid->inputLine())
        input->raise();
}

void GridFrozenView::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_placing)
        return;
    const QScopedValueRollback<bool> placing(m_placing, true);
    // The grid's input line lies between the header and the rows.
    const int top = m_grid->rowsTop();
    if (viewportMargins() != QMargins(0, top, 0, 0))
        setViewportMargins(0, top, 0, 0);
    if (horizontalHeader()->isVisibleTo(this))
        horizontalHeader()->setGeometry(0, 0, viewport()->width(), horizontalHeader()->height());
}

} // namespace controls
