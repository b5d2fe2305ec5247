// Programs written in their compiled form and loaded back where no source file exists must
// behave exactly as when compiled from source; damaged, foreign and newer files are refused.
#include <pascal/engine.h>
#include <pascal/formatsettings.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace
{

// Every observable result of a run; describe turns it into one string, so a single comparison
// shows any difference between two runs.
struct Outcome {
    bool compiled = false;
    bool ran = false;
    QString output;
    pascal::ErrorInfo error;
    QString called; // what a call from the host after the run returned

    // Joins the flags, the error's kind, file, line, column, class and message, and the output
    // followed by the call result into one line-rich string.
    std::string describe() const
    {
        const pascal::ErrorInfo &e = error;
        return QStringLiteral("compiled=%1 ran=%2 error=%3 %4:%5:%6 [%7] %8\n%9")
            .arg(compiled)
            .arg(ran)
            .arg(int(e.kind))
            .arg(e.fileName)
            .arg(e.line)
            .arg(e.column)
            .arg(e.exceptionClass, e.message, output + called)
            .toStdString();
    }
};

// An engine set up like the corpus runner's, looking for files only in includeDirs.
struct TestEngine {
    pascal::Engine engine;
    QString output;

    explicit TestEngine(const QStringList &includeDirs)
    {
        // Invariant format settings keep number and date output independent of the machine's
        // locale, so runs of the same program compare equal.
        pascal::setFormatSettings(pascal::FormatSettings::invariant());
        engine.setIncludePaths(includeDirs);
        engine.setOutputHandler([this](const QString &s) { output += s; });
        pascal::EngineLimits limits;
        // Caps each run at 50,000,000 steps.
        limits.maxSteps = 50'000'000;
        engine.setLimits(limits);
    }
    // Runs the program; then calls the script's function call (if named) with 4.
    Outcome run(bool compiled, const char *call = "")
    {
        Outcome o;
        o.compiled = compiled;
        // Short-circuit: execute is not called when compiling failed, and ran stays false.
        o.ran = compiled && engine.execute();
        o.output = output;
        o.error = engine.error();
        // Calls the named function with the single argument 4; for Half in the first project case
        // this is 8 div 4, which gives "call: 2".
        if (*call)
            o.called = QStringLiteral("call: ") + engine.callFunction(call, {4}).toString();
        return o;
    }
    QByteArray save()
    {
        // Writes the compiled form into memory; a failed save is recorded as a test failure, but
        // whatever was written is still returned.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(engine.saveCompiled(&buffer));
        return buffer.data();
    }
    bool load(const QByteArray &bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return engine.loadCompiled(&buffer);
    }
};

// Loads bytes in a fresh engine that finds no file at all, runs the program and checks that
// it behaves as the source did and writes the same compiled form again.
void expectSameWhenLoaded(const QByteArray &bytes, const Outcome &fromSource, const char *call = "")
{
    // The only include path is an empty folder, so any attempt to read a source file while loading
    // or running finds nothing.
    QTemporaryDir empty;
    TestEngine loaded({empty.path()});
    bool ok = loaded.load(bytes);
    EXPECT_TRUE(ok) << loaded.engine.error().message.toStdString();
    Outcome o = loaded.run(ok, call);
    // Comparing describe covers the error's file name, line and column too, so the loaded form
    // must still report errors at their original source places.
    EXPECT_EQ(o.describe(), fromSource.describe());
    if (ok) {
        // Saving a loaded program must reproduce the input byte for byte.
        EXPECT_TRUE(loaded.save() == bytes) << "written again differently";
    }
}

// Keeps the lines of a corpus case up to the first line that starts with "--- "; an unreadable
// file gives an empty string.
QString sourceOf(const QString &casePath)
{
    QFile f(casePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList src;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.startsWith("--- "))
            break;
        src << line;
    }
    return src.join('\n');
}

