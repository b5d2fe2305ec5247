/*
 * Checks single pings to loopback, both by the automatic choice and by each explicit method, and
 * the error for a blank host. It also checks the rules pingSeries follows over a scripted sequence
 * of replies, and the Ping and PingEx functions that pingHandlers adds to a script engine.
 */
#include "Ping.h"
#include "LibraryContext.h"
#include "LibraryHandlers.h"

#include <pascal/engine.h>

#include <gtest/gtest.h>

using namespace script;

namespace
{

TEST(Ping, LoopbackAnswersByEveryMethodOpenToThisProcess)
{
    const PingReply automatic = pingOnce(QStringLiteral("127.0.0.1"), 2000);
    EXPECT_EQ(automatic.status, PingReply::Reply) << automatic.error.toStdString();
    EXPECT_GE(automatic.roundTripMs, 0.0);

    int answered = 0;
    // A method that reports itself unavailable is skipped, but the check after the loop still
    // needs at least one method to answer.
    for (PingMethod method : {PingMethod::Datagram, PingMethod::Raw, PingMethod::Command}) {
        SCOPED_TRACE(int(method));
        const PingReply r = pingOnce(QStringLiteral("127.0.0.1"), 2000, method);
        if (r.unavailable)
            continue;
        EXPECT_EQ(r.status, PingReply::Reply) << r.error.toStdString();
        ++answered;
    }
    EXPECT_GE(answered, 1);
}

TEST(Ping, AnEmptyHostIsAnError)
{
    // A host made only of spaces counts as empty and gives an error with a message.
    const PingReply r = pingOnce(QStringLiteral("  "), 100);
    EXPECT_EQ(r.status, PingReply::Error);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(Ping, SeriesFollowTheRules)
{
    const PingReply ok{PingReply::Reply, 2.0, {}};
    const PingReply late{PingReply::Timeout, 999.0, {}};
    const PingReply bad{PingReply::Error, 0.0, QStringLiteral("boom")};
    struct Case {
        const char *name;
        int times;
        std::vector<PingReply> replies;
        bool result;
        // avg is set to -1 before each case, so -1 here means pingSeries left it unwritten.
        double avg; // -1: unchanged
        int sent;
    };
    // A timeout still enters the mean, (2 + 999 + 2) / 3 ≈ 334.33, but makes the result false; an
    // error stops after the second send and leaves avg untouched; a count of zero or below sends
    // nothing and is true.
    const Case cases[] = {
        {"all answered", 3, {ok, ok, ok}, true, 2.0, 3},
        {"second times out", 3, {ok, late, ok}, false, (2.0 + 999.0 + 2.0) / 3, 3},
        {"error stops the run", 3, {ok, bad, ok}, false, -1, 2},
        {"nothing to send", 0, {}, true, -1, 0},
        {"negative count", -2, {}, true, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t sent = 0;
        int after = 0;
        double avg = -1;
        // Replies are handed out in order through sent, and at() throws if pingSeries asks for
        // more than a case lists; the last callback must run once per send.
        const bool result = pingSeries(
            c.times, [&] { return c.replies.at(sent++); }, avg, [&after] { ++after; });
        EXPECT_EQ(result, c.result);
        EXPECT_DOUBLE_EQ(avg, c.avg);
        EXPECT_EQ(int(sent), c.sent);
        EXPECT_EQ(after, c.sent);
    }
}

TEST(Ping, ScriptsCallPingAndPingEx)
{
    pascal::Engine engine;
    registerLibraryTypes(engine);
    LibraryContext context;
    const QStringList errors = registerFunctions(engine, pingHandlers(context));
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QString out;
    engine.setOutputHandler([&out](const QString &s) { out += s; });
    ASSERT_TRUE(
        engine.compile(QStringLiteral("var avg: Double; ok: Boolean;\n"
                                      "begin\n"
                                      "  avg := -1;\n"
                                      "  Write(Ping('127.0.0.1'), ' ', Ping('', False));\n"
                                      "  ok := PingEx('127.0.0.1', 2, avg);\n"
                                      "  Write(' ', ok, ' ', avg >= 0);\n"
                                      "  avg := -1;\n"
                                      "  Write(' ', PingEx('127.0.0.1', 0, avg), ' ', avg);\n"
                                      "  try Ping('', True) except Write(' raised') end;\n"
                                      "end.")))
        << engine.error().message.toStdString();
    ASSERT_TRUE(engine.execute()) << engine.error().message.toStdString();
    // Ping on an empty host gives FALSE when its second argument is False and raises when it is
    // True; PingEx with a count of 0 returns TRUE and leaves avg at -1.
    EXPECT_EQ(out, QStringLiteral("TRUE FALSE TRUE TRUE TRUE -1 raised"));
}

} // namespace
