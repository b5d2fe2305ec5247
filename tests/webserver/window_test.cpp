// The log window around a live server, on the offscreen platform.
#include "http_client.h"
#include "http_server.h"
#include "log_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextEdit>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

using namespace pellory;

namespace
{

// One QApplication for the whole process, made on first call; argc and argv are static because Qt
// keeps referring to them while the application lives.
QApplication &application()
{
    static int argc = 1;
    static char name[] = "pellory_window_test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class WindowTest : public ::testing::Test
{
protected:
    // Each test gets a folder holding index.html with the body "home", a server on a free loopback
    // port, and the window around it.
    WindowTest()
    {
        application();
        std::filesystem::create_directories(www);
        std::ofstream(www / "index.html") << "home";
        Settings settings;
        // The trailing slash marks the base as a folder for the server.
        settings.BaseDirectory = www.string() + "/";
        server = std::make_unique<HttpServer>(settings);
        EXPECT_TRUE(server->listen(0, "127.0.0.1"));
        window = std::make_unique<LogWindow>(*server);
    }
    // The window goes first because it was built on *server, then the server closes its sockets
    // before the folder is removed.
    ~WindowTest() override
    {
        window.reset();
        server.reset();
        // Removes the per-process folder above www as well.
        std::filesystem::remove_all(www.parent_path());
    }

    // A request from another thread while this one runs the window's event loop, which
    // is what drives the server.
    std::string fetch(const std::string &target)
    {
        int port = server->port();
        // The port is read on this thread and copied in, so the other thread never touches the
        // server.
        auto answer = std::async(std::launch::async, [port, target] {
            test::HttpClient client(port);
            client.send("GET " + target + " HTTP/1.1\r\n\r\n");
            return client.readResponse().body;
        });
        // Only this thread's event loop makes the server answer, so waiting without processing
        // events would never finish.
        while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return answer.get();
    }

    QStringList logLines() const
    {
        QString text = window->log()->toPlainText();
        // Splitting an empty text gives one empty item, so it is mapped to no lines at all.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // The process id keeps test runs in parallel from sharing a folder.
    std::filesystem::path www = std::filesystem::temp_directory_path() /
                                ("pellory-window-" + std::to_string(::getpid())) / "www";
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<LogWindow> window;
};

} // namespace

TEST_F(WindowTest, StartsWithTheListeningLineAndTheFixedLayout)
{
    EXPECT_EQ(window->windowTitle(), "Pellory");
    EXPECT_EQ(window->size(), QSize(200, 100));
    QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // Expects "hh:mm : Server is listening on port N" with the bound port.
    EXPECT_TRUE(std::regex_match(lines[0].toStdString(),
                                 std::regex("[0-2][0-9]:[0-5][0-9] : Server is listening on port " +
                                            std::to_string(server->port()))))
        << lines[0].toStdString();
    EXPECT_TRUE(window->log()->isReadOnly());
    EXPECT_EQ(window->log()->geometry(), QRect(0, 0, 200, 60));
    EXPECT_EQ(window->showLog()->text(), "Show Log");
    EXPECT_FALSE(window->showLog()->isChecked());
    EXPECT_EQ(window->showLog()->geometry(), QRect(10, 70, 80, 22));
    EXPECT_EQ(window->clearLog()->text(), "Clear Log");
    EXPECT_EQ(window->clearLog()->geometry(), QRect(100, 70, 80, 22));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Hidden at start, unless there is no tray to bring it back from.
    EXPECT_EQ(window->isVisible(), !QSystemTrayIcon::isSystemTrayAvailable());
}

TEST_F(WindowTest, ResizingKeepsTheControlsAlongTheBottom)
{
    window->show();
    // The controls keep their distance from the bottom and right edges: 300 - 30 gives y 270, 400
    // - 100 gives x 300, and the log fills all but 40 pixels of the height.
    window->resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->log()->geometry(), QRect(0, 0, 400, 260));
    EXPECT_EQ(window->showLog()->geometry(), QRect(10, 270, 80, 22));
    EXPECT_EQ(window->clearLog()->geometry(), QRect(300, 270, 80, 22));
}

TEST_F(WindowTest, TrayToggleHidesAndShowsCentred)
{
    window->show();
    window->toggleVisible();
    EXPECT_FALSE(window->isVisible());
    window->toggleVisible();
    ASSERT_TRUE(window->isVisible());
    QPoint screenCentre = window->screen()->availableGeometry().center();
    // Up to 2 pixels apart, to allow for rounding in centring.
    EXPECT_LE((window->frameGeometry().center() - screenCentre).manhattanLength(), 2);
}

TEST_F(WindowTest, ShowLogDecidesWhichRequestsAreLoggedAndClearLogEmptiesIt)
{
    EXPECT_EQ(fetch("/"), "home");
    // With Show Log off the request is served but only the listening line is in the log.
    EXPECT_EQ(logLines().size(), 1);

    window->showLog()->setChecked(true);
    // The test expects the query to be left out and "/" to be logged as index.html.
    EXPECT_EQ(fetch("/?<b>bold</b>"), "home");
    QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(
        std::regex_match(lines[1].toStdString(),
                         std::regex("[0-2][0-9]:[0-5][0-9] : 127\\.0\\.0\\.1 - index\\.html")))
        << lines[1].toStdString();

    // Names are shown as typed, never interpreted as markup.
    fetch("/<b>x</b>");
    EXPECT_TRUE(logLines().last().endsWith("<b>x</b>"));

    window->clearLog()->click();
    EXPECT_TRUE(logLines().isEmpty());
    window->showLog()->setChecked(false);
    // Once Show Log is off again, requests add nothing to the cleared log.
    fetch("/");
    EXPECT_TRUE(logLines().isEmpty());
}
