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

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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
                if (m_grid)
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
        if (!w || !m_grid)
            return false;
        const bool onScrollBar = w == m_grid->verticalScrollBar() ||
                                 w == m_grid->horizontalScrollBar() ||
                                 m_grid->verticalScrollBar()->isAncestorOf(w);
        if (onScrollBar)
            return true;
        return event->type() == QEvent::Wheel && (w == m_grid->viewport() || w == m_grid);
    }

    QPointer<TdbStringGridEx> m_grid;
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

void readCell(GridRows &rows, int c, int row, const CellReader &reader,
              const platform::ResultSet &rs)
{
    const int rc = reader.resultColumn;
    switch (reader.kind) {
    case GridColumnKind::RowNumber:
        return;
    case GridColumnKind::List:
        if (reader.boolean) {
            if (rs.isNull(rc)) {
                rows.storeItem(c, row, 0);
                return;
            }
            const QByteArrayView t = rs.utf8(rc);
            rows.storeItem(c, row,
                           t == "1" || t == "True" ? 1 : (t == "0" || t == "False" ? 2 : 0));
        } else if (reader.idColumn >= 0 && !rs.isNull(reader.idColumn)) {
            rows.storeItem(c, row, reader.itemOfId.value(rs.integer(reader.idColumn), -1));
        }
        return;
    case GridColumnKind::Number: {
        const platform::ValueClass vc = rs.valueClass(rc);
        if (vc == platform::ValueClass::Null)
            return;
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
        rows.storeNumber(c, row, reader.integerOnly ? std::trunc(value) : value);
        return;
    }
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime:
        if (!rs.isNull(rc))
            rows.storeStoredDate(c, row, rs.utf8(rc));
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
        rows.storePicture(c, row, picture);
        return;
    }
    case GridColumnKind::Text:
        if (!rs.isNull(rc))
            rows.storeUtf8(c, row, rs.utf8(rc));
        return;
    case GridColumnKind::CheckBox: // made by scripts, never read from a result
        return;
    }
}

// The columns of a result as its statement names them, known before the rows are read.
struct ResultShape {
    QStringList names;
    QList<platform::ValueClass> classes;
    int columnCount() const { return int(names.size()); }
    QString columnName(int c) const { return names.value(c); }
    platform::ValueClass columnClass(int c) const { return classes.value(c); }
    int columnIndex(const QString &name) const
    {
        for (int c = 0; c < names.size(); ++c)
            if (names[c].compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
};

// What the window makes of a result's shape: the columns, how each reads its cell, and the
// result column of the record id (-1: none).
struct RowLayout {
    QList<GridColumn> columns;
    QList<CellReader> readers;
    int keyResult = -1;
};

// Reads one result into batches of rows. The same reader runs on a thread of its own over a
// reading connection, or in slices on the window's thread over the project's connection.
class RowReader
{
public:
    // Runs the statement and fetches the first row, so that an error the engine finds only
    // while stepping shows here.
    bool open(platform::Database &db, const QString &sql)
    {
        m_rs = db.query(sql);
        if (!m_rs) {
            error = db.errorText();
            return false;
        }
        for (int c = 0; c < m_rs->columnCount(); ++c) {
            shape.names << m_rs->columnName(c);
            shape.classes << m_rs->columnClass(c);
        }
        m_pending = m_rs->next();
        if (!m_pending && !m_rs->errorText().isEmpty()) {
            error = m_rs->errorText();
            return false;
        }
        // A column without a declared type (an expression or an aggregate on SQLite) is what
        // its first value is: a number makes a number column, which sums and sorts as one.
        for (int c = 0; m_pending && c < shape.classes.size(); ++c) {
            const platform::ValueClass first = m_rs->valueClass(c);
            if (shape.classes[c] == platform::ValueClass::Null &&
                (first == platform::ValueClass::Integer || first == platform::ValueClass::Float))
                shape.classes[c] = platform::ValueClass::Float;
        }
        return true;
    }

    // Reads rows into `batch` until `maxRows` or until `maxMsecs` passed; false when the
    // result has no more rows.
    bool read(GridRows &batch, const RowLayout &layout, int maxRows, qint64 maxMsecs)
    {
        QElapsedTimer clock;
        clock.start();
        const int key = int(layout.columns.size()) - 1;
        const qsizetype readers = layout.readers.size();
        for (int n = 0; m_pending; ++n) {
            if (n >= maxRows || ((n & 127) == 127 && clock.elapsed() >= maxMsecs))
                return true;
            const int row = batch.appendRow();
            for (int c = 0; c < readers; ++c)
                readCell(batch, c, row, layout.readers[c], *m_rs);
            if (layout.keyResult >= 0 && key >= 0 && !m_rs->isNull(layout.keyResult))
                batch.storeUtf8(key, row, m_rs->utf8(layout.keyResult));
            m_pending = m_rs->next();
        }
        if (!m_rs->errorText().isEmpty())
            error = m_rs->errorText();
        return false;
    }

    void close() { m_rs.reset(); }

    ResultShape shape;
    QString error;

private:
    std::unique_ptr<platform::ResultSet> m_rs;
    bool m_pending = false;
};

} // namespace

// One load of rows, shared by the window's thread and the thread that reads on a connection
// of its own. The reading thread fills batches; the window takes them as they come.
class GridLoadJob
{
public:
    ~GridLoadJob() { stop(); }

