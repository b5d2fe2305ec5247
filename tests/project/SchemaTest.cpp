/*
 * Tests that turn tables.ini text or files into CREATE TABLE statements in the SQLite and MySQL
 * dialects, comparing exact text first and then running the sample project's statements on a
 * temporary SQLite file and, when a MySQL login is available, a scratch MariaDB database. The
 * anonymous helpers wrap project::BuildSchemaStatements around ReadTableSchemaFromText or
 * ReadTableSchema and pick the dialect from a bool. The run-time tests then insert rows to prove
 * that the generated foreign keys cascade, that defaults apply and that quoted reserved names
 * work.
 */
#include "project/Schema.h"
#include "project/TablesIni.h"
#include "db/SqlDialect.h"
#include "TestSupport.h"
#include "db/SqliteDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Maps the flag to a dialect so case tables can carry a plain bool instead of a dialect reference.
const platform::SqlDialect &dialect(bool mysql)
{
    return mysql ? platform::SqlDialect::mysql() : platform::SqlDialect::sqlite();
}

// skip names a table to leave out; the test of [C] skipped by "c" shows the match ignores case.
QStringList BuildSchemaStatementsFromText(const QString &ini, bool mysql,
                                          const QString &skip = QString())
{
    return project::BuildSchemaStatements(project::ReadTableSchemaFromText(ini), dialect(mysql),
                                          skip);
}

QStringList BuildSchemaStatementsFromFile(const QString &path, bool mysql)
{
    return project::BuildSchemaStatements(project::ReadTableSchema(path), dialect(mysql));
}

// The expected statements show what each key prefix means: '-' is NOT NULL, '_' nullable, '@' a
// default for that column, '+' a NOT NULL reference, '^' a nullable reference with ON DELETE
// CASCADE; an IMAGE column also gets a TEXT column named with a _filename suffix.
const char *OrdersIni = "[orders]\n"
                        "-number=TEXT\n"
                        "@number=new\n"
                        "_total=CURRENCY\n"
                        "_scan=IMAGE\n"
                        "+client=clients\n"
                        "^item=items\n";

QString one(const QString &ini, bool mysql)
{
    const QStringList list = BuildSchemaStatementsFromText(ini, mysql);
    // Any count other than one becomes a marker text, so a wrong count shows in the EXPECT_EQ
    // message instead of failing on first() of an empty list.
    return list.size() == 1 ? list.first() : QStringLiteral("<%1 statements>").arg(list.size());
}

} // namespace

TEST(Schema, OrdersExampleInBothDialects)
{
    EXPECT_EQ(one(OrdersIni, false).toStdString(),
              "CREATE TABLE IF NOT EXISTS \"orders\" (id INTEGER PRIMARY KEY ASC AUTOINCREMENT, "
              "\"number\" TEXT NOT NULL DEFAULT 'new', \"total\" REAL, \"scan\" BLOB, "
              "\"scan_filename\" TEXT, \"client\" INTEGER NOT NULL, \"item\" INTEGER, "
              "FOREIGN KEY(\"client\") REFERENCES \"clients\"(id), "
              "FOREIGN KEY(\"item\") REFERENCES \"items\"(id) ON DELETE CASCADE);");
    // On MySQL the TEXT default 'new' is dropped, every column states NULL or NOT NULL, each
    // foreign key gets a constraint named table_column, and the statement ends with an engine and
    // character set clause.
    EXPECT_EQ(one(OrdersIni, true).toStdString(),
              "CREATE TABLE IF NOT EXISTS `orders` (id INTEGER NOT NULL PRIMARY KEY "
              "AUTO_INCREMENT, `number` TEXT NOT NULL, `total` REAL NULL, `scan` MEDIUMBLOB NULL, "
              "`scan_filename` TEXT NULL, `client` INTEGER NOT NULL, `item` INTEGER NULL, "
              "CONSTRAINT `orders_client` FOREIGN KEY(`client`) REFERENCES `clients`(id), "
              "CONSTRAINT `orders_item` FOREIGN KEY(`item`) REFERENCES `items`(id) ON DELETE CASCADE) "
              "ENGINE=INNODB DEFAULT CHARACTER SET=utf8;");
}

