// The server spoken to over real loopback connections.
#include "http_client.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sys/stat.h>
#include <thread>

using namespace pellory;
using namespace pellory::test;

namespace
{

// Deterministic bytes from a fixed seed, each the low byte of one generator output, so a failing
// size or content can be reproduced.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// A minimal HTTP/1.1 GET with a Host line. extra is inserted before the closing empty line and
// must end in CRLF itself.
std::string get(const std::string &target, const std::string &extra = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

class ServerTest : public ::testing::Test
{
protected:
    // Each test gets a fresh www/ whose names are chosen against the parser and the path rules. It
    // holds a percent-encoded name and a name with a space, doc next to docHTTP.html, and a secret
    // file one level above www/. It also holds symlinks that stay inside or lead out relatively,
    // absolutely and through a directory link, and a FIFO, which blocks a plain open for reading.
    ServerTest()
    {
        folder.put("index.html", "<h1>home</h1>");
        folder.put("img/logo.PNG", "png bytes");
        folder.put("page.htm", "old page");
        folder.put("a%20b.txt", "percent name");
        folder.put("a b.txt", "space name");
        folder.put("doc", "the doc file");
        folder.put("docHTTP.html", "wrong file");
        folder.put("sub/inner.txt", "inner");
        std::ofstream(folder.path() / "secret.txt") << "SECRET";
        std::filesystem::create_symlink("img/logo.PNG", folder.www() / "link-inside");
        std::filesystem::create_symlink("../secret.txt", folder.www() / "escape");
        std::filesystem::create_symlink(folder.path() / "secret.txt", folder.www() / "escape-abs");
        std::filesystem::create_directory_symlink("..", folder.www() / "up");
        mkfifo((folder.www() / "fifo").c_str(), 0600);
    }

    Settings settings() const
    {
        Settings s;
        s.BaseDirectory = folder.www().string() + "/";
        return s;
    }

    ScratchFolder folder;
};

} // namespace

struct ServedCase {
    const char *target;
    const char *body;
    const char *contentType;
};

class ServedFiles : public ServerTest, public ::testing::WithParamInterface<ServedCase>
{
};

TEST_P(ServedFiles, AnswerCarriesTheFileAndTheFixedHeaderLines)
{
    RunningServer server(settings());
    HttpClient client(server.port());
    ASSERT_TRUE(client.send(get(GetParam().target)));
    auto r = client.readResponse();
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.body, GetParam().body);
    // The header lines after the date are fixed in order and content; only the status line and the
    // Date line before them are matched by pattern.
    std::string expectedTail =
        "\r\nServer: Pellory\r\nContent-Length: " + std::to_string(r.body.size()) +
        "\r\nContent-Type: " + GetParam().contentType + "\r\n\r\n";
    // The day of the month has no leading zero, while hours, minutes and seconds always take two
    // digits.
    std::regex shape("HTTP/1\\.1 200 OK\r\nDate: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9][0-9]? "
                     "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} "
                     "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT");
    ASSERT_GT(r.head.size(), expectedTail.size());
    EXPECT_TRUE(std::regex_match(r.head.substr(0, r.head.size() - expectedTail.size()), shape))
        << r.head;
    EXPECT_TRUE(r.head.ends_with(expectedTail)) << r.head;
    // Keep-alive: the same connection takes another request.
    ASSERT_TRUE(client.send(get("/")));
    EXPECT_EQ(client.readResponse().body, "<h1>home</h1>");
}

// A query never changes the file served. link-inside is served as text/html because its own name
// has no extension. /docHTTP.html gets the doc file because the parser cuts the name at HTTP.
INSTANTIATE_TEST_SUITE_P(
    Requests, ServedFiles,
    ::testing::Values(ServedCase{"/", "<h1>home</h1>", "text/html"},
                      ServedCase{"/?a=1", "<h1>home</h1>", "text/html"},
                      ServedCase{"/img/logo.PNG", "png bytes", "image/png"},
                      ServedCase{"/img/logo.PNG?x=..%2f", "png bytes", "image/png"},
                      ServedCase{"/page.htm", "old page", "application/octet-stream"},
                      ServedCase{"/a%20b.txt", "percent name", "text/plain"},
                      ServedCase{"/docHTTP.html", "the doc file", "text/html"},
                      ServedCase{"/sub/inner.txt", "inner", "text/plain"},
                      ServedCase{"/link-inside", "png bytes", "text/html"}));

