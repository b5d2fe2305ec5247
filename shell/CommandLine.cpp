/*
 * Parses the program's own options from the argument list into a CommandLine, and works out the
 * project folder and the program name that follow from them. ParseCommandLine calls
 * ProgramFileOnPath only when no --project was given, so that a program started by its bare name
 * still has a folder. UsageText and VersionText give the fixed texts printed for --help and
 * --version.
 */
#include "shell/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace shell {

QString ProgramFileOnPath(const QString &invoked)
{
    // A name with a slash is a path, relative or absolute, and is returned unchanged because no
    // search applies to it.
    if (invoked.contains(u'/'))
        return invoked;
    // Started through the search path: the first folder on it that holds the program.
    const QStringList folders = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    // Folders are tried in PATH order and empty entries are skipped, so an empty entry never
    // stands for the current folder.
    for (const QString &folder : folders) {
        const QFileInfo candidate(QDir(folder), invoked);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    // When no folder holds the program, the bare name comes back, and the caller's absolutePath
    // then resolves it against the current folder.
    return invoked;
}

CommandLine ParseCommandLine(const QStringList &argv)
{
    CommandLine cl;
    // value(0) gives an empty string when argv is empty, and the loop below then does nothing.
    cl.programPath = argv.value(0);
    for (qsizetype i = 1; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (a == u"--check") {
            cl.check = true;
        } else if (a == u"--help" || a == u"-h") {
            cl.help = true;
        } else if (a == u"--version") {
            cl.version = true;
        } else if (a == u"--headless") {
            cl.headless = true;
        } else if (a == u"--answer") {
            // A missing value reads as empty and fails like a wrong one. The value is lowered, so
            // "YES" is accepted and stored as "yes".
            const QString value = argv.value(i + 1).toLower();
            if (value != u"yes" && value != u"no") {
                cl.error = QStringLiteral("--answer needs yes or no");
                // Parsing stops here, so arguments after the faulty option are not added to
                // arguments.
                break;
            }
            cl.answer = value;
            ++i;
        } else if (a == u"--project" || a == u"--screenshot") {
            // Any following element is taken as the folder, even one that starts with "--".
            if (i + 1 >= argv.size()) {
                cl.error = a + QStringLiteral(" needs a folder");
                break;
            }
            (a == u"--project" ? cl.projectFolder : cl.screenshotFolder) = argv[++i];
        } else {
            // Unknown options are passed on in their original order.
            cl.arguments << a;
        }
    }
    // Symbolic links are not followed: a link to the program placed in a project folder
    // runs that project.
    if (cl.projectFolder.isEmpty()) {
        // Example: "app" found at /usr/local/bin/app gives projectFolder "/usr/local/bin" and
        // programName "app".
        cl.projectFolder = QFileInfo(ProgramFileOnPath(cl.programPath)).absolutePath();
        cl.programName = QFileInfo(cl.programPath).fileName();
    } else {
        // absolutePath drops a trailing separator, so "--project data/shop/" still names the
        // program "shop"; for "/" the name is empty.
        cl.programName = QFileInfo(QDir(cl.projectFolder).absolutePath()).fileName();
        if (cl.programName.isEmpty()) // the root folder has no name
            cl.programName = QFileInfo(cl.programPath).fileName();
    }
    return cl;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: orvane [--project DIR] [--check | --headless [--answer yes|no] |\n"
        "              --screenshot DIR] [ARGUMENTS]\n"
        "\n"
        "Runs the database application of a project folder: forms.xml, tables.ini,\n"
        "Script/script.pas, Report/ and settings.ini.\n"
        "\n"
        "  --project DIR     the project folder (default: the folder of the program file)\n"
        "  --check           start up without a user, report each step and exit\n"
        "                    (status 0 when start-up completed)\n"
        "  --headless        run the application without a display or a user; messages go\n"
        "                    to standard error\n"
        "  --answer yes|no   how questions are answered without a user\n"
        "  --screenshot DIR  save a picture of each form into DIR and exit\n"
        "  -h, --help        show this text and exit\n"
        "  --version         show the version and exit\n"
        "\n"
        "Other arguments reach the application's script unchanged (for example /debug).\n");
}

QString VersionText()
{
    // QUORLIN_VERSION must expand to a string literal, because it is joined to the two around it
    // at compile time.
    return QStringLiteral("orvane " QUORLIN_VERSION "\n");
}

} // namespace shell