// Every .pas file under the corpus except those in /lib/ is compiled with its own folder and lib
// as include paths; a program that fails to compile must also refuse to be saved.
TEST(CompiledForm, EveryCorpusProgramBehavesAsItsSource)
{
    const QString root = QStringLiteral(PASCAL_CORPUS_DIR);
    QDirIterator it(root, {"*.pas"}, QDir::Files, QDirIterator::Subdirectories);
    int loaded = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/lib/"))
            continue;
        SCOPED_TRACE(path.toStdString());
        TestEngine fromSource({QFileInfo(path).absolutePath(), root + "/lib"});
        bool compiled = fromSource.engine.compile(sourceOf(path), QFileInfo(path).fileName());
        if (!compiled) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            EXPECT_FALSE(fromSource.engine.saveCompiled(&buffer));
            continue;
        }
        Outcome expected = fromSource.run(compiled);
        expectSameWhenLoaded(fromSource.save(), expected);
        ++loaded;
    }
    // At least 21 programs must have made the round trip, so an emptied or misplaced corpus cannot
    // pass.
    EXPECT_GT(loaded, 20);
}

struct ProjectCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> files; // the first is the main script
    const char *errorFile; // the file a run-time error must be reported in ("" when none)
    const char *call = ""; // a function of one Integer the host calls afterwards
};

// Programs spread over units and included files, compiled with compileFile; the files are
// deleted before the compiled form is loaded.
const ProjectCase projectCases[] = {
    {"error in a unit",
     {{"main.pas", "uses 'calc.pas';\nbegin\n  WriteLn(Half(8));\n  WriteLn(Half(0));\nend."},
      {"calc.pas", "function Half(X: Integer): Integer;\nbegin\n  Result := 8 div X;\nend;\n"
                   "begin\n  WriteLn('calc ready');\nend."}},
     "calc.pas",
     "Half"},
    {"error in an included file",
     {{"main.pas", "var A: array of Integer;\n{$I body.inc}\nbegin\n  Fill(3);\n  Fill(9);\nend."},
      {"body.inc", "procedure Fill(N: Integer);\nbegin\n  SetLength(A, 4);\n"
                   "  A[N] := N;\n  WriteLn('filled ', N);\nend;"}},
     "body.inc"},
    {"units used twice and nested, includes inside units",
     {{"main.pas",
       "program P;\nuses 'a.pas', 'b.pas', 'a.pas';\n{$I consts.inc}\n"
       "begin\n  WriteLn(FromA, ' ', FromB, ' ', Limit);\n  raise Exception.Create('stop');\nend."},
      {"a.pas", "unit A;\n{$I consts2.inc}\nfunction FromA: Integer;\nbegin\n  Result := Base + "
                "1;\nend;\nend."},
      {"b.pas", "uses 'a.pas';\nfunction FromB: Integer;\nbegin\n  Result := FromA * 10;\nend;\n"
                "begin WriteLn('b'); end."},
      {"consts.inc", "const Limit = 'limit';"},
      {"consts2.inc", "const Base = 41;"}},
     "main.pas"},
    {"no error",
     {{"main.pas", "{$I one.inc}\n{$INCLUDE 'one2.inc'}\nbegin\n  WriteLn(X + Y);\nend."},
      {"one.inc", "const X = 1;"},
      {"one2.inc", "const Y = 2;"}},
     ""},
};

