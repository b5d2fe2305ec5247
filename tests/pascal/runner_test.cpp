// The command-line runner's contract: exit status and "FILE:LINE:COL: message" on stderr.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// One run of the runner on a main.pas: expected exit status, exact stdout, and stderr after the
// file path; an empty errSuffix means stderr must be empty.
struct RunCase {
    const char *source;
    int exitCode;
    const char *out;
    const char *errSuffix; // stderr after the file name
};

class Runner : public testing::TestWithParam<RunCase>
{
};

TEST_P(Runner, ReportsOutcome)
{
    const RunCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The unit goes into its own folder, passed with -I, so the runner has to find it through the
    // include path rather than next to main.pas.
    QString inc = dir.filePath("inc");
    QDir().mkpath(inc);
    QFile unit(inc + "/util.pas");
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.write("function Twice(X: Integer): Integer;\nbegin\n  Result := X * 2;\nend;\n");
    unit.close();
    QString path = dir.filePath("main.pas");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.source);
    f.close();
    QProcess p;
    p.start(QStringLiteral(PASCAL_RUN_PATH), {path, "-I", inc});
    // Waits up to 30 seconds, so a runner that hangs fails here instead of blocking the suite.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), c.exitCode);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).toStdString(), std::string(c.out));
    QString err = QString::fromUtf8(p.readAllStandardError());
    if (*c.errSuffix)
        EXPECT_EQ(err.toStdString(), (path + c.errSuffix).toStdString());
    else
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

// Exit 0 for success, 1 for a compile error and 2 for a run-time error, and output written before
// the run-time error still reaches stdout. Columns point at the offending token: Foo starts at 11
// after two spaces and "WriteLn(", and div at 10.
const RunCase cases[] = {
    {"uses 'util.pas';\nbegin\n  WriteLn(Twice(21));\n  ShowMessage('hi');\nend.\n", 0, "42\nhi\n",
     ""},
    {"begin\n  WriteLn(Foo);\nend.\n", 1, "", ":2:11: Undeclared identifier: 'Foo'\n"},
    {"var a: Integer;\nbegin\n  WriteLn('x');\n  a := 0;\n  a := 5 div a;\nend.\n", 2, "x\n",
     ":5:10: Division by zero\n"},
};

INSTANTIATE_TEST_SUITE_P(Pascal, Runner, testing::ValuesIn(cases));

TEST(PascalRunner, LimitsStopARunawayLoopAndHaltSetsTheExitCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes one script into the temporary folder; the QFile is closed when the lambda returns, so
    // the file is complete before the runner starts.
    auto script = [&](const char *name, const char *text) {
        QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    };
    QString loop =
        script("loop.pas", "var i: Integer;\nbegin\n  while True do\n    Inc(i);\nend.\n");
    QString halt =
        script("halt.pas", "begin\n  WriteLn('a');\n  Halt(3);\n  WriteLn('b');\nend.\n");
    // Both limits end the loop at the while statement, 3:3, with exit 2; a --timeout that is not a
    // positive number is a usage error with exit 64 and no file prefix; Halt(3) ends the run with
    // status 3 and nothing on stderr.
    struct {
        QStringList args;
        int exitCode;
        QString err;
    } runs[] = {
        {{loop, "--max-steps", "1000"}, 2, loop + ":3:3: Step limit exceeded\n"},
        {{loop, "--timeout", "0.2"}, 2, loop + ":3:3: Time limit exceeded\n"},
        {{loop, "--timeout", "x"}, 64, "pascal-run: --timeout needs a positive number\n"},
        {{halt}, 3, ""},
    };
    for (const auto &r : runs) {
        QProcess p;
        p.start(QStringLiteral(PASCAL_RUN_PATH), r.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), r.exitCode) << r.args.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).toStdString(), r.err.toStdString());
    }
}

} // namespace
