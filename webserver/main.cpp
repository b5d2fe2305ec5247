#include "http_server.h"
#include "log_window.h"
#include "startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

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

} // namespace

int main(int argc, char **argv)
{
    // Taken before Qt sees the command line, which would remove its own options from it.
    const std::vector<std::string> parameters(argv + 1, argv + argc);
    const pellory::StartupOptions options(parameters);
    pellory::Settings settings;
    settings.Port = options.port();

    auto fail = [&](const std::string &message) {
        if (options.reportsFailure()) {
            startReportProgram(options.reportProgram(), "0");
            return 1;
        }
        QApplication app(argc, argv);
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

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    pellory::LogWindow window(server);
    if (options.reportsStart())
        startReportProgram(options.reportProgram(), options.portText());
    return app.exec();
}
