#include "CommandLine.h"
#include "StartupHarness.h"

#include <gtest/gtest.h>

using shell::ParseCommandLine;

TEST(CommandLine, OwnOptionsAreTakenOutFirst)
{
    const auto cl = ParseCommandLine(
        {"/opt/crm/orvane", "--project", "/p", "--check", "/debug", "--screenshot", "/s", "x"});
    EXPECT_EQ(cl.projectFolder, "/p");
    EXPECT_TRUE(cl.check);
    EXPECT_EQ(cl.screenshotFolder, "/s");
    EXPECT_EQ(cl.arguments, QStringList({"/debug", "x"}));

    const auto plain = ParseCommandLine({"/opt/crm/crm.exe", "/debug"});
    EXPECT_EQ(plain.projectFolder, "/opt/crm");
    EXPECT_FALSE(plain.check);

    EXPECT_FALSE(ParseCommandLine({"orvane", "--project"}).error.isEmpty());
}

TEST(CommandLine, OnlyAnExactFirstDebugArgumentAsksForTheDesignerLink)
{
    struct Case {
        QStringList args;
        bool link;
    };
    const Case cases[] = {
        {{"/debug"}, true}, {{"/DEBUG"}, false}, {{"x", "/debug"}, false}, {{}, false}};
    for (const Case &c : cases) {
        StartupHarness h;
        h.rt.Arguments = c.args;
        shell::TfrmMainOrvane main(h.rt);
        EXPECT_EQ(main.designerLinkRequested(), c.link) << c.args.join(' ').toStdString();
    }
}
