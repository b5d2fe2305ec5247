/*
 * Tests the SQL access layer in three parts: named-parameter scanning, a fixture run against both
 * SQLite and MySQL, and cases for one engine only. The fixture checks that the same statements,
 * parameters and result reading behave alike on both engines. Each parameterised test gets a fresh
 * table t from SetUp, writes through exec and reads through query and the result set it returns.
 * It checks errorText, lastInsertId or changedRows right after the call they describe. The SQLite
 * tests also cover a reader connection from openReader, waiting on a locked file, and interrupt,
 * and the MySQL test covers a failed connect.
 */
#include "TestSupport.h"
#include "db/MysqlDatabase.h"
#include "db/SqlParameters.h"
#include "db/SqliteDatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace platform;

TEST(SqlParameters, FindsNamesOutsideQuotedTextAndComments)
{
    // Each case gives the SQL, the parameter names expected in order of appearance, and the text
    // with each name replaced by a question mark.
    struct Case {
        const char *sql;
        QStringList names;
        const char *positional;
    };
    const Case cases[] = {
        {"UPDATE t SET a=:photo, b=:cv WHERE id=1",
         {"photo", "cv"},
         "UPDATE t SET a=?, b=? WHERE id=1"},
        {"SELECT ':x', \":y\", `:z` FROM t WHERE a=:a",
         {"a"},
         "SELECT ':x', \":y\", `:z` FROM t WHERE a=?"},
        {"SELECT 'it''s :no' , :yes", {"yes"}, "SELECT 'it''s :no' , ?"},
        {"SELECT '12:30' -- :comment\n, :p /* :c */",
         {"p"},
         "SELECT '12:30' -- :comment\n, ? /* :c */"},
        {"SELECT a::text, :ok", {"ok"}, "SELECT a::text, ?"},
    };
    for (const Case &c : cases) {
        const ParameterScan scan = scanNamedParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(scan.names, c.names) << c.sql;
        EXPECT_EQ(scan.positional, QString::fromUtf8(c.positional)) << c.sql;
    }
}

// The same checks on both engines: the program's SQL runs on either.
class DatabaseBothEngines : public ::testing::TestWithParam<Dialect>
{
protected:
    // SQLite gets a file in the temporary folder, while MySQL gets a scratch database built from
    // the login and m_db is its connection.
    void SetUp() override
    {
        if (GetParam() == Dialect::Sqlite) {
            auto db = std::make_unique<SqliteDatabase>();
            db->setDatabaseFile(m_dir.filePath(QStringLiteral("t.db")));
            m_db = std::move(db);
        } else {
            REQUIRE_MYSQL_OR_SKIP(login);
            m_scratch = std::make_unique<testsupport::ScratchMysqlDatabase>(*login);
            m_db = m_scratch->connect();
            ASSERT_TRUE(m_db);
        }
        // The two CREATE statements differ only where the dialects do: AUTO_INCREMENT versus
        // AUTOINCREMENT, and DATETIME versus TEXT for d. MEDIUMBLOB is needed because a MySQL BLOB
        // holds at most 64 KB and the blob test stores about 3 MB.
        const bool my = GetParam() == Dialect::MySql;
        ASSERT_TRUE(m_db->exec(my ? "CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY "
                                    "AUTO_INCREMENT, name TEXT, n INTEGER, r REAL, pic "
                                    "MEDIUMBLOB, d DATETIME)"
                                  : "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "name TEXT, n INTEGER, r REAL, pic BLOB, d TEXT)"))
            << m_db->errorText().toStdString();
    }

    // Members are destroyed in reverse order, so m_db goes first, then m_scratch, then the folder
    // holding the SQLite file.
    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::ScratchMysqlDatabase> m_scratch;
    std::unique_ptr<Database> m_db;
};

TEST_P(DatabaseBothEngines, BlobParametersRoundTripEveryByte)
{
    // Since 31 is odd, i * 31 % 256 runs through all 256 byte values in every 256 steps. The
    // length 3 * 1024 * 1024 + 7 = 3145735 bytes leaves a final partial run of 7.
    QByteArray bytes;
    for (int i = 0; i < 3 * 1024 * 1024 + 7; ++i)
        bytes.append(char(i * 31 % 256));
    // The literal 'Ann :x' is inside quotes, so only :pic is bound.
    ASSERT_TRUE(
        m_db->exec("INSERT INTO t (name, pic) VALUES ('Ann :x', :pic)", {BlobParam{"pic", bytes}}))
        << m_db->errorText().toStdString();
    const qint64 id = m_db->lastInsertId();
    EXPECT_GT(id, 0);
    // An empty array is bound as a separate case, and the ids are expected to rise by one per
    // insert.
    ASSERT_TRUE(m_db->exec("INSERT INTO t (name, pic) VALUES ('empty', :pic)",
                           {BlobParam{"pic", QByteArray("")}}));
    EXPECT_EQ(m_db->lastInsertId(), id + 1);

    auto rs = m_db->query(QStringLiteral("SELECT name, pic FROM t WHERE id = %1").arg(id));
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->text(0), "Ann :x");
    // The column must come back classed as a blob with every byte intact.
    EXPECT_EQ(rs->valueClass(1), ValueClass::Blob);
    EXPECT_EQ(rs->blob(1), bytes);
    EXPECT_FALSE(rs->next());