// The sources live in a temporary folder that is deleted when the inner block closes, before the
// compiled form is loaded.
TEST(CompiledForm, ProgramsOfSeveralFilesNeedNoFileWhenLoaded)
{
    for (const ProjectCase &c : projectCases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        Outcome expected;
        {
            QTemporaryDir dir;
            for (const auto &[name, text] : c.files) {
                QFile f(dir.filePath(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(text);
            }
            TestEngine fromSource({dir.path()});
            bool ok = fromSource.engine.compileFile(dir.filePath(c.files[0].first));
            ASSERT_TRUE(ok) << fromSource.engine.error().message.toStdString();
            expected = fromSource.run(ok, c.call);
            // The run must fail exactly in the cases that name an error file: in the first case
            // Half(8) prints 1, then Half(0) divides by zero inside calc.pas.
            ASSERT_EQ(expected.ran, *c.errorFile == 0) << expected.describe();
            if (*c.errorFile) {
                EXPECT_TRUE(expected.error.fileName.endsWith(QString("/") + c.errorFile))
                    << expected.describe();
            }
            bytes = fromSource.save();
        }
        if (*c.call) {
            EXPECT_EQ(expected.called, "call: 2");
        }
        expectSameWhenLoaded(bytes, expected, c.call);
    }
}

// ---- refusals ------------------------------------------------------------------------------

const QByteArray magic("PASCOMP\x1A", 8);

// Four bytes, least significant first: 1 becomes 01 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}
// Seven bits per byte, lowest group first, with the top bit set on every byte but the last: 300
// gives 0xAC 0x02, since 300 & 0x7F = 0x2C plus the flag 0x80, and 300 >> 7 = 2.
QByteArray varint(quint64 v)
{
    QByteArray b;
    do {
        b.append(char((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
        v >>= 7;
    } while (v);
    return b;
}
// A length in UTF-16 units, then each unit low byte first: "ab" gives 02 61 00 62 00.
QByteArray text(const QString &s)
{
    QByteArray b = varint(quint64(s.size()));
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}
// Bytes 0 to 7 are the magic, bytes 8 to 11 the version, then the body, and last a SHA-256 of
// everything before it, 32 bytes.
QByteArray sealed(quint32 version, const QByteArray &body)
{
    QByteArray b = magic + le32(version) + body;
    return b + QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}
// A file table with one entry, the name main.pas.
const QByteArray oneFile = varint(1) + text("main.pas");

// The texts and tokens of a hand-made compiled form, all on line 1 of file 0.
struct Forge {
    // texts is the shared text table with no duplicates, tokens is the encoded token stream, and
    // count is the number of tokens in it.
    QStringList texts;
    QByteArray tokens;
    int count = 0;

    // A token of any kind with what follows its position.
    Forge &raw(int kind, int col, int file, const QByteArray &rest = {})
    {
        tokens +=
            QByteArray(1, char(kind)) + varint(count ? 0 : 2) + varint(col) + varint(file) + rest;
        ++count;
        return *this;
    }
    Forge &withText(int kind, int col, const QString &t)
    {
        // A repeated text is stored once, and its token refers to it by its index in the table.
        if (!texts.contains(t))
            texts << t;
        return raw(kind, col, 0, varint(texts.indexOf(t)));
    }
    // Identifiers are kind 1, strings kind 4 and symbols kind 5, each with its text.
    Forge &ident(int col, const QString &name) { return withText(1, col, name); }
    Forge &str(int col, const QString &value) { return withText(4, col, value); }
    Forge &sym(int col, const QString &s) { return withText(5, col, s); }
    // The body after the file table.
    QByteArray body(const QByteArray &units = varint(0)) const
    {
        // The layout is the unit section, the text count, the texts, the token count and the
        // tokens; by default the unit section is varint(0).
        QByteArray b = units + varint(quint64(texts.size()));
        for (const QString &t : texts)
            b += text(t);
        return b + varint(quint64(count)) + tokens;
    }
};

// Every refusal is a compile error with one of the three messages, and leaves no program.
void expectRefused(const QByteArray &bytes, const QString &messageStart)
{
    TestEngine e({});
    EXPECT_FALSE(e.load(bytes));
    const pascal::ErrorInfo &err = e.engine.error();
    EXPECT_EQ(err.kind, pascal::ErrorInfo::Kind::Compile);
    EXPECT_TRUE(err.message.startsWith(messageStart)) << err.message.toStdString();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // A refused load must leave no program behind: neither saving nor executing may succeed
    // afterwards.
    EXPECT_FALSE(e.engine.saveCompiled(&out));
    EXPECT_FALSE(e.engine.execute());
}

const QString damaged = QStringLiteral("The compiled script is damaged: ");
const QString foreign = QStringLiteral("The file is not a compiled script");
const QString newer = QStringLiteral("The compiled script was written by a newer version");

TEST(CompiledForm, DamagedForeignAndNewerFilesAreRefused)
{
    QByteArray good;
    {
        QTemporaryDir dir;
        QFile unit(dir.filePath("u.pas"));
        ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
        unit.write("function Two: Integer; begin Result := 2 end; end.");
        unit.close();
        TestEngine e({dir.path()});
        // The program uses a unit, so the good form also carries a unit section for the checks
        // below to damage.
        ASSERT_TRUE(e.engine.compile("uses 'u.pas'; begin WriteLn(Two, 'x') end."));
        good = e.save();
    }
    TestEngine reference({});
    // The untouched bytes must load, so each refusal below comes from its own change alone.
    ASSERT_TRUE(reference.load(good)) << reference.engine.error().message.toStdString();

    // Every proper prefix, the empty one included, is reported as damaged.
    for (int n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        expectRefused(good.left(n), damaged);
    }
    for (int i = 0; i < good.size(); ++i) {
        SCOPED_TRACE(i);
        QByteArray bad = good;
        // XOR with 0x41 changes each byte, for example version byte 1 becomes 0x40. The expected
        // messages show the magic in bytes 0 to 7 and the version in bytes 8 to 11 are checked
        // before the digest; a change anywhere else, the digest included, counts as damage.
        bad[i] = char(bad[i] ^ 0x41);
        expectRefused(bad, i < 8 ? foreign : i < 12 ? newer : damaged);
    }
    expectRefused("program P; begin end.", foreign);
    // Version 2 with a valid digest is reported as newer.
    expectRefused(sealed(2, oneFile), newer);

    // Well sealed, but not what the writer makes.
    auto program = [] { return Forge().ident(1, "begin").ident(7, "end").sym(10, "."); };
    // A hand-made minimal program with a correct digest must load, which shows Forge writes the
    // layout the reader expects; each forged entry below then fails for its single change.
    ASSERT_TRUE(reference.load(sealed(1, oneFile + program().body())))
        << reference.engine.error().message.toStdString();
    // Each entry has a valid digest, so only the checks of content can refuse it; version 0 counts
    // as damaged rather than newer.
    const QByteArray forged[] = {
        sealed(0, oneFile + program().body()),
        sealed(1, varint(quint64(1) << 40)),                          // files
        sealed(1, varint(0) + Forge().raw(0, 1, 0).body()),           // no file
        sealed(1, varint(1) + varint(1000)),                          // a text
        sealed(1, varint(1) + varint(200) + QByteArray(398, 'a')),    // a text past the end
        sealed(1, oneFile + varint(0) + varint(0) + varint(1000000)), // tokens
        sealed(1, oneFile + QByteArray(11, char(0xFF))),              // an endless number
        sealed(1, oneFile + Forge()
                                .ident(1, "begin")
                                .body(varint(2) + varint(1) + text("a") + varint(0) + text("b"))),
        sealed(1, oneFile + Forge()
                                .ident(1, "begin")
                                .body(varint(1) + varint(9) + text("u.pas"))), // beyond tokens
        sealed(1, oneFile + Forge().raw(9, 1, 0).body()),                      // kind
        sealed(1, oneFile + Forge().sym(1, "<<").body()),
        sealed(1, oneFile + Forge().ident(1, "1a").body()),
        sealed(1, oneFile + Forge().raw(1, 1, 0, varint(0)).body()), // text index
        sealed(1, oneFile + Forge().raw(0, 1, 1).body()),            // file index
        sealed(1, oneFile + Forge().raw(0, 40000, 0).body()),        // column
        sealed(1, oneFile + varint(0) + varint(0) + varint(1) + QByteArray(1, 0) + varint(1) +
                      varint(1) + varint(0)), // line below 0
        sealed(1, oneFile + Forge().raw(0, 1, 0).body() + "x"),
        sealed(1, oneFile + program().ident(12, "extra").body()), // unused tokens
        sealed(
            1,
            oneFile +
                Forge()
                    .ident(1, "uses")
                    .str(6, "u.pas")
                    .sym(13, ";")
                    .ident(15, "begin")
                    .ident(21, "end")
                    .sym(24, ".")
                    .body()), // a unit without its tokens
    };
    for (const QByteArray &bytes : forged) {
        // The hex dump in the trace shows which forged entry was accepted or refused with the
        // wrong message.
        SCOPED_TRACE(bytes.toHex().toStdString());
        expectRefused(bytes, damaged);
    }
}

} // namespace
