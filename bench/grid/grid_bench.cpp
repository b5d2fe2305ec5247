// Loads a generated table of ROWS rows (default 10^6 on SQLite, 10^5 on MariaDB) into a
// record grid with a join and a sort, and prints: time to the first painted rows, the longest
// gap between window events during the load, the whole load against the sqlite3 shell
// printing the same statement to /dev/null, the memory the grid holds against the result's
// text, a header-click sort, and what footers add.
//
//   grid_bench [ROWS]            SQLite (needs the sqlite3 shell on PATH)
//   grid_bench --mysql [ROWS]    the MariaDB server that scripts/start-test-mariadb announces
#include "controls/dbStringGridEx.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"
#include "project/AForm.h"
#include "project/Schema.h"
#include "records/TableDefinitions.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace
{

const char *Tables = "[dict]\nisdictionary=1\n-title=TEXT\n"
                     "[facts]\n_label=TEXT\n_qty=INTEGER\n_price=REAL\n_day=DATE\n_note=TEXT\n"
                     "_code=TEXT\n_amount=REAL\n>id_dict=dict\n";

// Watches the load: the first paint that shows rows, and the longest pause between two ticks of
// a 5 ms timer (the window's events stopping).
class Watch : public QObject
{
public:
    Watch(controls::TdbStringGridEx *grid) : m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            if (m_lastTick >= 0)
                longestGap = std::max(longestGap, now - m_lastTick);
            m_lastTick = now;
        });
    }
    void start()
    {
        firstPaint = -1;
        longestGap = 0;
        m_lastTick = -1;
        clock.start();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        // The time from the last tick to the end of the load is a gap as well.
        if (m_lastTick >= 0)
            longestGap = std::max(longestGap, clock.elapsed() - m_lastTick);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && firstPaint < 0 && m_grid->rowCount() > 0)
            firstPaint = clock.elapsed();
        return false;
    }
    QElapsedTimer clock;
    qint64 firstPaint = -1;
    qint64 longestGap = 0;

private:
    controls::TdbStringGridEx *m_grid;
    QTimer m_timer;
    qint64 m_lastTick = -1;
};

