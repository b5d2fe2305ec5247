// A script fills a tree when its nodes open and keeps a node shut from OnExpanding.

#include "PacksHost.h"

using packstest::PacksHost;

TEST(ScriptTreeView, NodesAreMadeWhenTheyOpenAndTheProcedureMayRefuse)
{
    PacksHost p("tree.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    EXPECT_EQ(p.call("Fill"), "2 True False 2 True A 1 False Root;Locked; Root 4 0 2 leaf");
}
