/*
 * Tests how handler tables are bound to the library's declarations. Routine names are parsed from
 * declaration text and looked up without regard to case. registerFunctions attaches each
 * FunctionHandler to its declaration and returns the names it cannot match instead of passing them
 * to the engine. Each domain's handlers (text, files, dates, system) must have a declaration and a
 * unique name. The file also runs TRegExp objects from scripts and checks that LibraryContext
 * reads its settings and maps script paths onto local ones.
 */
#include "LibraryHandlers.h"
#include "LibDates.h"
#include "LibFiles.h"
#include "LibSystem.h"
#include "LibText.h"
#include "LibraryRegistration.h"
#include "LibraryScript.h"
#include "RegExp.h"

#include <pascal/engine.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace script;

namespace
{

TEST(LibraryHandlers, RoutineNamesComeFromDeclarations)
{
    // The name ends at the first "(", ":", ";" or space, so "StrToMD5 (s" still yields StrToMD5.
    EXPECT_EQ(routineName("function OpenFile(FileName: string; OpenWith: string = '');"),
              QStringLiteral("OpenFile"));
    EXPECT_EQ(routineName("function GetTickCount: cardinal"), QStringLiteral("GetTickCount"));
    EXPECT_EQ(routineName("function StrToMD5 (s: string): string"), QStringLiteral("StrToMD5"));
    // The lookup ignores case.
    EXPECT_NE(functionDeclaration(QStringLiteral("strtomd5")), nullptr);
    EXPECT_EQ(functionDeclaration(QStringLiteral("NoSuchRoutine")), nullptr);
}

TEST(LibraryHandlers, RegisteredHandlersAreCalledByScripts)
{
    pascal::Engine engine;
    registerLibraryTypes(engine);
    QString seen;
    // Handlers are matched by routine name. The last one has no declaration.
    const std::vector<FunctionHandler> handlers = {
        {"ReplaceStr", [](pascal::Call &c) { c.setStringResult(c.stringArg(0) + "!"); }},
        {"WriteLnToFile",
         [&seen](pascal::Call &c) { seen = c.stringArg(0) + "|" + c.stringArg(1); }},
        {"NoSuchRoutine", [](pascal::Call &) {}},
    };
    // Unmatched names come back from registerFunctions and never reach the engine, which is why
    // the engine's own error list stays empty.
    const QStringList errors = registerFunctions(engine, handlers);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("NoSuchRoutine")));
    EXPECT_TRUE(engine.registrationErrors().isEmpty())
        << engine.registrationErrors().join('\n').toStdString();

    QString out;
    engine.setOutputHandler([&out](const QString &s) { out += s; });
    // The calls are nested. The ReplaceStr handler returns its first argument plus "!", ignoring
    // the rest, and WriteLnToFile records the result.
    ASSERT_TRUE(engine.compile(QStringLiteral(
        "begin WriteLnToFile('f', ReplaceStr('a', 'b', 'c')); Write(ReplaceStr('x','','')); end.")))
        << engine.error().message.toStdString();
    ASSERT_TRUE(engine.execute()) << engine.error().message.toStdString();
    EXPECT_EQ(seen, QStringLiteral("f|a!"));
    EXPECT_EQ(out, QStringLiteral("x!"));
}

TEST(LibraryHandlers, EveryRoutineOfTheDomainsHasItsDeclarationAndRegisters)
{
    script::test::LibraryScript s;
    // All domains share one context. Names are compared without regard to case, matching the
    // lookup, so two handlers differing only in case count as duplicates. Adding each set to s
    // also fails the test on any unmatched name.
    const std::vector<std::vector<FunctionHandler>> domains = {
        textFunctions(s.context), fileFunctions(s.context), dateFunctions(),
        systemFunctions(s.context)};
    QStringList names;
    for (const auto &handlers : domains) {
        for (const FunctionHandler &h : handlers) {
            EXPECT_NE(functionDeclaration(QString::fromUtf8(h.name)), nullptr) << h.name;
            EXPECT_FALSE(names.contains(QString::fromUtf8(h.name), Qt::CaseInsensitive))
                << h.name << " has two handlers";
            names << QString::fromUtf8(h.name);
        }
        s.add(handlers);
    }
    EXPECT_TRUE(registerRegExpClass(s.engine).isEmpty());
    EXPECT_TRUE(s.engine.registrationErrors().isEmpty())
        << s.engine.registrationErrors().join('\n').toStdString();

    pascal::Engine again;
    // registerLocalLibrary registers the whole library on a fresh engine, and neither it nor the
    // engine may report a problem.
    registerLibraryTypes(again);
    EXPECT_EQ(registerLocalLibrary(again, s.context), QStringList());
    EXPECT_TRUE(again.registrationErrors().isEmpty());
}