    // A query may take parameters too.
    rs = m_db->query("SELECT COUNT(*) FROM t WHERE pic = :pic", {BlobParam{"pic", bytes}});
    ASSERT_TRUE(rs) << m_db->errorText().toStdString();
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->integer(0), 1);
}

TEST_P(DatabaseBothEngines, ColumnNamesAndValueClasses)
{
    ASSERT_TRUE(m_db->exec("INSERT INTO t (name, n, r, d) VALUES ('Ünïcødé ✓', 42, 2.5, "
                           "'2024-02-29 13:45:00')"));
    auto rs = m_db->query("SELECT id, name, n, r, pic, d FROM t");
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->columnCount(), 6);
    EXPECT_EQ(rs->columnName(1), "name");
    // columnIndex matches names regardless of case.
    EXPECT_EQ(rs->columnIndex("NAME"), 1);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->valueClass(0), ValueClass::Integer);
    EXPECT_EQ(rs->text(1), QString::fromUtf8("Ünïcødé ✓"));
    EXPECT_EQ(rs->valueClass(2), ValueClass::Integer);
    EXPECT_EQ(rs->integer(2), 42);
    EXPECT_EQ(rs->valueClass(3), ValueClass::Float);
    EXPECT_DOUBLE_EQ(rs->real(3), 2.5);
    // pic was never set, so column 4 is NULL both as a flag and as a value.
    EXPECT_TRUE(rs->isNull(4));
    EXPECT_TRUE(rs->value(4).isNull());
    // Only the first 19 characters are compared, the length of 2024-02-29 13:45:00, so anything an
    // engine appends after the seconds does not matter.
    EXPECT_EQ(rs->text(5).left(19), "2024-02-29 13:45:00");
    // Only MySQL is expected to report a DateTime class, since the SQLite table stores d as TEXT.
    if (GetParam() == Dialect::MySql) {
        EXPECT_EQ(rs->valueClass(5), ValueClass::DateTime);
    }
}

TEST_P(DatabaseBothEngines, ErrorsAreReportedWithTheEngineText)
{
    EXPECT_FALSE(m_db->exec("INSERT INTO missing_table VALUES (1)"));
    // The engine's own message must name the missing table.
    EXPECT_TRUE(m_db->errorText().contains("missing_table")) << m_db->errorText().toStdString();
    // A query that cannot be prepared returns nullptr and still leaves error text.
    EXPECT_EQ(m_db->query("SELEC nonsense"), nullptr);
    EXPECT_FALSE(m_db->errorText().isEmpty());
    // The connection is still usable afterwards.
    EXPECT_TRUE(m_db->exec("INSERT INTO t (name) VALUES ('ok');"));
}