    // Starts the reading thread on `reader`; it wakes the window's event loop as results come.
    void start(std::unique_ptr<platform::Database> reader, const QString &sql)
    {
        m_reader = std::move(reader);
        m_dispatcher = QAbstractEventDispatcher::instance();
        m_thread = std::thread([this, sql] { run(sql); });
    }
    // Ends the reading thread: the statement is interrupted and no more rows are read.
    void stop()
    {
        cancel();
        if (m_thread.joinable())
            m_thread.join();
    }
    void cancel()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled)
                return;
            m_cancelled = true;
            if (m_reader && !m_finished)
                m_reader->interrupt();
        }
        m_changed.notify_all();
    }
    bool cancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    // What the window asks between its events.
    enum class State { Opening, Opened, Reading, Failed, Finished };
    State state(ResultShape *shape, QString *error, std::vector<GridRows> *batches)
    {
        std::lock_guard lock(m_mutex);
        if (batches)
            std::move(m_batches.begin(), m_batches.end(), std::back_inserter(*batches));
        m_batches.clear();
        if (m_failed) {
            *error = m_rows.error;
            return State::Failed;
        }
        if (!m_opened)
            return State::Opening;
        if (!m_layoutGiven) {
            *shape = m_rows.shape;
            return State::Opened;
        }
        return m_finished ? State::Finished : State::Reading;
    }
    // Blocks until the reading thread has news or `msecs` passed, without turning the event
    // loop.
    void waitForNews(qint64 msecs)
    {
        std::unique_lock lock(m_mutex);
        m_news.wait_for(lock, std::chrono::milliseconds(msecs),
                        [this] { return m_hasNews || m_cancelled; });
        m_hasNews = false;
    }
    // The window's answer to the shape: the reading thread goes on with it.
    void giveLayout(const RowLayout &layout)
    {
        {
            std::lock_guard lock(m_mutex);
            m_layout = layout;
            m_layoutGiven = true;
        }
        m_changed.notify_all();
    }