TEST(Schema, ColumnShapes)
{
    struct Case {
        // Column text expected between the id column and the closing part; empty means the section
        // adds no column.
        const char *keys; // the body of a section [t]
        bool mysql;
        const char *columns; // what follows the id column, up to the closing part
    };
    // Worth noting: isdictionary and '%' calculated keys add no column; DATETIME is TEXT on
    // SQLite; CURRENCY is REAL in both; a '>' reference keeps its default quoted as '3' while an
    // INTEGER default is bare; '~' is a NOT NULL reference with cascade.
    const Case cases[] = {
        {"isdictionary=1\n", false, ""},
        {"isdictionary=1\n", true, ""},
        {"_at=DATETIME\n", false, ", \"at\" TEXT"},
        {"_at=DATETIME\n", true, ", `at` DATETIME NULL"},
        {"_s=TEXT\n@s=x\n", false, ", \"s\" TEXT DEFAULT 'x'"},
        {"_s=TEXT\n@s=x\n", true, ", `s` TEXT NULL"},
        {"_n=INTEGER\n@n=1\n", false, ", \"n\" INTEGER DEFAULT 1"},
        {"_c=CURRENCY\n@c=0.5\n", false, ", \"c\" REAL DEFAULT 0.5"},
        {"_c=CURRENCY\n@c=0.5\n", true, ", `c` REAL NULL DEFAULT 0.5"},
        {"_b=BOOLEAN\n", true, ", `b` INTEGER NULL"},
        {"-doc=FILE\n", false, ", \"doc\" BLOB NOT NULL, \"doc_filename\" TEXT NOT NULL"},
        {"-doc=FILE\n", true, ", `doc` MEDIUMBLOB NOT NULL, `doc_filename` TEXT NOT NULL"},
        {"*record_count=100\n", false, ", \"record_count\" INTEGER"},
        {"%full=a || b\n", false, ""},
        {"_x=VARCHAR(20)\n", true, ", `x` VARCHAR(20) NULL"},
        {">ref=other\n@ref=3\n", false,
         ", \"ref\" INTEGER DEFAULT '3', FOREIGN KEY(\"ref\") REFERENCES \"other\"(id)"},
        {"~owner=other\n", true,
         ", `owner` INTEGER NOT NULL, CONSTRAINT `t_owner` FOREIGN KEY(`owner`) REFERENCES "
         "`other`(id) ON DELETE CASCADE"},
        // A quote in a default stays inside the literal.
        {"_s=TEXT\n@s=O'Brien\n", false, ", \"s\" TEXT DEFAULT 'O''Brien'"},
    };
    for (const Case &c : cases) {
        const QString head = c.mysql ? "CREATE TABLE IF NOT EXISTS `t` (id INTEGER NOT NULL "
                                       "PRIMARY KEY AUTO_INCREMENT"
                                     : "CREATE TABLE IF NOT EXISTS \"t\" (id INTEGER PRIMARY KEY "
                                       "ASC AUTOINCREMENT";
        // Only the columns differ between cases, so the opening with the id column and the closing
        // part are fixed per dialect.
        const QString tail =
            c.mysql ? ") ENGINE=INNODB DEFAULT CHARACTER SET=utf8;" : QStringLiteral(");");
        EXPECT_EQ(one(QStringLiteral("[t]\n") + c.keys, c.mysql).toStdString(),
                  (head + c.columns + tail).toStdString())
            << c.keys << (c.mysql ? " (MySQL)" : " (SQLite)");
    }
}

TEST(Schema, SectionsInFileOrderAndSkippedTable)
{
    // b comes before a to show the statements keep file order rather than sorting by name.
    const QString ini = "[b]\n-x=TEXT\n[a]\n-y=TEXT\n[C]\n";
    const QStringList all = BuildSchemaStatementsFromText(ini, false);
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[0].contains("\"b\""));
    EXPECT_TRUE(all[1].contains("\"a\""));
    EXPECT_EQ(BuildSchemaStatementsFromText(ini, false, "c").size(), 2);
    // A missing file yields no statements instead of an error.
    EXPECT_TRUE(BuildSchemaStatementsFromFile("/no/such/tables.ini", false).isEmpty());
}

