#include "http_server.h"
#include "log_window.h"
#include "startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

void startReportProgram(const std::string &program, const std::string &argument)
{
    // Started directly, never through a shell: the argument reaches it exactly as given.
    QProcess::startDetached(QString::fromLocal8Bit(program), {QString::fromLocal8Bit(argument)});
}

// Every client costs a descriptor; use what the system allows.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// While the network is quiet the loop sleeps this long between looks at it.
constexpr int IdleSleepMs = 10;

// How the program meets the window system. Without a display (none named and no platform
// asked for) it never tries one; otherwise a window system that cannot be reached falls back
// to the offscreen platform, and the program then runs as if it had no display.
enum class WindowSystem { None, Chosen, WithFallback };

WindowSystem prepareDisplay()
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (asked.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return WindowSystem::None;
    QByteArray platforms = asked;
    if (platforms.isEmpty())
        platforms = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "wayland;xcb";
    if (!platforms.split(';').contains("offscreen")) {
        qputenv("QT_QPA_PLATFORM", platforms + ";offscreen");
        return WindowSystem::WithFallback; // whether it was needed shows once the toolkit started
    }
    return WindowSystem::Chosen;
}

void printLine(const std::string &line)
{
    std::fputs((line + '\n').c_str(), stdout);
    std::fflush(stdout);
}

// The server without its window: every log line, requests included, goes to standard output.
int runWithoutWindow(QCoreApplication &app, pellory::HttpServer &server)
{
    server.setLogSink(printLine);
    server.setLogRequests(true);
    printLine(pellory::listeningLine(std::time(nullptr), server.port()));
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&server] { server.poll(IdleSleepMs); });
    pump.start(0);
    const int status = app.exec();
    server.setLogSink({});
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Taken before Qt sees the command line, which would remove its own options from it.
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    const pellory::StartupOptions options(parameters);
    // Answered before any network or window system is touched.
    if (options.asksForHelp() || options.asksForVersion()) {
        std::fputs((options.asksForHelp() ? pellory::usageText() : pellory::versionText()).c_str(),
                   stdout);
        return 0;
    }
    pellory::Settings settings;
    settings.Port = options.port();

    WindowSystem display = prepareDisplay();
    auto fail = [&](const std::string &message) {
        if (options.reportsFailure()) {
            startReportProgram(options.reportProgram(), "0");
            return 1;
        }
        if (display == WindowSystem::None) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return 1;
        }
        QApplication app(argc, argv);
        if (QGuiApplication::platformName() == QLatin1String("offscreen") &&
            display == WindowSystem::WithFallback) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return 1;
        }
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(settings.Title),
                        QString::fromStdString(message), QMessageBox::Ok);
        box.exec();
        return 1;
    };

    if (!pellory::initializeNetwork())
        return fail(std::string(pellory::NetworkFailureMessage));
    raiseDescriptorLimit();
    pellory::HttpServer server(settings);
    if (!server.listen(settings.Port))
        return fail(pellory::serverFailureMessage(settings.Port));

    std::unique_ptr<QCoreApplication> app;
    if (display == WindowSystem::None) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        if (display == WindowSystem::WithFallback &&
            QGuiApplication::platformName() == QLatin1String("offscreen"))
            display = WindowSystem::None;
    }
    if (display == WindowSystem::None) {
        if (options.reportsStart())
            startReportProgram(options.reportProgram(), options.portText());
        return runWithoutWindow(*app, server);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    pellory::LogWindow window(server);
    if (options.reportsStart())
        startReportProgram(options.reportProgram(), options.portText());
    return app->exec();
}