private:
    void run(const QString &sql)
    {
        const bool opened = m_rows.open(*m_reader, sql);
        {
            std::unique_lock lock(m_mutex);
            m_opened = opened;
            m_failed = !opened;
            wake();
            if (opened)
                m_changed.wait(lock, [this] { return m_layoutGiven || m_cancelled; });
        }
        bool more = opened;
        // The first batch is about a screenful, so that rows show at once; later ones are
        // larger, so that the window spends little on taking them.
        int rowsPerBatch = 64;
        while (more) {
            if (cancelled())
                break;
            GridRows batch(m_layout.columns);
            more = m_rows.read(batch, m_layout, rowsPerBatch, 25);
            rowsPerBatch = 16384;
            std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
            wake();
        }
        m_rows.close();
        std::lock_guard lock(m_mutex);
        m_reader.reset();
        m_finished = true;
        wake();
    }
    // Called with the mutex held.
    void wake()
    {
        m_hasNews = true;
        m_news.notify_all();
        if (m_dispatcher)
            m_dispatcher->wakeUp();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_news;
    bool m_hasNews = false;
    std::thread m_thread;
    QPointer<QAbstractEventDispatcher> m_dispatcher;
    std::unique_ptr<platform::Database> m_reader;
    RowReader m_rows;
    RowLayout m_layout;
    std::vector<GridRows> m_batches;
    bool m_opened = false;
    bool m_failed = false;
    bool m_layoutGiven = false;
    bool m_finished = false;
    bool m_cancelled = false;
};

namespace
{

// Holds the user's input while rows arrive and shows the busy cursor on a visible grid.
struct LoadingScope {
    explicit LoadingScope(TdbStringGridEx *grid)
    {
        if (!QCoreApplication::instance())
            return;
        gate = std::make_unique<LoadGate>(grid);
        if (grid->isVisible() && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            cursor = true;
        }
    }
    ~LoadingScope()
    {
        if (cursor)
            QApplication::restoreOverrideCursor();
    }
    std::unique_ptr<LoadGate> gate;
    bool cursor = false;
};

} // namespace

// Runs a statement and fills the grid's model in batches while the window goes on painting.
// The rows are read on a connection of their own in another thread when the database offers
// one; otherwise here, in slices between the window's events.
class GridLoader
{
public:
    using Layout = std::function<RowLayout(const ResultShape &)>;
    enum class Outcome { Loaded, Failed, Superseded };

    static Outcome load(TdbStringGridEx &grid, platform::Runtime &rt, const QString &sql,
                        QWidget *form, const Layout &layoutOf)
    {
        QPointer<TdbStringGridEx> alive(&grid);
        // A query started while another still loads (from a timer's script, say) ends that one.
        if (grid.m_job)
            grid.m_job->stop();
        const quint64 generation = ++grid.m_loadGeneration;
        grid.m_cancelLoad = false;
        grid.m_loading = true;
        Outcome outcome = Outcome::Failed;
        if (std::unique_ptr<platform::Database> reader =
                QAbstractEventDispatcher::instance() ? rt.db().openReader() : nullptr) {
            outcome = loadOnThread(grid, std::move(reader), sql, layoutOf);
            // A statement the reading connection cannot run (a temporary table of the
            // project's connection, say) gets its chance there, which also reports its error.
            if (outcome == Outcome::Failed && alive && grid.m_loadGeneration == generation &&
                !grid.m_cancelLoad)
                outcome = loadHere(grid, rt, sql, form, layoutOf);
        } else {
            outcome = loadHere(grid, rt, sql, form, layoutOf);
        }
        if (!alive || grid.m_loadGeneration != generation)
            return Outcome::Superseded;
        if (outcome == Outcome::Failed && grid.m_cancelLoad)
            outcome = Outcome::Loaded;
        grid.m_loading = false;
        grid.m_job.reset();
        return outcome;
    }

private:
    static Outcome loadOnThread(TdbStringGridEx &grid, std::unique_ptr<platform::Database> reader,
                                const QString &sql, const Layout &layoutOf)
    {
        QPointer<TdbStringGridEx> alive(&grid);
        const quint64 generation = grid.m_loadGeneration;
        auto job = std::make_shared<GridLoadJob>();
        grid.m_job = job;
        job->start(std::move(reader), sql);
        LoadingScope scope(&grid);
        std::vector<GridRows> batches;
        size_t next = 0;
        // A short load is over before anyone could click: it leaves the event loop alone, so
        // that nothing (a timer's script, say) runs in the middle of it.
        QElapsedTimer clock;
        clock.start();
        const qint64 quietMsecs = grid.LoadQuietMsecs;
        for (;;) {
            ResultShape shape;
            QString error;
            const GridLoadJob::State state = job->state(&shape, &error, &batches);
            if (state == GridLoadJob::State::Failed) {
                job->stop();
                return Outcome::Failed;
            }
            if (state == GridLoadJob::State::Opened)
                job->giveLayout(layoutOf(shape));
            // One batch between two turns of the event loop: the view paints the first rows
            // before more come, and Esc stops the load between any two batches.
            if (next < batches.size() && !grid.m_cancelLoad) {
                grid.m_model->appendRows(std::move(batches[next++]));
                emit grid.loadProgress(grid.m_model->rowCount());
            }
            const bool waiting = next >= batches.size();
            if (waiting) {
                batches.clear();
                next = 0;
            }
            if (grid.m_cancelLoad || (waiting && state == GridLoadJob::State::Finished))
                break;
            if (clock.elapsed() < quietMsecs) {
                if (waiting)
                    job->waitForNews(quietMsecs - clock.elapsed());
                continue;
            }
            QCoreApplication::processEvents(waiting ? QEventLoop::AllEvents |
                                                          QEventLoop::WaitForMoreEvents
                                                    : QEventLoop::AllEvents);
            if (!alive || grid.m_loadGeneration != generation) {
                job->stop();
                return Outcome::Superseded;
            }
        }
        job->stop();
        grid.m_model->footersPartial = grid.m_cancelLoad;
        grid.m_model->announceRows();
        emit grid.loadProgress(grid.m_model->rowCount());
        return Outcome::Loaded;
    }