namespace {

// Inserts a person with a call and deletes the person: the call must go with it.
void checkCascade(platform::Database &db, bool textDefaults)
{
    // The country row is inserted before any person.
    ASSERT_TRUE(db.exec("INSERT INTO countries (name) VALUES ('Norway')")) << db.errorText().toStdString();
    ASSERT_TRUE(db.exec("INSERT INTO people (lastname) VALUES ('Berg')")) << db.errorText().toStdString();
    // The new person's key is taken from the connection and used as id_people of the call.
    const qint64 person = db.lastInsertId();
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO calls (id_people, called_at) VALUES (%1, "
                                       "'2025-01-02 10:00:00')")
                            .arg(person)))
        << db.errorText().toStdString();
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM people WHERE id = %1").arg(person)));
    auto rs = db.query("SELECT COUNT(*) FROM calls");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->integer(0), 0);
    // Defaults of the sample apply.
    ASSERT_TRUE(db.exec("INSERT INTO people (lastname) VALUES ('Dahl')"));
    // active and status are given no values, so what is read comes from the defaults in the sample
    // tables.ini.
    rs = db.query("SELECT active, status FROM people");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->integer(0), 1);
    // MySQL keeps no defaults on TEXT columns.
    if (textDefaults) {
        EXPECT_EQ(rs->text(1), "new");
    } else {
        EXPECT_TRUE(rs->isNull(1));
    }
}

const QString SampleTables()
{
    // The sample lives in the source tree, so the test reads the same file the project ships.
    return testsupport::sourceFolder() + "/examples/contacts/tables.ini";
}

} // namespace

TEST(Schema, SampleProjectStatementsRunOnSqlite)
{
    QTemporaryDir dir;
    platform::SqliteDatabase db;
    db.setDatabaseFile(dir.filePath("s.db"));
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys=ON;"));
    const QStringList statements = BuildSchemaStatementsFromFile(SampleTables(), false);
    // The sample must give at least four tables, which checkCascade needs: countries, people,
    // calls and companies.
    ASSERT_GE(statements.size(), 4);
    for (const QString &sql : statements)
        ASSERT_TRUE(db.exec(sql)) << sql.toStdString() << "\n" << db.errorText().toStdString();
    checkCascade(db, true);
}

TEST(Schema, SampleProjectStatementsRunOnMariaDb)
{
    // Skips the test when no MySQL login is configured; otherwise login gives the connection
    // details.
    REQUIRE_MYSQL_OR_SKIP(login);
    testsupport::ScratchMysqlDatabase scratch(*login);
    auto db = scratch.connect();
    ASSERT_TRUE(db);
    const QStringList statements = BuildSchemaStatementsFromFile(SampleTables(), true);
    // companies refers to countries, which comes later in the file.
    ASSERT_TRUE(db->exec("SET foreign_key_checks = 0;"));
    for (const QString &sql : statements)
        ASSERT_TRUE(db->exec(sql)) << sql.toStdString() << "\n" << db->errorText().toStdString();
    // Checks come back on before checkCascade so the cascade and the refused insert below are
    // tested with enforcement active.
    ASSERT_TRUE(db->exec("SET foreign_key_checks = 1;"));
    checkCascade(*db, false);
    // A reference to a missing row is refused once the checks are on again.
    EXPECT_FALSE(db->exec("INSERT INTO companies (name, id_countries) VALUES ('X', 999)"));
}

namespace {

// Tables and columns with reserved names can be created and referred to.
const char *ReservedNamesIni = "[group]\n_name=TEXT\n[order]\n+group=group\n^key=group\n";

// group, order and key are reserved words, so each statement and insert succeeds only if every
// name is quoted with the dialect's quote character.
void runReservedNames(platform::Database &db, bool mysql)
{
    for (const QString &sql : BuildSchemaStatementsFromText(ReservedNamesIni, mysql))
        ASSERT_TRUE(db.exec(sql)) << sql.toStdString() << "\n" << db.errorText().toStdString();
    const QString q = mysql ? "`" : "\"";
    ASSERT_TRUE(db.exec("INSERT INTO " + q + "group" + q + " (name) VALUES ('a')"));
    const qint64 id = db.lastInsertId();
    // %1 is the quote character and %2 the new group id, used for both the NOT NULL and the
    // cascading reference.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO %1order%1 (%1group%1, %1key%1) VALUES (%2, %2)")
                            .arg(q)
                            .arg(id)))
        << db.errorText().toStdString();
}

} // namespace

TEST(Schema, ReservedNamesOnSqlite)
{
    QTemporaryDir dir;
    platform::SqliteDatabase db;
    db.setDatabaseFile(dir.filePath("s.db"));
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys=ON;"));
    runReservedNames(db, false);
}

TEST(Schema, ReservedNamesOnMariaDb)
{
    REQUIRE_MYSQL_OR_SKIP(login);
    testsupport::ScratchMysqlDatabase scratch(*login);
    auto db = scratch.connect();
    ASSERT_TRUE(db);
    runReservedNames(*db, true);
}