class ClosedWithoutAnswer : public ServerTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(ClosedWithoutAnswer, NothingIsSentAndNothingOutsideLeaks)
{
    RunningServer server(settings());
    HttpClient client(server.port());
    client.send(GetParam());
    EXPECT_TRUE(client.closedWithoutAnswer()) << client.unread();
    // Besides requiring an empty close, this checks that no bytes holding the secret arrived
    // before it.
    EXPECT_EQ(client.unread().find("SECRET"), std::string::npos);
}

// Refused cases: a folder with or without a slash, a missing file, the FIFO, every traversal
// spelling, symlinks that leave www/, a name with a NUL before .png, and bodies announced by
// chunked encoding or a malformed Content-Length. The explicit length of 16 keeps the NUL, where a
// plain literal would end: eleven characters, the NUL and four more.
INSTANTIATE_TEST_SUITE_P(Requests, ClosedWithoutAnswer,
                         ::testing::Values(get("/sub/"), get("/sub"), get("/missing.html"),
                                           get("/fifo"), get("/../secret.txt"),
                                           get("/..%2fsecret.txt"), get("//etc/passwd"),
                                           get("/a/../../secret.txt"), get("/sub/../../secret.txt"),
                                           get("/..\\secret.txt"), get("/C:/secret.txt"),
                                           get("/escape"), get("/escape-abs"),
                                           get("/up/secret.txt"),
                                           get(std::string("/index.html\0.png", 16)),
                                           get("/", "Transfer-Encoding: chunked\r\n"),
                                           get("/", "Content-Length: 12x\r\n")));

class NoAnswer : public ServerTest, public ::testing::WithParamInterface<std::string>
{
};

// Each request is ignored without a close; 300 ms of silence followed by a normal answer on the
// same socket shows both.
TEST_P(NoAnswer, RequestIsIgnoredAndTheConnectionStaysUsable)
{
    RunningServer server(settings());
    HttpClient client(server.port());
    ASSERT_TRUE(client.send(GetParam()));
    EXPECT_TRUE(client.staysSilent(300));
    ASSERT_TRUE(client.send(get("/page.htm")));
    auto r = client.readResponse();
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.body, "old page");
}

// The POST body is exactly its 30 declared bytes: 28 for the embedded GET line with its empty
// line, plus two exclamation marks. Any answer carrying index.html would mean the body was parsed
// as a request.
INSTANTIATE_TEST_SUITE_P(
    Requests, NoAnswer,
    ::testing::Values(
        "get / HTTP/1.1\r\n\r\n", "HEAD / HTTP/1.1\r\n\r\n", "POST /index.html HTTP/1.1\r\n\r\n",
        "\r\n\r\n",
        // A body must never be taken for the next request.
        "POST / HTTP/1.1\r\nContent-Length: 30\r\n\r\nGET /index.html HTTP/1.1\r\n\r\n!!"));

TEST_F(ServerTest, RequestArrivingInThreePiecesGetsOneAnswer)
{
    RunningServer server(settings());
    HttpClient client(server.port());
    // Silence after each partial piece shows the server waits for the blank line instead of
    // answering early.
    for (const char *piece : {"GE", "T /img/logo.PNG HT"}) {
        ASSERT_TRUE(client.send(piece));
        EXPECT_TRUE(client.staysSilent(150));
    }
    ASSERT_TRUE(client.send("TP/1.1\r\nHost: x\r\n\r\n"));
    auto r = client.readResponse();
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.body, "png bytes");
    // Further silence rules out a second answer to the same head.
    EXPECT_TRUE(client.staysSilent(100));
}

TEST_F(ServerTest, PipelinedRequestsAreAnsweredInOrder)
{
    RunningServer server(settings());
    HttpClient client(server.port());
    // All three heads go out in one write. The answers must come back in request order, and each
    // readResponse leaves the rest buffered.
    ASSERT_TRUE(client.send(get("/page.htm") + get("/doc") + get("/img/logo.PNG")));
    EXPECT_EQ(client.readResponse().body, "old page");
    EXPECT_EQ(client.readResponse().body, "the doc file");
    EXPECT_EQ(client.readResponse().body, "png bytes");
}