    static Outcome loadHere(TdbStringGridEx &grid, platform::Runtime &rt, const QString &sql,
                            QWidget *form, const Layout &layoutOf)
    {
        QPointer<TdbStringGridEx> alive(&grid);
        const quint64 generation = grid.m_loadGeneration;
        RowReader reader;
        const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (cursor)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool opened = reader.open(rt.db(), sql);
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        if (!opened) {
            records::ReportSqlError(rt, sql, reader.error, form, &grid);
            return Outcome::Failed;
        }
        const RowLayout layout = layoutOf(reader.shape);
        std::optional<LoadingScope> scope;
        QElapsedTimer clock;
        clock.start();
        int rowsPerBatch = 64;
        bool more = true;
        while (more) {
            GridRows batch(layout.columns);
            more = reader.read(batch, layout, rowsPerBatch, 30);
            rowsPerBatch = 1 << 20;
            grid.m_model->appendRows(std::move(batch));
            emit grid.loadProgress(grid.m_model->rowCount());
            if (!more)
                break;
            // Small results never see the event loop: they are in before anyone could click.
            if (!scope && clock.elapsed() < grid.LoadQuietMsecs)
                continue;
            if (!scope)
                scope.emplace(&grid);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!alive || grid.m_loadGeneration != generation)
                return Outcome::Superseded;
            if (grid.m_cancelLoad)
                break;
        }
        grid.m_model->footersPartial = grid.m_cancelLoad;
        return Outcome::Loaded;
    }
};

