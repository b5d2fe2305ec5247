// Runs every program of the corpus and compares its output, or its error message and
// position, with the expectation written after the program's final "end.":
//
//   --- output            text the program writes
//   --- error L:C         compile error message on the next line
//   --- runtime L:C       uncaught run-time error message on the next line (after output)
#include <pascal/engine.h>
#include <pascal/formatsettings.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

// One corpus program: path is the file as found on disk, used to read it and to pick its include
// folder, and name is the same file relative to the corpus root, used for ordering and as the test
// name.
struct Case {
    QString path;
    QString name;
};

// Collects every .pas file below the corpus root, skipping anything under a lib folder, and sorts
// by relative name so the test list and its order do not depend on the order the directory walk
// returns files in.
std::vector<Case> corpus()
{
    std::vector<Case> out;
    QDir root(QStringLiteral(PASCAL_CORPUS_DIR));
    QDirIterator it(root.path(), {"*.pas"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString p = it.next();
        if (p.contains("/lib/"))
            continue; // units and include files used by other cases
        out.push_back({p, root.relativeFilePath(p)});
    }
    std::sort(out.begin(), out.end(), [](const Case &a, const Case &b) { return a.name < b.name; });
    return out;
}

// What a case expects. kind stays Output unless an error or runtime section is read, and found
// stays false when the file has no line starting with "--- ", which the test treats as a broken
// case.
struct Expectation {
    QString source;
    QString output;
    enum { Output, Compile, Runtime } kind = Output;
    int line = 0, col = 0;
    QString message;
    bool found = false;
};

// Splits the file at lines starting with "--- ": everything before the first is the program, and
// each later header owns the lines up to the next header. Trailing blank lines of a section are
// dropped, then an output section gets one final newline, so a body of "1", "2", "" becomes
// "1\n2\n". A later section of the same kind replaces an earlier one. An unreadable file returns
// an Expectation with found false.
Expectation readCase(const QString &path)
{
    QFile f(path);
    Expectation e;
    if (!f.open(QIODevice::ReadOnly))
        return e;
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    int i = 0;
    QStringList src;
    for (; i < lines.size() && !lines[i].startsWith("--- "); ++i)
        src << lines[i];
    e.source = src.join('\n');
    QStringList out;
    while (i < lines.size()) {
        QString head = lines[i++];
        QStringList body;
        for (; i < lines.size() && !lines[i].startsWith("--- "); ++i)
            body << lines[i];
        while (!body.isEmpty() && body.last().isEmpty())
            body.removeLast();
        // mid(4) removes the "--- " marker. Any first word other than output or error counts as
        // runtime, and a missing or malformed L:C gives 0, since value() yields an empty string
        // and toInt() of that is 0.
        QStringList words = head.mid(4).split(' ', Qt::SkipEmptyParts);
        e.found = true;
        if (words.value(0) == "output") {
            e.output = body.isEmpty() ? QString() : body.join('\n') + '\n';
        } else {
            e.kind = words.value(0) == "error" ? Expectation::Compile : Expectation::Runtime;
            QStringList lc = words.value(1).split(':');
            e.line = lc.value(0).toInt();
            e.col = lc.value(1).toInt();
            e.message = body.join('\n');
        }
    }
    return e;
}

class Corpus : public testing::TestWithParam<Case>
{
};

TEST_P(Corpus, Runs)
{
    // Format settings are process-wide, so each case resets them to the invariant ones rather than
    // relying on what another test left.
    pascal::setFormatSettings(pascal::FormatSettings::invariant());
    const Case &c = GetParam();
    Expectation ex = readCase(c.path);
    ASSERT_TRUE(ex.found) << "no expectation in " << c.path.toStdString();
    pascal::Engine engine;
    QString output;
    engine.setOutputHandler([&](const QString &s) { output += s; });
    // Units resolve first from the case's own folder, then from the shared lib folder that the
    // corpus walk skips.
    engine.setIncludePaths(
        {QFileInfo(c.path).absolutePath(), QStringLiteral(PASCAL_CORPUS_DIR) + "/lib"});
    pascal::EngineLimits limits;
    // Large enough for real programs, but turns an endless loop into a Step limit error instead of
    // a hung test.
    limits.maxSteps = 50'000'000;
    engine.setLimits(limits);
    bool compiled = engine.compile(ex.source, QFileInfo(c.path).fileName());
    bool ran = compiled && engine.execute();
    const pascal::ErrorInfo &err = engine.error();
    // Line, column and message are compared as one string, so a mismatch in any of them shows both
    // positions and both messages in a single failure.
    QString got = QStringLiteral("%1:%2 %3").arg(err.line).arg(err.column).arg(err.message);
    QString want = QStringLiteral("%1:%2 %3").arg(ex.line).arg(ex.col).arg(ex.message);
    switch (ex.kind) {
    case Expectation::Output:
        EXPECT_TRUE(ran) << got.toStdString();
        break;
    case Expectation::Compile:
        EXPECT_FALSE(compiled) << "compiled, but expected " << want.toStdString();
        if (!compiled) {
            EXPECT_EQ(got.toStdString(), want.toStdString());
        }
        break;
    case Expectation::Runtime:
        EXPECT_TRUE(compiled) << got.toStdString();
        EXPECT_FALSE(ran) << "ran, but expected " << want.toStdString();
        if (compiled && !ran) {
            EXPECT_EQ(got.toStdString(), want.toStdString());
        }
        break;
    }
    // Checked for every kind, so a runtime case also pins the output written before the error, and
    // an error case expects no output unless its file gives an output section.
    EXPECT_EQ(output.toStdString(), ex.output.toStdString());
}

// Test names may only hold letters, digits and underscores, so every other byte of the relative
// path becomes an underscore, e.g. "a/b-c.pas" gives "a_b_c_pas".
std::string caseName(const testing::TestParamInfo<Case> &info)
{
    std::string s = info.param.name.toStdString();
    for (char &ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Pascal, Corpus, testing::ValuesIn(corpus()), caseName);

} // namespace