// A value can never smuggle a second statement into a call.
TEST_P(DatabaseBothEngines, OneStatementPerCall)
{
    // Neither call may run any part of a two-statement text. The final count of 1 shows the INSERT
    // of 2 was not done either.
    EXPECT_FALSE(m_db->exec("INSERT INTO t (n) VALUES (2); DELETE FROM t"));
    EXPECT_FALSE(m_db->query("SELECT 1; DELETE FROM t"));
    // A trailing comment and an empty statement after the only real one are still accepted.
    EXPECT_TRUE(m_db->exec("INSERT INTO t (n) VALUES (3); -- done\n;"))
        << m_db->errorText().toStdString();
    auto rs = m_db->query("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->integer(0), 1);
}

// An UPDATE counts the rows it found, also when it stores the values they already had.
TEST_P(DatabaseBothEngines, ChangedRowsCountFoundRows)
{
    ASSERT_TRUE(m_db->exec("INSERT INTO t (n) VALUES (5)"));
    // The row already holds 5, so an engine counting only changed values would report 0 here; the
    // expected 1 is the row found.
    ASSERT_TRUE(m_db->exec("UPDATE t SET n = 5"));
    EXPECT_EQ(m_db->changedRows(), 1);
    ASSERT_TRUE(m_db->exec("UPDATE t SET n = 6 WHERE id = 999"));
    EXPECT_EQ(m_db->changedRows(), 0);
}

// Rows arrive while they are read; another statement in between still sees every row of both.
TEST_P(DatabaseBothEngines, ResultsStreamAndInterleave)
{
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(
            m_db->exec(QStringLiteral("INSERT INTO t (n, name) VALUES (%1, 'r%1')").arg(i)));
    // The 300 rows were inserted one call each, and this result reads them in order of n, so row k
    // holds k.
    auto outer = m_db->query("SELECT n FROM t ORDER BY n");
    ASSERT_TRUE(outer);
    int seen = 0;
    while (outer->next()) {
        EXPECT_EQ(outer->integer(0), seen);
        // At row 10, a second query and an UPDATE run on the same connection while the outer
        // result is still open. The outer loop must still reach all 300 rows.
        if (seen == 10) {
            auto inner = m_db->query("SELECT COUNT(*) FROM t");
            ASSERT_TRUE(inner && inner->next()) << m_db->errorText().toStdString();
            EXPECT_EQ(inner->integer(0), 300);
            // Changing name on n = 299 leaves the sort key alone, so the outer order stays 0 to
            // 299.
            ASSERT_TRUE(m_db->exec("UPDATE t SET name = 'x' WHERE n = 299"));
        }
        ++seen;
    }
    EXPECT_EQ(seen, 300);
    EXPECT_TRUE(outer->errorText().isEmpty());
    // A result dropped half read leaves the connection usable.
    auto half = m_db->query("SELECT n FROM t");
    ASSERT_TRUE(half && half->next());
    // Dropping a result after one row must not block the next query, and the query named after
    // also shows that the UPDATE made mid-read was stored.
    half.reset();
    auto after = m_db->query("SELECT name FROM t WHERE n = 299");
    ASSERT_TRUE(after && after->next());
    EXPECT_EQ(after->text(0), "x");
}

// Typed parameters bind values as well as bytes.
TEST_P(DatabaseBothEngines, TypedParameters)
{
    // The apostrophe in O'Brien would end a quoted SQL literal, so finding the row again through
    // the WHERE shows the values are bound, not spliced into the text.
    ASSERT_TRUE(m_db->exec("INSERT INTO t (name, n, r) VALUES (:name, :n, :r)",
                           {BlobParam::of("name", QStringLiteral("O'Brien ✓")),
                            BlobParam::of("n", qint64(2000000000)), BlobParam::of("r", 2.5)}))
        << m_db->errorText().toStdString();
    auto rs = m_db->query("SELECT name, n, r FROM t WHERE name = :name AND n = :n",
                          {BlobParam::of("name", QStringLiteral("O'Brien ✓")),
                           BlobParam::of("n", qint64(2000000000))});
    ASSERT_TRUE(rs && rs->next()) << m_db->errorText().toStdString();
    EXPECT_EQ(rs->text(0), QStringLiteral("O'Brien ✓"));
    EXPECT_EQ(rs->integer(1), qint64(2000000000));
    EXPECT_DOUBLE_EQ(rs->real(2), 2.5);
}

// The name function gives the instances the suffixes Sqlite and MySql instead of index numbers.
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseBothEngines,
                         ::testing::Values(Dialect::Sqlite, Dialect::MySql), [](const auto &info) {
                             return info.param == Dialect::Sqlite ? "Sqlite" : "MySql";
                         });

