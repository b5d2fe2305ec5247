#include "shell/CommandLine.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "script/ScriptHost.h"
#include "runtime/Runtime.h"
#include "store/AtomicFile.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

// Without a user: every message goes to standard error as "caption: text" and is answered
// with its default button, or questions with the answer the command line gave.
class HeadlessUi : public platform::RecordingUiServices
{
public:
    explicit HeadlessUi(int answer) : platform::RecordingUiServices(true), m_answer(answer) {}
    int messageBox(QWidget *parent, const QString &text, const QString &caption,
                   platform::MessageIcon icon, int buttons, int defaultButton) override
    {
        const int pressed = platform::RecordingUiServices::messageBox(parent, text, caption, icon,
                                                                      buttons, defaultButton);
        if (m_answer && (buttons & platform::Yes) && (buttons & platform::No))
            return m_answer;
        return pressed;
    }

private:
    int m_answer;
};

// Renders every form, the main form first, at its designed size into FOLDER/<form>.png.
int takeScreenshots(platform::Runtime &runtime, const QString &folder)
{
    QDir().mkpath(folder);
    int status = 0;
    for (const QPointer<QWidget> &form : runtime.forms) {
        if (!form)
            continue;
        form->show();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        const QString file = QDir(folder).filePath(form->objectName() + QStringLiteral(".png"));
        const QPixmap picture = form->grab();
        QString error;
        if (!platform::writeFileAtomically(
                file, [&](QIODevice &out) { return picture.save(&out, "PNG"); }, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(error));
            status = 1;
        } else {
            std::printf("%s\n", qPrintable(QFileInfo(file).absoluteFilePath()));
        }
        if (form != runtime.mainForm())
            form->hide();
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const shell::CommandLine cl = shell::ParseCommandLine(raw);
    // Answered before any window system is asked for: no display is needed for them.
    if (cl.help || cl.version) {
        std::fputs(qPrintable(cl.help ? shell::UsageText() : shell::VersionText()), stdout);
        return 0;
    }
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "orvane: %s\n", qPrintable(cl.error));
        return 2;
    }
    // A check shows no window at all.
    if (cl.check || cl.headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!cl.check && !cl.screenshotFolder.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The application sees the arguments without the program's own options.
    std::vector<QByteArray> kept;
    kept.push_back(QByteArray(argv[0]));
    for (const QString &a : cl.arguments)
        kept.push_back(a.toLocal8Bit());
    std::vector<char *> keptArgv;
    for (QByteArray &a : kept)
        keptArgv.push_back(a.data());
    keptArgv.push_back(nullptr);
    int keptArgc = int(kept.size());

    QApplication app(keptArgc, keptArgv.data());
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QStringLiteral("0.1"));

    platform::Runtime runtime;
    runtime.paths.ProgramFileName = cl.programName;
    runtime.paths.ProjectFolder = cl.projectFolder;
    runtime.paths.Arguments = QApplication::arguments().mid(1);

    HeadlessUi unattendedUi(cl.answer == u"yes"  ? platform::Yes
                            : cl.answer == u"no" ? platform::No
                                                 : 0);
    if (cl.headless) {
        runtime.flags.Unattended = true;
        runtime.setUi(&unattendedUi);
    }
    // A screenshot run has no one to answer a message either.
    if (!cl.check && !cl.headless && !cl.screenshotFolder.isEmpty())
        runtime.setUi(&unattendedUi);
    if (cl.check) {
        runtime.flags.Unattended = true;
        runtime.setUi(&unattendedUi);
        runtime.startupLog = [](const QString &line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        };
    }

    shell::Program program(runtime);
    const shell::StartupResult result = program.start();

    int status = 0;
    if (cl.check) {
        std::printf("%s\n", result.completed ? "start-up completed" : "start-up ended early");
        // A script that does not compile leaves the project without its behaviour: the
        // author checking it hears so from the status too.
        status = (result.completed && !result.statementFailed &&
                  !runtime.flags.ScriptFailedToCompile)
                     ? 0
                     : 1;
    } else if (result.fatal) {
        status = 1;
    } else if (cl.headless && runtime.flags.ScriptFailedToCompile) {
        // The error went to standard error; without its script the project would run
        // without any of its own behaviour, unseen.
        status = 1;
    } else if (cl.headless) {
        // Runs until the main form closes or the script ends the application.
        program.run();
        const script::ScriptHost *host = program.mainForm().scriptHost();
        status = (host && host->uncaughtErrors() > 0) ? 1 : 0;
    } else if (!cl.screenshotFolder.isEmpty()) {
        status = takeScreenshots(runtime, cl.screenshotFolder);
    } else {
        status = program.run();
    }
    return status;
}
