// Filling the grid: the standard query built from its settings and the custom query of its
// SQL text, the columns they give and the rows as they arrive.
#include "controls/dbStringGridEx.h"

#include "controls/GridParts.h"
#include "controls/SearchInputs.h"
#include "project/AForm.h"
#include "project/Parsers.h"
#include "records/Dialect.h"
#include "records/FillValueList.h"
#include "records/GridQuery.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/LocaleText.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include <cmath>
#include <limits>
#include <memory>

namespace controls
{

namespace
{

FooterKind footerKindOf(const QString &kind)
{
    static const QStringList names = {QStringLiteral("None"),    QStringLiteral("Sum"),
                                      QStringLiteral("Count"),   QStringLiteral("Average"),
                                      QStringLiteral("Maximum"), QStringLiteral("Minimum"),
                                      QStringLiteral("Distinct")};
    const qsizetype i = names.indexOf(kind.trimmed());
    return i < 0 ? FooterKind::None : FooterKind(i);
}

// Footer definitions "Kind:before^after", one per column; items beyond the last column end
// the list.
void applyFooterDefinitions(QList<GridColumn> &columns, const QString &definitions)
{
    if (definitions.isEmpty())
        return;
    const QStringList items = definitions.split(u',');
    for (int i = 0; i < items.size() && i < columns.size(); ++i) {
        const QString &item = items[i];
        const qsizetype colon = item.indexOf(u':');
        const qsizetype caret = item.indexOf(u'^', colon + 1);
        if (colon < 0 || caret < 0)
            continue;
        GridColumn &column = columns[i];
        column.footer = footerKindOf(item.left(colon));
        column.footerBefore = item.mid(colon + 1, caret - colon - 1);
        column.footerAfter = item.mid(caret + 1);
        if (column.footer == FooterKind::None)
            column.mask.clear();
    }
}

QString captionOf(const QStringList &captions, int i, const QString &fallback)
{
    if (i < captions.size())
        return QString(captions[i]).replace(QLatin1String("\\r\\n"), QStringLiteral("\n"));
    return fallback;
}

GridColumn keyColumnDefinition()
{
    GridColumn key;
    key.FFieldName = QStringLiteral("KEY");
    key.hidden = true;
    return key;
}

// Holds back the user's clicks and keys while rows arrive, and hands them on in their order
// once the load is over: nothing runs in the middle of a load, and nothing is lost. Esc stops
// the load. Scrolling the grid that loads goes through, and so do paint and timer events.
class LoadGate : public QObject
{
public:
    explicit LoadGate(TdbStringGridEx *grid) : m_grid(grid) { qApp->installEventFilter(this); }
    ~LoadGate() override
    {
        qApp->removeEventFilter(this);
        for (auto &held : m_held)
            if (held.first)
                QCoreApplication::postEvent(held.first, held.second.release());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                m_grid->cancelLoad();
                return true;
            }
            [[fallthrough]];
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: {
            if (scrollsTheGrid(watched, event))
                return false;
            if (event->type() == QEvent::ShortcutOverride)
                return true;
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() == false) {
                m_held.push_back(
                    {QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
            } else if (watched->isWidgetType()) {
                m_held.push_back(
                    {QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool scrollsTheGrid(QObject *watched, QEvent *event) const
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        const bool onScrollBar = w == m_grid->verticalScrollBar() ||
                                 w == m_grid->horizontalScrollBar() ||
                                 m_grid->verticalScrollBar()->isAncestorOf(w);
        if (onScrollBar)
            return true;
        return event->type() == QEvent::Wheel && (w == m_grid->viewport() || w == m_grid);
    }

    TdbStringGridEx *m_grid;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

// How each column takes its cell from the result row.
struct CellReader {
    int resultColumn = -1;
    GridColumnKind kind = GridColumnKind::Text;
    bool integerOnly = false;
    bool boolean = false;
    // List columns of records: the result column holding the id, and id → choice.
    int idColumn = -1;
    QHash<qint64, int> itemOfId;
};

void readCell(GridModel &model, int c, int row, const CellReader &reader,
              const platform::ResultSet &rs)
{
    const int rc = reader.resultColumn;
    switch (reader.kind) {
    case GridColumnKind::RowNumber:
        return;
    case GridColumnKind::List:
        if (reader.boolean) {
            if (rs.isNull(rc)) {
                model.storeItem(c, row, 0);
                return;
            }
            const QString t = rs.text(rc);
            model.storeItem(c, row,
                            t == u"1" || t == u"True" ? 1 : (t == u"0" || t == u"False" ? 2 : 0));
        } else if (reader.idColumn >= 0 && !rs.isNull(reader.idColumn)) {
            model.storeItem(c, row, reader.itemOfId.value(rs.integer(reader.idColumn), -1));
        }
        return;
    case GridColumnKind::Number: {
        if (rs.isNull(rc))
            return;
        const platform::ValueClass vc = rs.valueClass(rc);
        double value;
        if (vc == platform::ValueClass::Integer || vc == platform::ValueClass::Float) {
            value = vc == platform::ValueClass::Integer ? double(rs.integer(rc)) : rs.real(rc);
        } else {
            const QString t = rs.text(rc);
            if (t.isEmpty())
                return;
            const auto n = platform::ParseAnyNumber(t, pascal::formatSettings());
            if (!n)
                return;
            value = *n;
        }
        model.storeNumber(c, row, reader.integerOnly ? std::trunc(value) : value);
        return;
    }
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime:
        if (!rs.isNull(rc))
            model.storeStoredDate(c, row, rs.text(rc));
        return;
    case GridColumnKind::Picture: {
        if (rs.isNull(rc))
            return;
        const QByteArray bytes = rs.blob(rc);
        const int kind = project::DetectFileSignature(bytes.constData(), bytes.size());
        // BMP, JPEG, GIF and PNG are the pictures a cell shows.
        if (kind != 0 && kind != 6 && kind != 7 && kind != 10)
            return;
        QImage picture = QImage::fromData(bytes);
        if (picture.isNull())
            return;
        if (picture.height() > 64)
            picture = picture.scaledToHeight(64, Qt::SmoothTransformation);
        model.storePicture(c, row, picture);
        return;
    }
    case GridColumnKind::Text:
        if (!rs.isNull(rc))
            model.storeUtf8(c, row, rs.utf8(rc));
        return;
    }
}

} // namespace

// Reads the rows of a result into the model in batches, painting and reporting progress
// between them.
class GridLoader
{
public:
    static void load(TdbStringGridEx &grid, platform::ResultSet &rs,
                     const QList<CellReader> &readers, int keyResultColumn)
    {
        GridModel &model = *grid.m_model;
        const int key = model.columnCount() - 1;
        grid.m_cancelLoad = false;
        grid.m_loading = true;
        std::unique_ptr<LoadGate> gate;
        QElapsedTimer clock;
        clock.start();
        qint64 lastYield = 0;
        bool first = true;
        int rows = 0;
        while (rs.next()) {
            const int row = model.appendStoredRow();
            for (int c = 0; c < readers.size(); ++c)
                readCell(model, c, row, readers[c], rs);
            if (keyResultColumn >= 0 && !rs.isNull(keyResultColumn))
                model.storeUtf8(key, row, rs.utf8(keyResultColumn));
            ++rows;
            if ((rows & 255) == 0 && clock.elapsed() - lastYield >= (first ? 0 : 40)) {
                model.announceRows();
                emit grid.loadProgress(rows);
                if (!gate && QCoreApplication::instance() && grid.isVisible()) {
                    gate = std::make_unique<LoadGate>(&grid);
                    QApplication::setOverrideCursor(Qt::BusyCursor);
                }
                if (gate)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                lastYield = clock.elapsed();
                first = false;
                if (grid.m_cancelLoad)
                    break;
            }
        }
        model.footersPartial = grid.m_cancelLoad;
        model.announceRows();
        emit grid.loadProgress(rows);
        grid.m_loading = false;
        if (gate)
            QApplication::restoreOverrideCursor();
        gate.reset();
    }
};

void TdbStringGridEx::dbExecute()
{
    ++ExecuteCount;
    if (FGeneralTable.isEmpty() || FListFields.isEmpty())
        return;
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    int oldSortColumn = -1;
    Qt::SortOrder oldSortOrder = Qt::AscendingOrder;
    if (FKeepUserSort) {
        oldSortColumn = m_model->sortedColumn();
        oldSortOrder = m_model->sortOrder();
    }
    FSQL.clear();

    QWidget *form = FormOfControl(this);
    records::GridQuerySettings settings;
    settings.generalTable = FGeneralTable;
    settings.listFields = FListFields;
    settings.parentTable = FParentTable;
    settings.parentTableId = FParentTableId;
    settings.filter = FFilter;
    settings.customOrderBy = FCustomOrderBy;
    settings.sortField = FSortField;
    settings.sortAsc = FSortAsc;
    settings.limit = FLimit;
    if (FParentTableId == -1)
        settings.controls = SearchInputsOf(*rt, form, FListControls);
    const records::GridQuery query = records::BuildGridQuery(rt->schema(), rt->dialect(), settings);
    RejectNotANumber(*rt, form, query.notANumber);

    // The columns, their lists of records included, are ready before the rows are read: the
    // lists come from queries of their own, which a streaming connection cannot run while a
    // result is open.
    const QString main = query.mainTable;
    const QStringList captions =
        FListFieldsNames.isEmpty() ? QStringList() : FListFieldsNames.split(u',');
    QList<GridColumn> columns;
    QList<CellReader> readers;
    for (int i = 0; i < query.columns.size(); ++i) {
        const records::GridQueryColumn &item = query.columns[i];
        GridColumn column;
        CellReader reader;
        reader.resultColumn = i;
        column.FTableName = item.table;
        column.FFieldName = item.field;
        column.FFieldType = item.type;
        const QString &type = item.type;
        if (type == u"#") {
            column.kind = GridColumnKind::RowNumber;
            column.FFieldType = QStringLiteral("AUTOINC");
        } else if (item.table.compare(main, Qt::CaseInsensitive) != 0 &&
                   records::FieldExists(rt->schema(), main, QStringLiteral("id_") + item.table) &&
                   !item.calcWithSelect) {
            column.kind = GridColumnKind::List;
            column.FFieldType = QStringLiteral("FK");
            column.FForeignKey = QStringLiteral("id_") + item.table;
            column.FForeignKeyFull = main + QStringLiteral(".id_") + item.table;
            records::FillValueList(*rt, item.table, item.field, column.items, true,
                                   records::FieldTypeOf(rt->schema(), item.table, item.field), form,
                                   this);
            for (int k = 0; k < column.items.size(); ++k)
                if (!reader.itemOfId.contains(column.items[k].id))
                    reader.itemOfId.insert(column.items[k].id, k);
        } else if (type == u"BOOLEAN") {
            column.kind = GridColumnKind::List;
            reader.boolean = true;
            column.items = {{QString(), -1}, {rt->Lang.Yes, 1}, {rt->Lang.No, 0}};
        } else if (type == u"CURRENCY") {
            column.kind = GridColumnKind::Number;
            column.mask = records::NumberFormatOf(rt->schema(), item.table, item.field);
            column.textBefore = records::FieldAttribute(rt->schema(), item.table, item.field, 1);
            column.textAfter = records::FieldAttribute(rt->schema(), item.table, item.field, 2);
        } else if (type == u"DATETIME") {
            column.kind = GridColumnKind::DateTime;
        } else if (type == u"DATE") {
            column.kind = GridColumnKind::Date;
        } else if (type == u"TIME") {
            column.kind = GridColumnKind::Time;
        } else if (type == u"INTEGER" || type == u"COUNTER") {
            column.kind = GridColumnKind::Number;
            column.integerOnly = true;
        } else if (type == u"REAL") {
            column.kind = GridColumnKind::Number;
        } else if (type == u"IMAGE") {
            column.kind = GridColumnKind::Picture;
        } else if (type != u"CALC") {
            column.FFieldType = QStringLiteral("TEXT");
        }
        reader.kind = column.kind;
        reader.integerOnly = column.integerOnly;
        column.editable = FAllowEdit && column.kind != GridColumnKind::RowNumber &&
                          type != u"CALC" && type != u"COUNTER" && type != u"IMAGE";
        column.rightAligned = layoutDirection() == Qt::RightToLeft;
        columns << column;
        readers << reader;
    }
    applyFooterDefinitions(columns, FListFooters);

    QList<int> oldWidths;
    for (int c = 0; c < columnCount(); ++c)
        oldWidths << columnWidth(c);
    FOldSelRow = currentRow();
    dbClear();

    std::unique_ptr<platform::ResultSet> rs = records::OpenResultSet(*rt, query.sql, form, this);
    if (!rs)
        return;
    FGetSqlStatement = query.sql;

    // What the result says about its columns: captions, calculated numbers, the id links.
    for (int i = 0; i < columns.size() && i < rs->columnCount(); ++i) {
        GridColumn &column = columns[i];
        column.caption = captionOf(captions, i, rs->columnName(i));
        if (column.FFieldType == u"CALC" && rs->columnClass(i) == platform::ValueClass::Float) {
            column.kind = GridColumnKind::Number;
            readers[i].kind = GridColumnKind::Number;
        }
        if (column.FFieldType == u"FK") {
            readers[i].idColumn = rs->columnIndex(column.FForeignKeyFull);
            // A list table reached through another joined table links from there.
            for (int k = 0; k < rs->columnCount() && readers[i].idColumn < 0; ++k)
                if (rs->columnName(k).endsWith(u'.' + column.FForeignKey, Qt::CaseInsensitive))
                    readers[i].idColumn = k;
        }
    }
    columns << keyColumnDefinition();
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        setColumnHidden(c, columns[c].hidden);
    if (m_input)
        m_input->rebuild();
    const int keyResult =
        int(query.columns.size()) < rs->columnCount() ? int(query.columns.size()) : -1;
    if (rs->columnCount() > 0)
        GridLoader::load(*this, *rs, readers, keyResult);
    FIsUsed = true;
    finishQuery(oldWidths, oldSortColumn, oldSortOrder, true);
}

void TdbStringGridEx::dbSQLExecute()
{
    ++SQLExecuteCount;
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt || FSQL.trimmed().isEmpty())
        return;
    if (FGeneralTable.isEmpty()) {
        QString text = FSQL;
        text.replace(u'\r', u' ').remove(u'\n').remove(u'\t');
        for (const char *run : {"    ", "   ", "  "})
            text.replace(QLatin1String(run), QStringLiteral(" "));
        const QString lower = text.toLower();
        const qsizetype from = lower.indexOf(QLatin1String(" from "));
        if (from >= 0) {
            const QString rest = text.mid(from + 6);
            FGeneralTable = rest.section(u' ', 0, 0).remove(u' ');
        }
    }
    QWidget *form = FormOfControl(this);
    FOldSelRow = currentRow();
    QList<int> oldWidths;
    for (int c = 0; c < columnCount(); ++c)
        oldWidths << columnWidth(c);
    int oldSortColumn = -1;
    Qt::SortOrder oldSortOrder = Qt::AscendingOrder;
    if (FKeepUserSort) {
        oldSortColumn = m_model->sortedColumn();
        oldSortOrder = m_model->sortOrder();
    }
    dbClear();
    std::unique_ptr<platform::ResultSet> rs = records::OpenResultSet(*rt, FSQL, form, this);
    if (!rs)
        return;
    const QStringList captions =
        FListFieldsNames.isEmpty() ? QStringList() : FListFieldsNames.split(u',');
    QList<GridColumn> columns;
    QList<CellReader> readers;
    for (int i = 0; i < rs->columnCount(); ++i) {
        GridColumn column;
        CellReader reader;
        reader.resultColumn = i;
        const QString name = rs->columnName(i);
        column.FFieldName = name;
        if (name.left(10).startsWith(QLatin1String("\"$autoinc\"")) ||
            name.startsWith(QLatin1String("$autoinc"))) {
            column.kind = GridColumnKind::RowNumber;
            column.FFieldType = QStringLiteral("AUTOINC");
        } else if (rs->columnClass(i) == platform::ValueClass::Float) {
            column.kind = GridColumnKind::Number;
            column.FFieldType = QStringLiteral("REAL");
        } else {
            column.FFieldType = QStringLiteral("TEXT");
        }
        column.caption = captionOf(captions, i, name);
        column.rightAligned = layoutDirection() == Qt::RightToLeft;
        reader.kind = column.kind;
        columns << column;
        readers << reader;
    }
    applyFooterDefinitions(columns, FListFooters);
    columns << keyColumnDefinition();
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        setColumnHidden(c, columns[c].hidden);
    if (rs->columnCount() > 0)
        GridLoader::load(*this, *rs, readers, rs->columnIndex(QStringLiteral("id")));
    for (int c = columnCount() - 1; c >= 0; --c)
        if (m_model->columns()[c].caption.contains(QLatin1String("delete_col")))
            m_model->removeColumn(c);
    for (int c = 0; c < columnCount(); ++c)
        setColumnHidden(c, m_model->columns()[c].hidden);
    if (m_input)
        m_input->rebuild();
    FIsUsed = true;
    finishQuery(oldWidths, oldSortColumn, oldSortOrder, false);
}

void TdbStringGridEx::finishQuery(const QList<int> &oldWidths, int oldSortColumn,
                                  Qt::SortOrder oldSortOrder, bool standard)
{
    m_footer->setVisible(m_model->hasFooters());
    const int n = int(oldWidths.size());
    if (n > 0) {
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c))
                setColumnWidth(c, c < n - 1 || (!standard && c < n) ? oldWidths[c] : 80);
    } else {
        for (int c = 0; c < columnCount(); ++c) {
            if (isColumnHidden(c))
                continue;
            resizeColumnToContents(c);
            setColumnWidth(c, columnWidth(c) + 15);
        }
    }
    if (oldSortColumn >= 0 && oldSortColumn < columnCount()) {
        sortByColumn(oldSortColumn, oldSortOrder);
        horizontalHeader()->setSortIndicator(oldSortColumn, oldSortOrder);
    }
    if (FOldSelRow >= rowCount())
        setCurrentCell(rowCount() - 1, 0);
    else
        setCurrentCell(FOldSelRow, 0);
    updateGeometries();
    emit changed();
}

} // namespace controls
