// The host-facing contract of pascal::Engine beyond what the corpus shows: limits, repeated
// runs and the process-wide format settings.
#include <pascal/engine.h>
#include <pascal/formatsettings.h>

#include "../../pascal/src/lib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

struct Outcome {
    bool ok;
    QString output;
    pascal::ErrorInfo error;
};

// Compiles and runs a source on a fresh engine, so no state carries over between calls. ok is true
// only when both steps succeed; execute is skipped after a failed compile, and the error is read
// either way.
Outcome run(const QString &source, const pascal::EngineLimits &limits = {})
{
    pascal::Engine e;
    Outcome r;
    e.setLimits(limits);
    e.setOutputHandler([&](const QString &s) { r.output += s; });
    r.ok = e.compile(source) && e.execute();
    r.error = e.error();
    return r;
}

// The except part swallows every exception, so only the step limit can end the loop; the test also
// shows that the limit error is not caught by the script's own handler.
TEST(PascalEngine, StepLimitStopsLoopsThatCatchEverything)
{
    pascal::EngineLimits limits;
    limits.maxSteps = 10000;
    Outcome r = run("begin while True do try raise Exception.Create('x') except end; end.", limits);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, pascal::ErrorInfo::Kind::Runtime);
    EXPECT_EQ(r.error.message.toStdString(), "Step limit exceeded");
}

// Only the timeout is set here, so it alone has to stop the loop, even though each iteration
// passes through a try/finally block.
TEST(PascalEngine, TimeLimitStopsARunawayLoop)
{
    pascal::EngineLimits limits;
    limits.timeoutMs = 200;
    Outcome r = run("var i: Integer; begin while True do try Inc(i) finally end; end.", limits);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.message.toStdString(), "Time limit exceeded");
}

// Library headers are read on first use, in the library's own scope: a script's names
// never change what they mean.
TEST(PascalEngine, LibraryHeadersAllParseAndIgnoreTheScriptsOwnNames)
{
    // Int64 and Double are redefined by the script, yet IntToStr and FloatToStr still work: 41 + 1
    // gives "42" and Power(2, 3) gives "8", so WriteLn prints 428.
    Outcome r = run("type Int64 = String; Double = Boolean;\n"
                    "var S: Int64;\n"
                    "begin S := IntToStr(41 + 1) + FloatToStr(Power(2, 3)); WriteLn(S) end.");
    EXPECT_TRUE(r.ok) << r.error.message.toStdString();
    EXPECT_EQ(r.output.trimmed().toStdString(), "428");
    // Parses every system routine declaration at once; it must not throw, and a later run must
    // still find Trim and UpperCase.
    EXPECT_NO_THROW(pascal::declareAllSystemRoutines());
    EXPECT_EQ(
        run("begin WriteLn(Trim('  a  ') + UpperCase('b')) end.").output.trimmed().toStdString(),
        "aB");
}

TEST(PascalEngine, CaseWithManyLabelsCompilesAndPicksTheRightArm)
{
    // Builds 100000 labels at multiples of three, label i*3 giving i: F(299997) is 99999,
    // F(150000) is 50000, and F(4) matches no label and takes the else arm.
    QString src = QStringLiteral("function F(N: Integer): Integer; begin case N of\n");
    for (int i = 0; i < 100000; ++i)
        src += QStringLiteral("%1: Result := %2;\n").arg(i * 3).arg(i);
    src += QStringLiteral("else Result := -1; end; end;\n"
                          "begin WriteLn(F(0), ' ', F(299997), ' ', F(150000), ' ', F(4)); end.");
    Outcome r = run(src);
    EXPECT_TRUE(r.ok) << r.error.message.toStdString();
    EXPECT_EQ(r.output.toStdString(), "0 99999 50000 -1\n");
}

TEST(PascalEngine, CallDepthLimitIsConfigurable)
{
    pascal::EngineLimits limits;
    limits.maxCallDepth = 50;
    const char *src = "function D(N: Integer): Integer; begin if N = 0 then Result := 0 "
                      "else Result := D(N - 1) + 1; end; begin WriteLn(D(%1)); end.";
    // D(N) recurses N + 1 levels, so 40 stays under the depth of 50 and 60 goes past it.
    EXPECT_TRUE(run(QString::fromLatin1(src).arg(40), limits).ok);
    Outcome deep = run(QString::fromLatin1(src).arg(60), limits);
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.error.message.toStdString(), "Stack overflow");
    EXPECT_EQ(deep.error.exceptionClass.toStdString(), "EStackOverflow");
}

