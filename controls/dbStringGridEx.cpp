#include "controls/dbStringGridEx.h"

#include "controls/Builders.h"
#include "project/Parsers.h"

#include <QHeaderView>

namespace controls
{

namespace
{

quint32 optionBits(const QStringList &names, std::initializer_list<const char *> members)
{
    quint32 bits = 0;
    for (const char *m : members)
        bits |= 1u << names.indexOf(QLatin1String(m));
    return bits;
}

} // namespace

TdbStringGridEx::TdbStringGridEx(QWidget *parent) : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    Options = optionBits(project::GridOptionNames(), {"goDisableColumnMoving", "goGrid", "goHeader",
                                                      "goSecondClickEdit", "goSelectFullRow"});
    AppearanceOptions = optionBits(project::AppearanceOptionNames(), {"aoAlphaBlendedSelection"});
}

int TdbStringGridEx::itemID() const
{
    const int row = currentRow();
    const QTableWidgetItem *cell = row >= 0 ? item(row, 0) : nullptr;
    const QVariant id = cell ? cell->data(Qt::UserRole) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

void TdbStringGridEx::setItemID(int id)
{
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, 0);
        if (cell && cell->data(Qt::UserRole).isValid() && cell->data(Qt::UserRole).toInt() == id) {
            setCurrentCell(row, 0);
            return;
        }
    }
}

QString TdbStringGridEx::sqlValue() const
{
    const int id = itemID();
    return id < 0 ? QStringLiteral("NULL") : QString::number(id);
}

void TdbStringGridEx::dbExecute()
{
    // The query builder of the grid fills the rows here.
    ++ExecuteCount;
}

void TdbStringGridEx::dbSQLExecute()
{
    // The grid's SQL text fills the rows here.
    ++SQLExecuteCount;
}

void TdbStringGridEx::runQuery()
{
    if (FSQL.isEmpty())
        dbExecute();
    else
        dbSQLExecute();
}

QString TdbStringGridEx::saveColumn() const
{
    const qsizetype dot = FGeneralTable.indexOf(u'.');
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
        setColumnCount(qMax(columnCount(), int(captions.size())));
        setHorizontalHeaderLabels(captions);
    }
    if (FAutoExecute)
        runQuery();
}

void TdbStringGridEx::loadRecord(const RecordContext &, LoadRequest &request)
{
    if (FListFields.isEmpty() || FGeneralTable.isEmpty())
        return;
    if (!FAutoExecute) {
        // The grid lists the records that belong to the loaded one.
        FParentTable = request.parentTable;
        FParentTableId = request.parentTableId;
        FListControls.clear();
    }
    dbExecute();
    const platform::ResultSet &row = request.row;
    const QString link = saveColumn();
    for (int col = 0; col < row.columnCount(); ++col)
        if (row.columnName(col) == link && !row.isNull(col))
            setItemID(int(row.integer(col)));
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
        return (g->Options >> names.indexOf(QLatin1String(o))) & 1u;
    };
    g->setShowGrid(has("goGrid"));
    g->horizontalHeader()->setVisible(has("goHeader"));
    g->horizontalHeader()->setSectionsMovable(!has("goDisableColumnMoving"));
    g->setSelectionMode(has("goMultiSelect") ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(has("goSelectFullRow") ? QAbstractItemView::SelectRows
                                                   : QAbstractItemView::SelectItems);
    // Captions of the columns the grid will show.
    const QStringList captions = g->FListFieldsNames.split(u',', Qt::SkipEmptyParts);
    g->setColumnCount(int(captions.size()));
    for (int i = 0; i < captions.size(); ++i)
        g->setHorizontalHeaderItem(
            i, new QTableWidgetItem(QString(captions[i]).replace(QLatin1String("\\r\\n"), "\n")));

    RouteSignal(g, &QTableWidget::cellClicked, ctx.router, "OnGridCellClick");
    RouteSignal(g, &QTableWidget::cellDoubleClicked, ctx.router, "OnGridCellDoubleClick");
    QHeaderView *header = g->horizontalHeader();
    RouteSignal(header, &QHeaderView::sectionClicked, g, ctx.router, "OnGridHeaderClick");
    RouteSignal(header, &QHeaderView::sectionDoubleClicked, g, ctx.router,
                "OnGridHeaderDoubleClick");
    RouteSignal(header, &QHeaderView::sectionResized, g, ctx.router, "OnGridColumnResize");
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
