/*
 * Checks shell::ParseCommandLine and the main window's designer-link check against argument lists
 * that start with the program path, as argv does.
 */
#include "shell/CommandLine.h"
#include "StartupHarness.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using shell::ParseCommandLine;

TEST(CommandLine, OwnOptionsAreTakenOutFirst)
{
    // --project, --check and --screenshot are removed together with their values wherever they
    // stand; everything else, such as /debug and x, stays in arguments in its order.
    const auto cl = ParseCommandLine(
        {"/opt/crm/orvane", "--project", "/p", "--check", "/debug", "--screenshot", "/s", "x"});
    EXPECT_EQ(cl.projectFolder, "/p");
    EXPECT_TRUE(cl.check);
    EXPECT_EQ(cl.screenshotFolder, "/s");
    EXPECT_EQ(cl.arguments, QStringList({"/debug", "x"}));

    // Without --project the project folder is the program's own folder.
    const auto plain = ParseCommandLine({"/opt/crm/crm.exe", "/debug"});
    EXPECT_EQ(plain.projectFolder, "/opt/crm");
    EXPECT_FALSE(plain.check);

    // --project with no value after it is an error.
    EXPECT_FALSE(ParseCommandLine({"orvane", "--project"}).error.isEmpty());
}

TEST(CommandLine, OnlyAnExactFirstDebugArgumentAsksForTheDesignerLink)
{
    struct Case {
        QStringList args;
        bool link;
    };
    // Only an exact lowercase /debug as the first argument counts; a later one, another letter
    // case or no arguments do not.
    const Case cases[] = {
        {{"/debug"}, true}, {{"/DEBUG"}, false}, {{"x", "/debug"}, false}, {{}, false}};
    for (const Case &c : cases) {
        StartupHarness h;
        h.rt.paths.Arguments = c.args;
        shell::TfrmMainOrvane main(h.rt);
        EXPECT_EQ(main.designerLinkRequested(), c.link) << c.args.join(' ').toStdString();
    }
}

// Every project run with --project shares the one program file, so the project folder's
// name keys its per-user values and settings folder instead.
TEST(CommandLine, TheProjectFolderNameStandsInForTheProgramName)
{
    struct Case {
        QStringList argv;
        QString name;
    };
    const QString here = QFileInfo(QDir::currentPath()).fileName();
    // A trailing slash and .. are resolved before the name is taken, . gives the current folder's
    // name, and / has no name, so the program file name is used; without --project the program
    // file name keeps its extension.
    const Case cases[] = {
        {{"/opt/bin/orvane", "--project", "/home/ann/crm"}, "crm"},
        {{"/opt/bin/orvane", "--project", "/home/ann/stock/"}, "stock"},
        {{"orvane", "--check", "--project", "/srv/a/../shop"}, "shop"},
        {{"/opt/bin/orvane", "--project", "."}, here},
        {{"/opt/bin/orvane", "--project", "/"}, "orvane"},
        {{"/opt/crm/crm.exe", "/debug"}, "crm.exe"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseCommandLine(c.argv).programName, c.name)
            << c.argv.join(' ').toStdString();
    // Two projects no longer meet under one name.
    EXPECT_NE(ParseCommandLine({"orvane", "--project", "/p/one"}).programName,
              ParseCommandLine({"orvane", "--project", "/p/two"}).programName);
}