TEST_F(ServerTest, LargeFileArrivesWholeAndExact)
{
    // The extra 17 bytes keep the size off a round boundary. The /doc request sent after it checks
    // that framing is still right after the large body.
    const std::string big = randomBytes(5 * 1024 * 1024 + 17, 7);
    folder.put("big.zip", big);
    RunningServer server(settings());
    HttpClient client(server.port());
    ASSERT_TRUE(client.send(get("/big.zip") + get("/doc")));
    auto r = client.readResponse(20000);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.fields["Content-Length"], std::to_string(big.size()));
    EXPECT_EQ(r.fields["Content-Type"], "application/zip");
    EXPECT_TRUE(r.body == big);
    EXPECT_EQ(client.readResponse().body, "the doc file");
}

// The stalled client never reads its 32 MiB answer. The pause lets the server start on it, and the
// second client must still be answered meanwhile.
TEST_F(ServerTest, ClientThatStopsReadingDoesNotHoldUpOthers)
{
    folder.put("big.zip", randomBytes(32 * 1024 * 1024, 3));
    RunningServer server(settings());
    HttpClient stalled(server.port());
    ASSERT_TRUE(stalled.send(get("/big.zip") + get("/doc") + get("/doc")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpClient other(server.port());
    ASSERT_TRUE(other.send(get("/doc")));
    EXPECT_EQ(other.readResponse().body, "the doc file");
}

TEST_F(ServerTest, HeadOverTheCapClosesAndOneJustBelowIsServed)
{
    RunningServer server(settings());
    {
        HttpClient client(server.port());
        // The 66560-byte filler never gets a terminating blank line, so the head only grows past
        // the cap. The 61440-byte filler below forms a complete head and must be served.
        client.send("GET / HTTP/1.1\r\nX-Filler: " + std::string(65 * 1024, 'a'));
        EXPECT_TRUE(client.closedWithoutAnswer());
    }
    HttpClient client(server.port());
    ASSERT_TRUE(client.send(get("/doc", "X-Filler: " + std::string(60 * 1024, 'a') + "\r\n")));
    EXPECT_EQ(client.readResponse().body, "the doc file");
}

TEST_F(ServerTest, IdleConnectionsAreClosed)
{
    Settings s = settings();
    s.IdleTimeoutMs = 300;
    RunningServer server(s);
    HttpClient silent(server.port());
    HttpClient partial(server.port());
    HttpClient answered(server.port());
    // Three states are covered: a client that never spoke, one that sent part of a head, and one
    // that was answered. All three must be closed once 300 ms pass without traffic.
    ASSERT_TRUE(partial.send("GET /doc HTTP/1.1\r\nHost"));
    ASSERT_TRUE(answered.send(get("/doc")));
    ASSERT_TRUE(answered.readResponse().complete);
    EXPECT_TRUE(silent.closedWithoutAnswer(5000));
    EXPECT_TRUE(partial.closedWithoutAnswer(5000));
    EXPECT_TRUE(answered.closedWithoutAnswer(5000));
}

TEST_F(ServerTest, ActiveConnectionOutlivesTheIdleTimeout)
{
    Settings s = settings();
    s.IdleTimeoutMs = 1000;
    RunningServer server(s);
    HttpClient client(server.port());
    // Fifteen rounds with 100 ms pauses last over 1.5 s, longer than the 1000 ms timeout, so the
    // idle timer must restart with each request.
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(client.send(get("/doc")));
        ASSERT_EQ(client.readResponse().body, "the doc file");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

struct EndingCase {
    const char *request;
    bool closes;
};

class ConnectionEnding : public ServerTest, public ::testing::WithParamInterface<EndingCase>
{
};

TEST_P(ConnectionEnding, AnswerThenCloseOnlyWhenAskedFor)
{
    RunningServer server(settings());
    HttpClient client(server.port());
    ASSERT_TRUE(client.send(GetParam().request));
    EXPECT_EQ(client.readResponse().body, "the doc file");
    if (GetParam().closes)
        EXPECT_TRUE(client.closedWithoutAnswer());
    else
        EXPECT_TRUE(client.staysSilent(200));
}

// HTTP/1.1 keeps the connection unless Connection: close is sent; HTTP/1.0 closes it unless
// Connection: Keep-Alive is sent.
INSTANTIATE_TEST_SUITE_P(
    Requests, ConnectionEnding,
    ::testing::Values(EndingCase{"GET /doc HTTP/1.1\r\n\r\n", false},
                      EndingCase{"GET /doc HTTP/1.1\r\nConnection: close\r\n\r\n", true},
                      EndingCase{"GET /doc HTTP/1.0\r\n\r\n", true},
                      EndingCase{"GET /doc HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", false}));

struct DateCase {
    std::tm utc;
    const char *zone;
    const char *line;
};

class DateLine : public ServerTest, public ::testing::WithParamInterface<DateCase>
{
};

TEST_P(DateLine, IsGreenwichTimeWithEnglishNamesAndNoLeadingZero)
{
    // TZ changes for the whole process and is restored at the end; tzset makes each change take
    // effect.
    const char *oldZone = std::getenv("TZ");
    std::string savedZone = oldZone ? oldZone : "";
    setenv("TZ", GetParam().zone, 1);
    tzset();
    std::tm utc = GetParam().utc;
    // timegm reads the fields as UTC whatever TZ says, so the pinned instant is the same in every
    // zone.
    const std::time_t pinned = timegm(&utc);
    Settings s = settings();
    s.Clock = [pinned] { return pinned; };
    {
        RunningServer server(s);
        HttpClient client(server.port());
        ASSERT_TRUE(client.send(get("/doc")));
        auto r = client.readResponse();
        EXPECT_NE(r.head.find(std::string("\r\n") + GetParam().line + "\r\n"), std::string::npos)
            << r.head;
    }
    if (oldZone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The fields run seconds, minutes, hours, day of month, month counted from zero and years since
// 1900. XYZ-9 is a POSIX zone nine hours east of Greenwich, so 22:00 Greenwich time is 07:00 of
// the next day locally.
INSTANTIATE_TEST_SUITE_P(
    Days, DateLine,
    ::testing::Values(DateCase{{1, 5, 9, 7, 2, 127, 0, 0, 0, 0, nullptr},
                               "UTC0",
                               "Date: Sun, 7 Mar 2027 09:05:01 GMT"},
                      // Local time is already the 7th here; the line must still say the 6th.
                      DateCase{{0, 0, 22, 6, 2, 127, 0, 0, 0, 0, nullptr},
                               "XYZ-9",
                               "Date: Sat, 6 Mar 2027 22:00:00 GMT"},
                      DateCase{{59, 59, 23, 31, 11, 126, 0, 0, 0, 0, nullptr},
                               "UTC0",
                               "Date: Thu, 31 Dec 2026 23:59:59 GMT"}));

TEST_F(ServerTest, RequestsAreLoggedOnlyWhileSwitchedOn)
{
    RunningServer server(settings());
    HttpClient client(server.port());
    ASSERT_TRUE(client.send(get("/page.htm")));
    ASSERT_TRUE(client.readResponse().complete);
    // With logging off, an answered request leaves no line.
    EXPECT_TRUE(server.logLines().empty());

    server.setLogRequests(true);
    ASSERT_TRUE(client.send(get("/?x=1")));
    ASSERT_TRUE(client.readResponse().complete);
    auto lines = server.logLines();
    ASSERT_EQ(lines.size(), 1u);
    // The query-only request is logged as index.html, the name after defaulting and query removal.
    // It follows an hours-and-minutes time and the client address.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex("[0-2][0-9]:[0-5][0-9] : 127\\.0\\.0\\.1 - index\\.html")))
        << lines[0];

    server.setLogRequests(false);
    ASSERT_TRUE(client.send(get("/doc")));
    ASSERT_TRUE(client.readResponse().complete);
    // The count stays at one: only the request made while logging was on left a line.
    EXPECT_EQ(server.logLines().size(), 1u);
}

TEST_F(ServerTest, SecondServerOnTheSamePortFails)
{
    RunningServer first(settings());
    HttpServer second(settings());
    // The first listen fails because the port is taken; 70000 fails because it does not fit a
    // 16-bit port number.
    EXPECT_FALSE(second.listen(first.port(), "127.0.0.1"));
    EXPECT_FALSE(second.listen(70000));
}

TEST_F(ServerTest, ManyClientsAtOnceAreAllServed)
{
    Settings s = settings();
    s.MaxConnections = 8; // the rest wait in the backlog until a slot frees
    RunningServer server(s);
    std::vector<std::unique_ptr<HttpClient>> clients;
    // HTTP/1.0 makes the server close each connection after its answer, which frees a slot for the
    // clients waiting beyond the limit of 8.
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<HttpClient>(server.port()));
        ASSERT_TRUE(clients.back()->send("GET /doc HTTP/1.0\r\n\r\n"));
    }
    for (auto &client : clients)
        EXPECT_EQ(client->readResponse().body, "the doc file");
}