TEST(LibraryHandlers, RegExpObjectsFromScripts)
{
    script::test::LibraryScript s;
    ASSERT_TRUE(registerRegExpClass(s.engine).isEmpty());
    const QString declarations = QStringLiteral(R"(
var R: TRegExp;
procedure Show;
var I: Integer;
begin
  for I := 0 to R.Match.Count - 1 do Write('[', R.Match[I], ']');
  Write(';');
end;)");
    // Expected trace. ExecNext before any Exec gives FALSE. Setting InputString does not restart a
    // search already under way, so ExecNext still finds 30-40. After two failures Match still
    // holds that last match. An unmatched inner group shows as empty ([b][][b]), while an
    // unmatched trailing group is left out. Matching is case-sensitive and works on characters:
    // 'ж(.)' finds "жа", not "Жу".
    EXPECT_EQ(s.run(QStringLiteral(R"(
  R := TRegExp.Create('(\d+)-(\d+)');
  R.InputString := '10-20 30-40';
  Write(R.ExecNext, R.Exec); Show;
  R.InputString := 'none';
  Write(R.ExecNext); Show;
  Write(R.ExecNext, R.Exec); Show;
  R.Free;
  R := TRegExp.Create('(a)|(b)');
  R.InputString := 'b'; R.Exec; Show;
  R.InputString := 'a'; R.Exec; Show;
  R.InputString := 'Жук жаба'; Write(R.Exec, R.Match.Count);
  R.Free;
  R := TRegExp.Create('ж(.)');
  R.InputString := 'Жук жаба'; R.Exec; Show;)"),
                    declarations),
              QStringLiteral("FALSETRUE[10-20][10][20];TRUE[30-40][30][40];FALSEFALSE[30-40][30]"
                             "[40];[b][][b];[a][a];FALSE2[жа][а];"));
    // A malformed pattern is reported when Exec runs, with the offset of the problem.
    EXPECT_EQ(s.run(QStringLiteral("R := TRegExp.Create('a(b'); R.InputString := 'ab'; R.Exec;"),
                    QStringLiteral("var R: TRegExp;")),
              QStringLiteral("ERROR: Error in regular expression at offset 3: missing closing "
                             "parenthesis"));
    // An empty pattern is refused at Exec.
    EXPECT_EQ(s.run(QStringLiteral("R := TRegExp.Create(''); R.Exec;"),
                    QStringLiteral("var R: TRegExp;")),
              QStringLiteral("ERROR: A regular expression specified in RegEx is required"));
}

TEST(LibraryContext, SettingsAndPaths)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Options]\nArchiveCodePage=1251\nSmtpAllowUnverified=1\n"
              "[Services]\nTurboSmsHost=http://127.0.0.1:8080\n");
    ini.close();
    LibraryContext context;
    context.settingsFolder = dir.path();
    context.readSettings();
    // The code page number is kept both as a name and as a number.
    EXPECT_EQ(context.codePage, QStringLiteral("CP1251"));
    EXPECT_EQ(context.codePageNumber, 1251);
    EXPECT_TRUE(context.smtpAllowUnverified);
    // Service keys are looked up without regard to case, and a missing key returns the given
    // default.
    EXPECT_EQ(context.service(QStringLiteral("turbosmshost")),
              QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(context.service(QStringLiteral("Other"), QStringLiteral("x")), QStringLiteral("x"));

    context.projectFolder = QStringLiteral("/p");
    // A drive letter is dropped and backslashes become slashes. A relative path is joined to
    // projectFolder, a path starting with "/" is kept, and a bare drive maps to the root.
    EXPECT_EQ(context.localPath(QStringLiteral("C:\\data\\a.txt")), QStringLiteral("/data/a.txt"));
    EXPECT_EQ(context.localPath(QStringLiteral("sub\\a.txt")), QStringLiteral("/p/sub/a.txt"));
    EXPECT_EQ(context.localPath(QStringLiteral("/abs")), QStringLiteral("/abs"));
    EXPECT_EQ(context.localPath(QStringLiteral("D:")), QStringLiteral("/"));
}

} // namespace