std::optional<platform::MysqlLogin> serverLogin()
{
    const QString user = qEnvironmentVariable("QUORLIN_TEST_MYSQL_USER");
    if (user.isEmpty())
        return std::nullopt;
    platform::MysqlLogin login;
    login.host = qEnvironmentVariable("QUORLIN_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    login.port = qEnvironmentVariableIntValue("QUORLIN_TEST_MYSQL_PORT");
    login.user = user;
    return login;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool mysql = args.removeAll(QStringLiteral("--mysql")) > 0;
    const int rows = args.isEmpty() ? (mysql ? 100000 : 1000000) : args.first().toInt();

    QTemporaryDir dir;
    platform::RecordingUiServices ui;
    platform::Runtime rt;
    rt.setUi(&ui);
    QFile tables(dir.filePath(QStringLiteral("tables.ini")));
    tables.open(QIODevice::WriteOnly);
    tables.write(Tables);
    tables.close();
    rt.paths.ProjectFolder = dir.path() + u'/';
    rt.paths.DatabaseFile = dir.filePath(QStringLiteral("bench.db"));
    rt.setDatabaseKind(mysql ? platform::Dialect::MySql : platform::Dialect::Sqlite);
    records::LoadTableDefinitions(rt, rt.paths.tablesFile());
    if (mysql) {
        auto login = serverLogin();
        if (!login) {
            std::fprintf(stderr, "no MariaDB server announced (scripts/start-test-mariadb)\n");
            return 1;
        }
        rt.mysql().setLogin(*login);
        if (!rt.mysql().connect() ||
            !rt.db().exec(QStringLiteral("DROP DATABASE IF EXISTS grid_bench")) ||
            !rt.db().exec(QStringLiteral("CREATE DATABASE grid_bench")) ||
            !rt.db().exec(QStringLiteral("USE grid_bench"))) {
            std::fprintf(stderr, "%s\n", qPrintable(rt.db().errorText()));
            return 1;
        }
        login->database = QStringLiteral("grid_bench");
        rt.mysql().setLogin(*login);
        rt.mysql().connect();
    } else {
        rt.sqlite().setDatabaseFile(rt.paths.DatabaseFile);
    }
    for (const QString &sql : project::BuildSchemaStatements(rt.schema(), rt.dialect()))
        if (!rt.db().exec(sql)) {
            std::fprintf(stderr, "%s\n", qPrintable(rt.db().errorText()));
            return 1;
        }

    QElapsedTimer fill;
    fill.start();
    const QString numbers =
        mysql ? QStringLiteral("SELECT seq AS n FROM seq_1_to_%1").arg(rows)
              : QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c "
                               "WHERE n < %1) SELECT n FROM c")
                    .arg(rows);
    const QString dictNumbers =
        mysql ? QStringLiteral("SELECT seq AS n FROM seq_1_to_1000")
              : QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c "
                               "WHERE n < 1000) SELECT n FROM c");
    const QString concat =
        mysql ? QStringLiteral("CONCAT('label ', n)") : QStringLiteral("'label ' || n");
    const QString note = mysql ? QStringLiteral("CONCAT('a note about row ', n)")
                               : QStringLiteral("'a note about row ' || n");
    const QString code =
        mysql ? QStringLiteral("CONCAT('C', n % 9973)") : QStringLiteral("'C' || (n % 9973)");
    const QString day = mysql ? QStringLiteral("DATE_ADD('2020-01-01', INTERVAL (n % 1500) DAY)")
                              : QStringLiteral("date('2020-01-01', '+' || (n % 1500) || ' days')");
    rt.db().exec(QStringLiteral("BEGIN"));
    if (!rt.db().exec(
            QStringLiteral("INSERT INTO dict (title) SELECT ") +
            (mysql ? QStringLiteral("CONCAT('entry ', n)") : QStringLiteral("'entry ' || n")) +
            QStringLiteral(" FROM (") + dictNumbers + QStringLiteral(") x")) ||
        !rt.db().exec(
            QStringLiteral("INSERT INTO facts (label, qty, price, day, note, code, amount, "
                           "id_dict) SELECT ") +
            concat + QStringLiteral(", n % 1000, n * 0.25, ") + day + u',' + note + u',' + code +
            QStringLiteral(", n * 1.5, 1 + n % 1000 FROM (") + numbers + QStringLiteral(") x"))) {
        std::fprintf(stderr, "%s\n", qPrintable(rt.db().errorText()));
        return 1;
    }
    rt.db().exec(QStringLiteral("COMMIT"));
    std::printf("%s, %d rows generated in %.1f s\n", mysql ? "MariaDB" : "SQLite", rows,
                fill.elapsed() / 1000.0);

    project::TAForm form(rt);
    form.setObjectName(QStringLiteral("frmBench"));
    rt.addForm(&form);
    auto *grid = new controls::TdbStringGridEx(form.client());
    grid->setObjectName(QStringLiteral("grid"));
    grid->setGeometry(0, 0, 900, 600);
    grid->FGeneralTable = QStringLiteral("facts");
    grid->FListFields = QStringLiteral("facts.label,facts.qty,facts.price,facts.day,facts.note,"
                                       "facts.code,facts.amount,dict.title");
    grid->FSortField = QStringLiteral("facts.qty");
    form.resize(920, 640);
    form.show();
    app.processEvents();

    Watch watch(grid);
    const auto load = [&](const QString &footers) {
        grid->FListFooters = footers;
        watch.start();
        grid->dbExecute();
        watch.stop();
        return watch.clock.elapsed();
    };
    load(QString()); // warms the engine's caches, as the shell's run below finds them
    qint64 plain = load(QString());
    const qint64 firstPaint = watch.firstPaint;
    const qint64 gap = watch.longestGap;
    const qint64 bytes = grid->gridModel()->bytesHeld();
    const int loaded = grid->rowCount();
    // The machine's load changes from run to run (the engine's sort most of all), so loads
    // with and without footers take turns and the best of each stands.
    // GRID_BENCH_FOOTERS may name other footers, to see what each costs.
    const QString footers = qEnvironmentVariable(
        "GRID_BENCH_FOOTERS",
        QStringLiteral("Count:^,Sum:^,Average:^,Maximum:^,Distinct:^,Minimum:^,Sum:^,None:^"));
    qint64 withFooters = load(footers);
    for (int i = 0; i < 2; ++i) {
        plain = std::min(plain, load(QString()));
        withFooters = std::min(withFooters, load(footers));
    }
    std::printf("statement: %s\n", qPrintable(grid->FGetSqlStatement));
    qint64 shell = -1;
    qint64 textBytes = 0;
    if (!mysql) {
        QProcess sqlite;
        QElapsedTimer t;
        t.start();
        sqlite.setStandardOutputFile(QStringLiteral("/dev/null"));
        sqlite.start(QStringLiteral("sqlite3"), {rt.paths.DatabaseFile, grid->FGetSqlStatement});
        sqlite.waitForFinished(-1);
        shell = t.elapsed();
        QProcess count;
        count.start(QStringLiteral("sqlite3"), {rt.paths.DatabaseFile, grid->FGetSqlStatement});
        count.waitForStarted();
        while (count.waitForReadyRead(-1))
            textBytes += count.readAllStandardOutput().size();
        count.waitForFinished(-1);
    } else {
        // The text of the result as the client library hands it over.
        auto rs = rt.db().query(grid->FGetSqlStatement);
        while (rs && rs->next())
            for (int c = 0; c < rs->columnCount(); ++c)
                textBytes += rs->text(c).toUtf8().size() + 1;
    }

    // The engine alone: how long the statement takes to its first row (a DISTINCT with an
    // ORDER BY has the whole result to sort before it hands out any row).
    qint64 engineFirstRow = -1;
    if (auto reader = rt.db().openReader()) {
        QElapsedTimer t;
        t.start();
        auto rs = reader->query(grid->FGetSqlStatement);
        if (rs && rs->next())
            engineFirstRow = t.elapsed();
    }

    QElapsedTimer sortClock;
    sortClock.start();
    grid->sortByColumn(0, Qt::AscendingOrder);
    const qint64 sort = sortClock.elapsed();

    grid->FListFields = QStringLiteral("facts.label");
    grid->FFilter = QStringLiteral("facts.id < 0");
    grid->dbExecute();
    const qint64 after = grid->gridModel()->bytesHeld();

    std::printf("rows in the grid            %d\n", loaded);
    std::printf("first rows painted          %lld ms   (goal <= 150)\n", (long long)firstPaint);
    std::printf("engine's first row          %lld ms   (the statement alone, no grid)\n",
                (long long)engineFirstRow);
    std::printf("longest event gap           %lld ms   (goal <= 50)\n", (long long)gap);
    std::printf("whole load                  %lld ms\n", (long long)plain);
    if (shell >= 0)
        std::printf("sqlite3 shell to /dev/null  %lld ms   ratio %.2f (goal <= 1.5)\n",
                    (long long)shell, double(plain) / double(std::max<qint64>(1, shell)));
    std::printf(
        "grid memory                 %.1f MB, result text %.1f MB, ratio %.2f (goal <= 2)\n",
        bytes / 1e6, textBytes / 1e6, double(bytes) / double(std::max<qint64>(1, textBytes)));
    std::printf("memory after the next query %.3f MB\n", after / 1e6);
    std::printf("header-click sort           %lld ms   (goal <= 1000)\n", (long long)sort);
    std::printf("load with footers           %lld ms   +%.0f%% (goal <= 10%%)\n",
                (long long)withFooters,
                100.0 * double(withFooters - plain) / double(std::max<qint64>(1, plain)));
    if (mysql)
        rt.db().exec(QStringLiteral("DROP DATABASE grid_bench"));
    form.hide();
    rt.forms.clear();
    return 0;
}
