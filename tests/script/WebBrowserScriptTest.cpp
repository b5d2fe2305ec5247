// A script drives a web browser over pages that the static-file server of this tree serves on
// loopback: it navigates, reads the page, fills in a form, clicks and hears the load events.

#include "LoopbackPellory.h"
#include "PacksHost.h"

#include <QApplication>
#include <QElapsedTimer>

#include <QMouseEvent>
#include <QWidget>
#include <unistd.h>

using packstest::PacksHost;

namespace
{

QString webFixture()
{
    return testsupport::fixturesFolder() + "/web";
}

// Lets the page work until the script's function gives the expected answer.
bool waitFor(PacksHost &p, const QString &function, const QString &expected)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        if (p.call(function) == expected)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

} // namespace

TEST(ScriptWebBrowser, NavigatesReadsFillsInAndClicks)
{
    maptest::LoopbackPellory server(webFixture());
    ASSERT_NE(server.port(), 0);
    PacksHost p("web_browser.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    // Every member and event of the class found its declaration.
    const QStringList errors = p.log.filter("script library:").filter("TWebBrowser");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // Nothing loaded yet, then loading at once.
    ASSERT_EQ(p.call("Open", {server.url("form.html")}), "0 1");
    ASSERT_TRUE(waitFor(p, "State", "4"));
    EXPECT_EQ(p.call("Location"), server.url("form.html") + " | Order form");
    // The status text is the link under the mouse, here none; the progress ends with -1.
    const QString heard = p.call("HeardSoFar");
    EXPECT_TRUE(heard.startsWith("begin;") && heard.endsWith("done 100;")) << heard.toStdString();
    EXPECT_TRUE(p.call("Body").contains("<input id=\"customer\" type=\"text\">"));
    EXPECT_EQ(p.call("Texts", {"li"}), "Tea\r\nCoffee\r\nWater");
    EXPECT_EQ(p.call("Texts", {"table"}), "");

    // A value that would end the string and run code if it were pasted into the page's code.
    const QString tricky = R"(Anna "O'Neil" \"); document.title = 'changed'; (" ')";
    EXPECT_EQ(p.call("FillById", {"customer", tricky}), "true");
    EXPECT_EQ(p.call("FillById", {"size", "large"}), "true");
    EXPECT_EQ(p.call("FillById", {"note", "a note"}), "true");
    EXPECT_EQ(p.call("FillById", {"box", "not a field"}), "false");
    EXPECT_EQ(p.call("FillById", {"absent", "x"}), "false");
    EXPECT_EQ(p.call("FillByName", {"absent", "x"}), "false");
    EXPECT_EQ(p.call("Click", {"button", "Print"}), "false");
    EXPECT_EQ(p.call("Texts", {"p"}), "nothing sent");
    EXPECT_EQ(p.call("Click", {"button", "Send"}), "true");
    EXPECT_EQ(p.call("Texts", {"p"}), tricky + " | no newsletter | large | a note");
    EXPECT_EQ(p.call("Location"), server.url("form.html") + " | Order form");

    // A check box is checked by y, yes or true in any case, and unchecked by anything else.
    const struct {
        const char *value;
        bool checked;
    } cases[] = {{"YES", true}, {"1", false},   {"y", true},
                 {"no", false}, {"True", true}, {"", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(p.call("FillByName", {"newsletter", c.value}), "true") << c.value;
        EXPECT_EQ(p.call("Click", {"button", "Send"}), "true");
        EXPECT_EQ(p.call("Texts", {"p"}).section(" | ", 1, 1),
                  c.checked ? "newsletter" : "no newsletter")
            << c.value;
    }

    // The link under the mouse is the status text.
    QWidget *view = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (w->inherits("QWebEngineView"))
            view = w;
    ASSERT_NE(view, nullptr);
    view->window()->show();
    QWidget *surface = view->focusProxy() ? view->focusProxy() : view;
    QElapsedTimer timer;
    timer.start();
    while (!p.call("HeardSoFar").contains("status " + server.url("next.html")) &&
           timer.elapsed() < 20000) {
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20 + timer.elapsed() % 5),
                         surface->mapToGlobal(QPointF(20, 20)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(p.call("HeardSoFar").contains("status " + server.url("next.html") + ";"))
        << p.call("HeardSoFar").toStdString();

    // Navigation and the history.
    EXPECT_EQ(p.call("Go", {server.url("next.html")}), "1");
    ASSERT_TRUE(waitFor(p, "State", "4"));
    EXPECT_EQ(p.call("Location"), server.url("next.html") + " | Next page");
    EXPECT_TRUE(p.call("HeardSoFar").startsWith("begin;"));
    // Pages see the browser's user agent.
    EXPECT_EQ(p.call("Texts", {"p"}),
              "The second page\r\nMozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like "
              "Gecko) Chrome/57.0.2987.133 Safari/537.36");
    p.call("Back");
    EXPECT_TRUE(waitFor(p, "Location", server.url("form.html") + " | Order form"));
    p.call("Forward");
    EXPECT_TRUE(waitFor(p, "Location", server.url("next.html") + " | Next page"));

    EXPECT_TRUE(p.call("Go", {""}).contains("Not a web address"));
    EXPECT_EQ(p.call("Placed"), "True 400 0");
    p.call("Finish");
}

TEST(ScriptWebBrowser, APageThatNeverAnswersGivesEmptyAnswers)
{
    maptest::LoopbackPellory server(webFixture());
    PacksHost p("web_browser.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    ASSERT_EQ(p.call("Open", {server.url("busy.html")}), "0 1");
    ASSERT_TRUE(waitFor(p, "State", "4"));
    // The page turns busy a moment after it says it is loaded; from then on it answers nothing.
    EXPECT_TRUE(waitFor(p, "Body", ""));
    EXPECT_EQ(p.call("FillById", {"customer", "x"}), "false");
    p.call("Finish");
}

TEST(ScriptWebBrowser, AsRootWithTheSandboxOnTheScriptGetsAnErrorInsteadOfAnEndedProgram)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the system administrator is refused";
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    PacksHost p("web_browser.pas");
    const QString answer = p.call("Open", {"about:blank"});
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    EXPECT_TRUE(answer.startsWith("ERROR: The web browser cannot run as root"))
        << answer.toStdString();
}