TEST(PascalEngine, ArraysAndStringsOfAllCallsShareTheSizeLimits)
{
    pascal::EngineLimits limits;
    limits.maxArrayLength = 1000;
    limits.maxStringLength = 1000;
    const char *bodies[] = {
        "var X: array[1..100] of Integer; begin X[1] := D;",
        "var X: array of Integer; begin SetLength(X, 900);",
        "var S: String; begin S := StringOfChar('x', 900);",
    };
    // Each body allocates on every call of P, which recurses without end, so the size limits must
    // stop it before anything else does: 100 static elements per frame pass 1000 after about ten
    // frames, and 900 dynamic elements or characters do so in the second frame. The limit raises a
    // catchable exception, so the handler prints Out of memory and the run itself succeeds.
    for (const char *body : bodies) {
        Outcome r = run(QStringLiteral("procedure P(D: Integer); %1 P(D + 1); end;\n"
                                       "begin try P(0); except on E: Exception do "
                                       "WriteLn(E.Message); end; end.")
                            .arg(QLatin1String(body)),
                        limits);
        EXPECT_TRUE(r.ok) << body << ": " << r.error.message.toStdString();
        EXPECT_EQ(r.output.toStdString(), "Out of memory\n") << body;
    }
}

// Running the same compiled program twice prints 1 both times, showing globals start from zero on
// each execute rather than keeping n from the earlier run.
TEST(PascalEngine, ExecuteStartsFromFreshVariablesEachTime)
{
    pascal::Engine e;
    QString out;
    e.setOutputHandler([&](const QString &s) { out += s; });
    ASSERT_TRUE(e.compile("var n: Integer; begin Inc(n); WriteLn(n); end."));
    EXPECT_TRUE(e.execute());
    EXPECT_TRUE(e.execute());
    EXPECT_EQ(out.toStdString(), "1\n1\n");
    EXPECT_FALSE(e.compile("begin x end."));
    EXPECT_FALSE(e.execute()); // the failed compile dropped the old program
}

TEST(PascalEngine, FormatSettingsDriveNumberAndDateText)
{
    pascal::FormatSettings fs = pascal::FormatSettings::invariant();
    fs.decimalSeparator = ',';
    fs.thousandSeparator = '.';
    fs.dateSeparator = '.';
    fs.shortDateFormat = "dd/mm/yyyy";
    // The separators are swapped from the invariant ones: FloatToStr(2.5) gives 2,5, StrToFloat
    // reads 1,25 so the product prints 2,5, %n groups 1234.5 as 1.234,50, and the / in dd/mm/yyyy
    // becomes the date separator, giving 09.03.2024.
    pascal::setFormatSettings(fs);
    Outcome r = run("begin WriteLn(FloatToStr(2.5), ' ', StrToFloat('1,25') * 2, ' ', "
                    "Format('%n', [1234.5]), ' ', DateToStr(EncodeDate(2024, 3, 9)), ' ', "
                    "DateToStr(StrToDate('10.11.2023'))); end.");
    // Restored before any check, since the settings are process-wide and later tests assume the
    // invariant ones.
    pascal::setFormatSettings(pascal::FormatSettings::invariant());
    EXPECT_TRUE(r.ok) << r.error.message.toStdString();
    EXPECT_EQ(r.output.toStdString(), "2,5 2,5 1.234,50 09.03.2024 10.11.2023\n");
}

TEST(PascalEngine, ErrorsInUnitsNameTheUnitFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile unit(dir.filePath("checks.pas"));
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.write("procedure Check(N: Integer);\nbegin\n  if N < 0 then\n"
               "    raise Exception.Create('negative');\nend;\n");
    unit.close();
    pascal::Engine e;
    e.setIncludePaths({dir.path()});
    ASSERT_TRUE(
        e.compile("uses 'checks.pas';\nbegin\n  Check(1);\n  Check(-1);\nend.", "main.pas"));
    EXPECT_FALSE(e.execute());
    EXPECT_TRUE(e.error().fileName.endsWith("checks.pas")) << e.error().fileName.toStdString();
    EXPECT_EQ(e.error().line, 4);
    EXPECT_EQ(e.error().column, 5);
    EXPECT_FALSE(e.compile("uses 'checks.pas';\nbegin\n  Check('x', 2);\nend.", "main.pas"));
    EXPECT_EQ(e.error().fileName.toStdString(), "main.pas");
    EXPECT_EQ(e.error().line, 3);
}

} // namespace