TEST(SqliteDatabase, MissingFileIsNotCreatedWhenCreationIsOff)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    db.setDatabaseFile(dir.filePath("absent.db"));
    // With creation off, opening the absent file fails, so exec returns false and leaves no file
    // behind.
    db.setCreateIfMissing(false);
    EXPECT_FALSE(db.exec("PRAGMA foreign_keys=ON;"));
    EXPECT_FALSE(QFile::exists(dir.filePath("absent.db")));
}

TEST(SqliteDatabase, WriteWaitsForAReaderOfTheSameFileInsteadOfFailing)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    db.setDatabaseFile(dir.filePath("t.db"));
    ASSERT_TRUE(db.exec("CREATE TABLE t (n INTEGER)"));
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1), (2), (3)"));
    // openReader returns a second connection to the same file, and its open result keeps a read in
    // progress.
    std::unique_ptr<Database> reader = db.openReader();
    ASSERT_TRUE(reader);
    std::unique_ptr<ResultSet> rows = reader->query("SELECT n FROM t");
    ASSERT_TRUE(rows && rows->next()); // the reader now holds the file
    // It reads on for a while on its own thread, as the grid's reader does.
    std::thread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        while (rows->next()) {
        }
        rows.reset();
    });
    // This INSERT must wait until the other thread drops the reader's result about 300 ms later,
    // and then succeed rather than fail on the locked file.
    EXPECT_TRUE(db.exec("INSERT INTO t VALUES (4)")) << db.errorText().toStdString();
    finish.join();
    std::unique_ptr<ResultSet> count = db.query("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(count && count->next());
    // The count is the three original rows plus the one written while the reader was open.
    EXPECT_EQ(count->integer(0), 4);
}

TEST(SqliteDatabase, InterruptEndsAWaitForTheFile)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    db.setDatabaseFile(dir.filePath("t.db"));
    ASSERT_TRUE(db.exec("CREATE TABLE t (n INTEGER)"));
    std::unique_ptr<Database> reader = db.openReader();
    ASSERT_TRUE(reader);
    SqliteDatabase writer; // another program writing for a long while
    writer.setDatabaseFile(dir.filePath("t.db"));
    // An exclusive transaction on a second connection holds the file, so the reader's query
    // blocks.
    ASSERT_TRUE(writer.exec("BEGIN EXCLUSIVE"));
    QElapsedTimer clock;
    clock.start();
    bool read = true;
    // read starts true, so false after the join proves the query returned nullptr.
    std::thread waiting([&] { read = reader->query("SELECT n FROM t") != nullptr; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // interrupt is called from the main thread while the other thread is blocked inside query.
    reader->interrupt();
    waiting.join();
    // Well before the wait's own end of 5 s.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(read);
    ASSERT_TRUE(writer.exec("COMMIT"));
}

TEST(MysqlDatabase, UnreachableServerGivesAnError)
{
    MysqlDatabase db;
    MysqlLogin login;
    login.host = "127.0.0.1";
    login.port = 1; // nothing listens there
    login.user = "nobody";
    db.setLogin(login);
    // connect fails with error text that mentions connecting; afterwards isConnected stays false
    // and exec fails too.
    EXPECT_FALSE(db.connect());
    EXPECT_TRUE(db.errorText().contains("connect", Qt::CaseInsensitive))
        << db.errorText().toStdString();
    EXPECT_FALSE(db.isConnected());
    EXPECT_FALSE(db.exec("SELECT 1"));
}
