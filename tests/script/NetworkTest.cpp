/*
 * Tests the HTTP client and the script functions built on it against the Python HTTP fixture on
 * loopback. A plain server and, when certificates could be made, an HTTPS server are started once
 * for the whole suite and shared by all tests; each test gets its own HttpClient with browser
 * headers. ScriptHttp turns responses into script outcomes that may raise, show an error or write
 * files. The last tests register the network functions in a Pascal engine and run or only compile
 * scripts against them.
 */
#include "LibNetwork.h"
#include "LibraryContext.h"
#include "LoopbackServers.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pascal/engine.h>

#include <gtest/gtest.h>

using namespace script;
using nettest::LoopbackServer;

namespace
{

class Http : public ::testing::Test
{
protected:
    // The servers are static, so they live from the first test of the suite to the last; tls stays
    // null when no certificates could be made, and only the HTTPS test then fails.
    static void SetUpTestSuite()
    {
        // Loopback requests must not be sent to a proxy named in the environment.
        for (const char *name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        // The plain server is always created; SetUp asserts that it runs before each test.
        plain = new LoopbackServer({QStringLiteral("http")});
        const QString certs = nettest::certificateFolder();
        if (!certs.isEmpty())
            tls = new LoopbackServer({QStringLiteral("http"), QStringLiteral("--tls"), certs});
    }
    static void TearDownTestSuite()
    {
        delete plain;
        delete tls;
        // Nulling both pointers leaves no dangling server if the suite is set up again.
        plain = tls = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(plain->isRunning()) << plain->error().toStdString();
        // Each test's fresh client gets the browser headers before its first request.
        useBrowserHeaders(client);
    }

    static LoopbackServer *plain;
    static LoopbackServer *tls;
    HttpClient client;
};

LoopbackServer *Http::plain = nullptr;
LoopbackServer *Http::tls = nullptr;

TEST_F(Http, GetFollowsRedirectsAndDecodesTheCharset)
{
    struct Case {
        const char *path;
        bool ok;
        QString text;
        QString error;
    };
    // A followed redirect gives the same text as "/hello", the Cyrillic text is decoded with the
    // charset the server names, and a 404 gives ok false, no text and the status line as the
    // error.
    const Case cases[] = {
        {"/hello", true, QStringLiteral("Hello, world"), {}},
        {"/redirect", true, QStringLiteral("Hello, world"), {}},
        {"/cyrillic", true, QStringLiteral("Привет"), {}},
        {"/missing", false, {}, QStringLiteral("HTTP/1.1 404 Not Found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse r = client.get(plain->url(QString::fromLatin1(c.path)));
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        EXPECT_EQ(decodedBody(r), c.text);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST_F(Http, SendsTheBrowserHeaders)
{
    const HttpResponse r = client.get(plain->url(QStringLiteral("/headers")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString headers = QString::fromUtf8(r.body);
    EXPECT_TRUE(headers.contains(QStringLiteral(
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\n")))
        << headers.toStdString();
    EXPECT_TRUE(headers.contains(QStringLiteral("Accept-Charset: UTF-8\n")));
    EXPECT_TRUE(headers.contains(QStringLiteral(
        "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0; "
        "MAAU)\n")));
}

TEST_F(Http, CookiesLastAsLongAsTheClient)
{
    // The cookie set by one request is sent by the same client on the next, while a second client
    // has none.
    ASSERT_TRUE(client.get(plain->url(QStringLiteral("/setcookie"))).ok);
    EXPECT_EQ(client.get(plain->url(QStringLiteral("/cookie"))).body, "session=abc123");
    HttpClient other;
    EXPECT_EQ(other.get(plain->url(QStringLiteral("/cookie"))).body, "");
}

TEST_F(Http, PostSendsFormEncodedFields)
{
    // Worked encoding: the space becomes '+', '&' and '=' inside a value are escaped, the Cyrillic
    // value is sent as UTF-8 percent bytes, and a field without '=' is passed as is.
    const QStringList fields = {QStringLiteral("name=John Smith"), QStringLiteral("q=a&b=c"),
                                QStringLiteral("ru=Привет"), QStringLiteral("flag")};
    const QByteArray expected =
        "application/x-www-form-urlencoded\n"
        "name=John+Smith&q=a%26b%3Dc&ru=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82&flag";
    // Both paths must answer from "/post" with the same body, so a redirected POST still arrives
    // as a POST with its fields.
    for (const char *path : {"/post", "/redirect-post"}) {
        SCOPED_TRACE(path);
        const HttpResponse r = client.post(plain->url(QString::fromLatin1(path)),
                                           formEncode(fields), "application/x-www-form-urlencoded");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.body, "/post\n" + expected);
    }
}

TEST_F(Http, FailuresEndInBoundedTime)
{
    // Both timeouts are set to 1000 ms, so the looping and stalled requests below fail quickly.
    client.setTimeouts(1000, 1000);
    EXPECT_FALSE(client.get(plain->url(QStringLiteral("/loop"))).ok);
    // Only HTTP and HTTPS: a script's address never reads local files.
    const HttpResponse file = client.get(QStringLiteral("file:///etc/hostname"));
    EXPECT_FALSE(file.ok);
    EXPECT_TRUE(file.body.isEmpty());
    const HttpResponse stalled = client.get(plain->url(QStringLiteral("/stall")));
    EXPECT_FALSE(stalled.ok);
    EXPECT_FALSE(stalled.error.isEmpty());
    // A port nobody listens on: the port of a server that has ended.
    int closedPort = 0;
    {
        // The server is started and ended inside this block, so its port refuses connections
        // afterwards.
        LoopbackServer once({QStringLiteral("http")});
        closedPort = once.port();
    }
    const HttpResponse refused =
        client.get(QStringLiteral("http://127.0.0.1:%1/hello").arg(closedPort));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST_F(Http, HttpsVerifiesTheServerCertificate)
{
    // The test fails rather than being skipped when the HTTPS server is missing.
    if (!tls || !tls->isRunning())
        GTEST_FAIL() << "no HTTPS test server (openssl and python3 are needed)";
    const QString url = tls->url(QStringLiteral("/hello"), true);

    HttpClient trusting;
    // The fixture's authority makes this client accept the server, while the default client,
    // below, must refuse it with an error and no body.
    trusting.setCaFile(nettest::caFile());
    const HttpResponse ok = trusting.get(url);
    EXPECT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(ok.body, "Hello, world");

    // The system's store does not know the test's authority.
    const HttpResponse refused = client.get(url);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.body.isEmpty());
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST_F(Http, ScriptFunctionsSwallowErrorsUnlessAskedToRaise)
{
    platform::RecordingUiServices ui;
    LibraryContext context;
    context.ui = &ui;
    // ScriptHttp works through the given context and this test's client.
    ScriptHttp http(context, client);

    EXPECT_EQ(http.get(plain->url(QStringLiteral("/hello")), false).text,
              QStringLiteral("Hello, world"));
    // Without the raise flag a 404 gives empty text, no raise and no message.
    ScriptHttpOutcome quiet = http.get(plain->url(QStringLiteral("/missing")), false);
    EXPECT_EQ(quiet.text, QString());
    EXPECT_FALSE(quiet.raise);
    EXPECT_TRUE(ui.messages.isEmpty());

    // With the raise flag a 404 raises with the status line and shows it once as an Error message.
    ScriptHttpOutcome loud = http.get(plain->url(QStringLiteral("/missing")), true);
    EXPECT_TRUE(loud.raise);
    EXPECT_EQ(loud.raiseMessage, QStringLiteral("HTTP/1.1 404 Not Found"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("HTTP/1.1 404 Not Found"));

    // The post here passes no raise flag and adds no message: the count stays at one.
    EXPECT_EQ(http.post(plain->url(QStringLiteral("/missing")), {QStringLiteral("a=1")}).text,
              QString());
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(Http, GetFileWritesWhatArrived)
{
    QTemporaryDir dir;
    LibraryContext context;
    context.projectFolder = dir.path();
    ScriptHttp http(context, client);

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ScriptHttpOutcome got =
        http.getFile(plain->url(QStringLiteral("/hello")), QStringLiteral("sub\\hello.txt"), false);
    EXPECT_TRUE(got.fileWritten);
    QFile file(dir.filePath(QStringLiteral("sub/hello.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Hello, world");

    // After a swallowed error the file still exists, holding what arrived: nothing.
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // A swallowed error still writes the file, empty, and counts it as written.
    EXPECT_TRUE(http.getFile(plain->url(QStringLiteral("/missing")), missing, false).fileWritten);
    EXPECT_EQ(QFileInfo(missing).size(), 0);

    // A file that cannot be written is no file.
    EXPECT_FALSE(http.getFile(plain->url(QStringLiteral("/hello")),
                              dir.filePath(QStringLiteral("no/such/folder/x.txt")), false)
                     .fileWritten);
}

TEST_F(Http, ScriptsCallTheHttpFunctions)
{
    QTemporaryDir dir;
    platform::RecordingUiServices ui;
    LibraryContext context;
    context.ui = &ui;
    context.projectFolder = dir.path();
    pascal::Engine engine;
    // Library types are registered before the functions; registerFunctions returns its errors as a
    // list instead of failing.
    registerLibraryTypes(engine);
    const QStringList errors = registerFunctions(engine, networkHandlers(context));
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QString out;
    // Everything the script writes is collected in out.
    engine.setOutputHandler([&out](const QString &s) { out += s; });
    const QString base = plain->url(QString());
    ASSERT_TRUE(engine.compile(
        QStringLiteral(
            "var L: TStringList; base: string;\n"
            "begin\n"
            "  base := '%1';\n"
            "  WriteLn(HTTPGet(base + '/redirect'));\n"
            "  WriteLn(HTTPGet(base + '/missing'));\n"
            "  try HTTPGet(base + '/missing', True); WriteLn('no') except WriteLn('raised') end;\n"
            "  HTTPGet(base + '/setcookie');\n"
            "  WriteLn(HTTPGet(base + '/cookie'));\n"
            "  WriteLn(HTTPGetFile(base + '/hello', 'got.txt'));\n"
            "  L := TStringList.Create;\n"
            "  L.Add('a=1 2');\n"
            "  L.Add('b=x&y');\n"
            "  WriteLn(HTTPPost(base + '/post', L));\n"
            "  L.Free;\n"
            "end.")
            .arg(base)))
        << engine.error().message.toStdString();
    ASSERT_TRUE(engine.execute()) << engine.error().message.toStdString();
    // The 404 without raise prints an empty line, the raising call is caught by the script, the
    // cookie persists between calls of one script, HTTPGetFile prints TRUE, and the post's reply
    // echoes path, content type and fields.
    EXPECT_EQ(out, QStringLiteral("Hello, world\n\nraised\nsession=abc123\nTRUE\n"
                                  "/post\napplication/x-www-form-urlencoded\na=1+2&b=x%26y\n"));
    // Only the raising call showed a message.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("HTTP/1.1 404 Not Found")});
    QFile file(dir.filePath(QStringLiteral("got.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Hello, world");
}

TEST(NetworkLibrary, EveryRoutineAndClassRegisters)
{
    LibraryContext context;
    pascal::Engine engine;
    registerLibraryTypes(engine);
    const QStringList errors = registerNetworkLibrary(engine, context);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // All calls sit under "if False", so compiling checks that every routine and class name
    // resolves while nothing runs and no network is used.
    EXPECT_TRUE(engine.compile(QStringLiteral(
        "var W: TWord; T: TTurboSmsUa; C: TClickatellCom; d: Double;\n"
        "begin\n"
        "  if False then begin\n"
        "    HTTPGetFile('', '', True); SendMail('h', 'u', 'p', 25, 'f', 't', 's', 'm', 'a');\n"
        "    PingEx('h', 1, d); W := TWord.Create; W.Open('x', True); W.Free;\n"
        "    T := TTurboSmsUa.Create; T.Free; C := TClickatellCom.Create; C.Free;\n"
        "  end;\n"
        "end.")))
        << engine.error().message.toStdString();
}

} // namespace
