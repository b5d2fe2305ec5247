#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// The program's own options, taken out of the argument list before anything else sees it.
struct CommandLine {
    QString programPath;      // as invoked
    QString projectFolder;    // --project DIR, or the folder of the program file
    // The name that keys the per-user values and settings folder: the project folder's name
    // with --project (every project run that way shares one program file), else the program
    // file's name.
    QString programName;
    bool check = false;       // --check: start up without a user and report each step
    QString screenshotFolder; // --screenshot DIR: save pictures of the shown forms and exit
    // --headless: the whole application without a display and without a user.
    bool headless = false;
    // --answer yes|no: how questions are answered without a user (empty: default button).
    QString answer;
    bool help = false;        // --help or -h: the usage text, nothing else
    bool version = false;     // --version: the program's name and version, nothing else
    QStringList arguments;    // everything else, in order (argument 0 excluded)
    QString error;            // an option without its value
};

CommandLine ParseCommandLine(const QStringList &argv);

// What --help prints: the command's form and its options, one per line.
QString UsageText();
// What --version prints: "orvane" and the version, on one line.
QString VersionText();

// The program file as invoked; a bare name is looked up on the search path.
QString ProgramFileOnPath(const QString &invoked);

} // namespace shell
