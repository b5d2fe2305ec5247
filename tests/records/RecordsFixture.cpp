/*
 * Builds the shared test project: a temporary folder holding the fixture's tables.ini, a runtime
 * loaded from it, and for engine tests a SQLite file or scratch MySQL database on which the schema
 * built from those definitions is created. run and scalar send SQL through the runtime's current
 * database and report engine errors as test failures.
 */
#include "RecordsFixture.h"

#include "project/Schema.h"
#include "records/TableDefinitions.h"
#include "db/MysqlDatabase.h"
#include "db/SqliteDatabase.h"

namespace recordstest
{

// Shared by every records test, whose expectations depend on this exact text: field prefixes
// decide required and foreign-key fields, "%" lines are calculated fields, "@n" lines are field
// attributes, and the "\r\n" inside the label expression stays literal text.
const char *const tablesIni = R"INI([customers]
isdictionary=1
-name=TEXT
_city=TEXT
*record_count=100
_photo=IMAGE
_cv=FILE

[colors]
isdictionary=True
_name=TEXT

[orders]
+id_customers=customers
>id_customers2=customers
%total=price*qty
%label=CASE WHEN qty^equally^1 THEN 'one'\r\nELSE 'many' END
%blank=
_price=CURRENCY
@1price="($ )"
@2price="( EUR)"
@4price=1
_qty=INTEGER
_paid=BOOLEAN
_ordered=DATE
_stamp=DATETIME
_at=TIME
_weight=REAL
-note=TEXT
@note=none
^id_colors=colors

[parts]
~id_orders=orders
_size=TEXT

[amounts]
IsDictionary=0
_amount=CURRENCY
@3amount=0
@4amount=1
_plain=CURRENCY
@3plain=$3
@4plain=true
_label=TEXT
@1label="ab"
@2label="(x)"
)INI";

Project::Project()
{
    // The trailing slash is needed because the ini path is built by appending a bare file name.
    rt.paths.ProjectFolder = dir.path() + u'/';
    testsupport::writeFile(dir.path(), QStringLiteral("tables.ini"), tablesIni);
    records::LoadTableDefinitions(rt, rt.paths.ProjectFolder + QStringLiteral("tables.ini"));
    rt.setUi(&ui);
    rt.setScriptHooks(&hooks);
}

void EngineTest::SetUp()
{
    platform::Runtime &r = rt();
    if (mysql()) {
        REQUIRE_MYSQL_OR_SKIP(login);
        scratch = std::make_unique<testsupport::ScratchMysqlDatabase>(*login);
        r.setDatabaseKind(platform::Dialect::MySql);
        r.mysql().setLogin(scratch->login());
        ASSERT_TRUE(r.mysql().connect()) << r.mysql().errorText().toStdString();
    } else {
        r.sqlite().setDatabaseFile(project.dir.filePath(QStringLiteral("sqlite.db")));
    }
    r.paths.DatabaseFile = project.dir.filePath(QStringLiteral("sqlite.db"));
    const QStringList statements = project::BuildSchemaStatements(r.schema(), r.dialect());
    ASSERT_FALSE(statements.isEmpty());
    // A fatal assertion inside run ends only run, so each call is wrapped to stop SetUp at the
    // first failing statement.
    for (const QString &sql : statements)
        ASSERT_NO_FATAL_FAILURE(run(sql));
}

void EngineTest::run(const QString &sql)
{
    ASSERT_TRUE(rt().db().exec(sql))
        << sql.toStdString() << ": " << rt().db().errorText().toStdString();
}

QString EngineTest::scalar(const QString &sql)
{
    auto rs = rt().db().query(sql);
    // A failed query or one without rows gives an empty text and a non-fatal failure, so the test
    // goes on.
    if (!rs || !rs->next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << rt().db().errorText().toStdString();
        return QString();
    }
    return rs->text(0);
}

std::string engineName(const ::testing::TestParamInfo<platform::Dialect> &info)
{
    // Names the instantiated tests; any dialect other than MySql is reported as "Sqlite".
    return info.param == platform::Dialect::MySql ? "MySql" : "Sqlite";
}

} // namespace recordstest
