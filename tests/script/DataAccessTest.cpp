// Database components a script makes itself: its own MariaDB connection with queries, and
// parameterised statements on the project's SQLite connection.

#include "PacksHost.h"

#include <QRegularExpression>

using packstest::PacksHost;

TEST(ScriptDataAccess, MyQueryReadsRowsOfItsOwnConnection)
{
    REQUIRE_MYSQL_OR_SKIP(server);
    testsupport::ScratchMysqlDatabase scratch(*server);
    PacksHost p("data_access.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    const QVariantList login{server->host, server->port, server->user, scratch.name()};
    EXPECT_EQ(p.call("MyQueryRoundTrip", login), "3:Ann,Иван,Zoë,31 True 0 False Bo");
    // A wrong password, a query without a connection and a missing table are errors the
    // script catches.
    EXPECT_EQ(p.call("MyErrors", login), "refused The query has no connection missing");
}

TEST(ScriptDataAccess, SqliteStatementBindsNamedParametersAndBlobs)
{
    PacksHost p("data_access.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    const QString blob = p.dir.filePath("blob.bin");
    testsupport::writeFile(p.dir.path(), "blob.bin", QByteArray("\x00\x01\x02\x03\xff", 5));
    EXPECT_EQ(p.call("SqliteParams", {blob}),
              "2 3 name 2 it's :size; DROP TABLE files 5 True False 5 012 nil refused");
    auto r = p.rt.sqlite().query("SELECT data, size FROM files ORDER BY id");
    ASSERT_TRUE(r && r->next());
    EXPECT_EQ(r->blob(0), QByteArray("\x00\x01\x02\x03\xff", 5));
    EXPECT_EQ(r->integer(1), 5);
    ASSERT_TRUE(r->next());
    EXPECT_EQ(r->integer(1), 7);
}

TEST(ScriptDataAccess, PackClassesRegisterWithoutErrors)
{
    PacksHost p("data_access.pas");
    ASSERT_TRUE(p.ran);
    const QRegularExpression ours("TMyConnection|TMyQuery|TSQLConnection|TParam|TList|TRegistry|"
                                  "TBitmap|TPicture|TImage|TCanvas|TPen|TBrush|TApplication|"
                                  "TMainMenu|TPrinter|TComPort|TTree");
    const QStringList errors = p.log.filter("script library:").filter(ours);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_FALSE(p.log.isEmpty()); // the host reports its steps here
}