TdbStringGridEx::~TdbStringGridEx()
{
    if (m_job)
        m_job->stop();
}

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
        column.writable =
            column.FFieldType == u"FK" || item.table.compare(main, Qt::CaseInsensitive) == 0;
        column.editable = FAllowEdit && column.writable &&
                          column.kind != GridColumnKind::RowNumber && type != u"CALC" &&
                          type != u"COUNTER" && type != u"IMAGE";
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

    // What the result says about its columns: captions, calculated numbers, the id links.
    const auto layoutOf = [&](const ResultShape &rs) {
        RowLayout layout;
        layout.columns = columns;
        layout.readers = readers;
        for (int i = 0; i < layout.columns.size() && i < rs.columnCount(); ++i) {
            GridColumn &column = layout.columns[i];
            CellReader &reader = layout.readers[i];
            column.caption = captionOf(captions, i, rs.columnName(i));
            if (column.FFieldType == u"CALC" && rs.columnClass(i) == platform::ValueClass::Float) {
                column.kind = GridColumnKind::Number;
                reader.kind = GridColumnKind::Number;
            }
            if (column.FFieldType == u"FK") {
                reader.idColumn = rs.columnIndex(column.FForeignKeyFull);
                // A list table reached through another joined table links from there.
                for (int k = 0; k < rs.columnCount() && reader.idColumn < 0; ++k)
                    if (rs.columnName(k).endsWith(u'.' + column.FForeignKey, Qt::CaseInsensitive))
                        reader.idColumn = k;
            }
        }
        layout.columns << keyColumnDefinition();
        layout.keyResult =
            int(query.columns.size()) < rs.columnCount() ? int(query.columns.size()) : -1;
        if (rs.columnCount() == 0)
            layout.readers.clear();
        FGetSqlStatement = query.sql;
        m_model->setColumns(layout.columns);
        for (int c = 0; c < layout.columns.size(); ++c)
            setColumnHidden(c, layout.columns[c].hidden);
        if (m_input)
            m_input->rebuild();
        return layout;
    };
    const GridLoader::Outcome outcome = GridLoader::load(*this, *rt, query.sql, form, layoutOf);
    if (outcome != GridLoader::Outcome::Loaded)
        return;
    // Stopped before the result named its columns: the columns the query asks for, so that
    // the grid keeps its header.
    if (m_model->columns().isEmpty()) {
        ResultShape asked;
        for (const records::GridQueryColumn &item : query.columns) {
            asked.names << item.field;
            asked.classes << platform::ValueClass::Null;
        }
        layoutOf(asked);
    }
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
    const QStringList captions =
        FListFieldsNames.isEmpty() ? QStringList() : FListFieldsNames.split(u',');
    const auto layoutOf = [&](const ResultShape &rs) {
        RowLayout layout;
        for (int i = 0; i < rs.columnCount(); ++i) {
            GridColumn column;
            CellReader reader;
            reader.resultColumn = i;
            const QString name = rs.columnName(i);
            column.FFieldName = name;
            if (name.left(10).startsWith(QLatin1String("\"$autoinc\"")) ||
                name.startsWith(QLatin1String("$autoinc"))) {
                column.kind = GridColumnKind::RowNumber;
                column.FFieldType = QStringLiteral("AUTOINC");
            } else if (rs.columnClass(i) == platform::ValueClass::Float) {
                column.kind = GridColumnKind::Number;
                column.FFieldType = QStringLiteral("REAL");
            } else {
                column.FFieldType = QStringLiteral("TEXT");
            }
            column.caption = captionOf(captions, i, name);
            column.rightAligned = layoutDirection() == Qt::RightToLeft;
            reader.kind = column.kind;
            layout.columns << column;
            layout.readers << reader;
        }
        applyFooterDefinitions(layout.columns, FListFooters);
        layout.columns << keyColumnDefinition();
        layout.keyResult = rs.columnIndex(QStringLiteral("id"));
        m_model->setColumns(layout.columns);
        for (int c = 0; c < layout.columns.size(); ++c)
            setColumnHidden(c, layout.columns[c].hidden);
        return layout;
    };
    if (GridLoader::load(*this, *rt, FSQL, form, layoutOf) != GridLoader::Outcome::Loaded)
        return;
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
        // A width of 0 is the key column's or one hidden when the widths were kept: a column
        // that shows never takes it, or it would vanish for good.
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c)) {
                const int old = c < n - 1 || (!standard && c < n) ? oldWidths[c] : 0;
                setColumnWidth(c, old > 0 ? old : 80);
            }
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
