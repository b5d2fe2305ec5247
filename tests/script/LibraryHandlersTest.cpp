#include "LibraryHandlers.h"

#include <pascal/engine.h>

#include <gtest/gtest.h>

#include <vector>

using namespace script;

namespace
{

TEST(LibraryHandlers, RoutineNamesComeFromDeclarations)
{
    EXPECT_EQ(routineName("function OpenFile(FileName: string; OpenWith: string = '');"),
              QStringLiteral("OpenFile"));
    EXPECT_EQ(routineName("function GetTickCount: cardinal"), QStringLiteral("GetTickCount"));
    EXPECT_EQ(routineName("function StrToMD5 (s: string): string"), QStringLiteral("StrToMD5"));
    EXPECT_NE(functionDeclaration(QStringLiteral("strtomd5")), nullptr);
    EXPECT_EQ(functionDeclaration(QStringLiteral("NoSuchRoutine")), nullptr);
}

TEST(LibraryHandlers, RegisteredHandlersAreCalledByScripts)
{
    pascal::Engine engine;
    registerLibraryTypes(engine);
    QString seen;
    const std::vector<FunctionHandler> handlers = {
        {"ReplaceStr", [](pascal::Call &c) { c.setStringResult(c.stringArg(0) + "!"); }},
        {"WriteLnToFile",
         [&seen](pascal::Call &c) { seen = c.stringArg(0) + "|" + c.stringArg(1); }},
        {"NoSuchRoutine", [](pascal::Call &) {}},
    };
    const QStringList errors = registerFunctions(engine, handlers);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("NoSuchRoutine")));
    EXPECT_TRUE(engine.registrationErrors().isEmpty())
        << engine.registrationErrors().join('\n').toStdString();

    QString out;
    engine.setOutputHandler([&out](const QString &s) { out += s; });
    ASSERT_TRUE(engine.compile(QStringLiteral(
        "begin WriteLnToFile('f', ReplaceStr('a', 'b', 'c')); Write(ReplaceStr('x','','')); end.")))
        << engine.error().message.toStdString();
    ASSERT_TRUE(engine.execute()) << engine.error().message.toStdString();
    EXPECT_EQ(seen, QStringLiteral("f|a!"));
    EXPECT_EQ(out, QStringLiteral("x!"));
}

} // namespace
