/*
 * Checks the archive format by building the expected bytes by hand and comparing them with what
 * Archive writes, then reads, extracts and rejects damaged or escaping archives. The helpers le
 * and int32At write and read little-endian 32-bit integers, zlib9 compresses at level 9, and
 * readBytes feeds a byte array to Archive::read through an in-memory buffer and collects each
 * entry's name and data. The expected layout is an entry count, then for each entry a name length,
 * the name bytes in the code page, the uncompressed size and a zlib stream. An empty file has size
 * -1 and no stream.
 */
#include "Archive.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>

using script::Archive;
using script::CodePage;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Reads four bytes at `at` as a little-endian signed integer, folding from the highest byte down:
// bytes 02 00 00 00 give 0x00000002, and FF FF FF FF gives -1 through the final cast.
qint32 int32At(const QByteArray &b, qsizetype at)
{
    quint32 u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | uchar(b[at + i]);
    return qint32(u);
}

// Low byte first, so le(2) is 02 00 00 00 and le(-1) is FF FF FF FF, the same order int32At reads.
QByteArray le(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray zlib9(const QByteArray &data)
{
    // compressBound gives the worst-case output size; compress2 then lowers len to the bytes it
    // actually wrote, and the array is cut to that length.
    uLongf len = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &len,
              reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9);
    out.resize(qsizetype(len));
    return out;
}

struct ReadResult {
    bool ok;
    QString error;
    QList<QPair<QString, QByteArray>> entries;
};

// QBuffer needs a non-const array, hence the copy. "test.dll" is only the name that read puts into
// its error text, which the damaged-archive test matches. The callback returns true for every
// entry and keeps them in order.
ReadResult readBytes(const QByteArray &archive, const CodePage &cp = CodePage())
{
    QByteArray copy = archive;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    ReadResult r;
    r.ok = Archive(cp).read(buffer, "test.dll",
                            [&](const QString &n, const QByteArray &d) {
                                r.entries.append({n, d});
                                return true;
                            },
                            &r.error);
    return r;
}

} // namespace

TEST(Archive, BytesFollowTheLayout)
{
    QTemporaryDir dir;
    writeFile(dir.path(), "a.txt", "hello hello hello");
    writeFile(dir.path(), "empty.txt", "");
    const QString target = dir.filePath("out.arc");
    QString error;
    ASSERT_TRUE(Archive().write(target, {dir.filePath("a.txt"), dir.filePath("empty.txt")},
                                {"sub\\a.txt", "empty.txt"}, &error))
        << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("tmp")));

    // Expected bytes for two entries: the count 2, the 9-byte name with its backslash kept, size
    // 17 and the level-9 stream of the 17 text bytes, then the empty file's name and size -1 with
    // no stream after it.
    const QByteArray expected = le(2) + le(9) + "sub\\a.txt" + le(17) + zlib9("hello hello hello") +
                                le(9) + "empty.txt" + le(-1);
    const QByteArray bytes = readFile(target);
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(int32At(bytes, 0), 2);

    // The same inputs give the same bytes every time.
    ASSERT_TRUE(Archive().write(dir.filePath("again.arc"),
                                {dir.filePath("a.txt"), dir.filePath("empty.txt")},
                                {"sub\\a.txt", "empty.txt"}, &error));
    // Writing the same inputs a second time must give identical bytes, so nothing varying such as
    // a time may go into the output.
    EXPECT_EQ(readFile(dir.filePath("again.arc")), bytes);

    const ReadResult r = readBytes(bytes);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.entries.size(), 2);
    EXPECT_EQ(r.entries[0].first, "sub\\a.txt");
    EXPECT_EQ(r.entries[0].second, "hello hello hello");
    EXPECT_TRUE(r.entries[1].second.isEmpty());
}

TEST(Archive, ExtractRecreatesFoldersAndLaterEntriesWin)
{
    QTemporaryDir dir;
    QByteArray big;
    // i % 251 cycles through 251 values, so the 300000 bytes do not repeat every 256; the round
    // trip must restore them exactly.
    for (int i = 0; i < 300000; ++i)
        big.append(char(i % 251));
    writeFile(dir.path(), "src/one", "first");
    writeFile(dir.path(), "src/two", "second");
    writeFile(dir.path(), "src/big", big);
    writeFile(dir.path(), "src/zero", "");
    const QString arc = dir.filePath("x.arc");
    QString error;
    // "same.txt" appears twice; the first copy holds "first" and the last holds "second", and
    // extraction must leave the last one. Backslash names must turn into nested folders under out.
    ASSERT_TRUE(Archive().write(
        arc,
        {dir.filePath("src/one"), dir.filePath("src/big"), dir.filePath("src/zero"),
         dir.filePath("src/two")},
        {"same.txt", "deep\\er\\big.bin", "deep\\zero.txt", "same.txt"}, &error));
    ASSERT_TRUE(Archive().extract(arc, dir.filePath("out"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(dir.filePath("out/same.txt")), "second");
    EXPECT_EQ(readFile(dir.filePath("out/deep/er/big.bin")), big);
    EXPECT_TRUE(QFile::exists(dir.filePath("out/deep/zero.txt")));
    EXPECT_EQ(QFileInfo(dir.filePath("out/deep/zero.txt")).size(), 0);
}

TEST(Archive, NamesUseTheCodePage)
{
    QTemporaryDir dir;
    writeFile(dir.path(), "f", "x");
    const QString name = QString::fromUtf8("Отчёт-é.txt");
    QString error;
    // Code page 1251 has no é, so the name is expected to carry '?' in its place both on disk and
    // when it is read back.
    ASSERT_TRUE(Archive(CodePage("1251")).write(dir.filePath("ru.arc"), {dir.filePath("f")},
                                                {name}, &error));
    const QByteArray ru = readFile(dir.filePath("ru.arc"));
    // The name starts at byte 8, after the count and the name length, and int32At(ru, 4) gives its
    // length.
    EXPECT_EQ(ru.mid(8, int32At(ru, 4)), QByteArray("\xCE\xF2\xF7\xB8\xF2-?.txt"));
    EXPECT_EQ(readBytes(ru, CodePage("windows-1251")).entries.value(0).first,
              QString::fromUtf8("Отчёт-?.txt"));

    ASSERT_TRUE(Archive().write(dir.filePath("west.arc"), {dir.filePath("f")},
                                {QString::fromUtf8("café €.txt")}, &error));
    const QByteArray west = readFile(dir.filePath("west.arc"));
    EXPECT_EQ(west.mid(8, int32At(west, 4)), QByteArray("caf\xE9 \x80.txt"));
    // With the default code page every character of this name survives the round trip.
    EXPECT_EQ(readBytes(west).entries.value(0).first, QString::fromUtf8("café €.txt"));
}

TEST(Archive, DamagedArchivesAreReportedWithTheirPosition)
{
    // A valid one-entry archive: count 1, the 3-byte name, size 5 and the stream of "12345".
    const QByteArray good = le(1) + le(3) + "a.b" + le(5) + zlib9("12345");
    QByteArray corrupt = good;
    // XOR with 0x55 changes one byte inside the zlib stream, so the data fails to inflate or fails
    // its checksum.
    corrupt[corrupt.size() - 6] = char(corrupt[corrupt.size() - 6] ^ 0x55);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Each case breaks a different part of the layout: the count, a name length, a size (-2 is
    // neither a real size nor the empty marker), or a stream that is cut, corrupted, or longer or
    // shorter than its declared size. The huge count with no entries must fail at the first
    // missing entry and must not reserve space for the count up front.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"short count", QByteArray("\x01\x00", 2)},
        {"negative count", le(-5)},
        {"more entries than present", le(3) + le(1) + "x" + le(-1)},
        {"name longer than the file", le(1) + le(1000000) + "abc"},
        {"negative name length", le(1) + le(-2)},
        {"size -2", le(1) + le(1) + "x" + le(-2)},
        {"stream cut short", good.left(good.size() - 4)},
        {"corrupt stream", corrupt},
        {"stream longer than its size", le(1) + le(1) + "x" + le(3) + zlib9("12345")},
        {"stream shorter than its size", le(1) + le(1) + "x" + le(9) + zlib9("12345")},
        {"huge count, no entries", le(0x7FFFFFFF)},
    };
    for (const Case &c : cases) {
        const ReadResult r = readBytes(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        // Every failure must use the same message, which names the archive and the byte offset.
        EXPECT_TRUE(r.error.startsWith("The archive test.dll is damaged at byte "))
            << c.what << ": " << r.error.toStdString();
    }
    EXPECT_TRUE(readBytes(good).ok);
    // A count of zero with nothing after it is a valid, empty archive.
    EXPECT_TRUE(readBytes(le(0)).ok);
}

TEST(Archive, ExtractionStaysInsideTheDestination)
{
    // Names that climb out through "..", absolute paths and a drive letter. Extraction goes into
    // out/in, so for example "a\\..\\..\\x.txt" would land in out/x.txt, and the checks below look
    // there.
    for (const char *name : {"..\\evil.txt", "/tmp/abs.txt", "C:\\x.txt", "a\\..\\..\\x.txt",
                             "a/../../x.txt", ".."}) {
        QTemporaryDir dir;
        const QByteArray bytes = le(1) + le(qint32(strlen(name))) + name + le(1) + zlib9("z");
        writeFile(dir.path(), "bad.arc", bytes);
        QString error;
        EXPECT_FALSE(Archive().extract(dir.filePath("bad.arc"), dir.filePath("out/in"), &error))
            << name;
        EXPECT_TRUE(error.contains("outside")) << error.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("out/evil.txt")));
        EXPECT_FALSE(QFile::exists(dir.filePath("out/x.txt")));
        EXPECT_FALSE(QFile::exists("/tmp/abs.txt"));
    }
}

TEST(Archive, CompressDirectoryAndFile)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("empty"));
    QString error;
    // An empty folder is reported as success but must leave no archive file.
    ASSERT_TRUE(Archive().compressDirectory(dir.filePath("empty"), dir.filePath("e.arc"), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("e.arc")));

    writeFile(dir.path(), "tree/b.txt", "b");
    writeFile(dir.path(), "tree/a/c.txt", "c");
    QDir().mkpath(dir.filePath("tree/a/emptysub"));
    ASSERT_TRUE(Archive().compressDirectory(dir.filePath("tree"), dir.filePath("t.arc"), &error));
    QStringList names;
    Archive().read(dir.filePath("t.arc"),
                   [&](const QString &n, const QByteArray &) {
                       names << n;
                       return true;
                   },
                   &error);
    // Entries are named relative to the folder with backslashes, and the empty subfolder adds no
    // entry.
    EXPECT_EQ(names, QStringList({"a\\c.txt", "b.txt"}));

    ASSERT_TRUE(Archive().compressFile(dir.filePath("tree/a/c.txt"), dir.filePath("f.arc"), &error));
    // compressFile stores the file under its bare name, so extraction yields x/c.txt.
    ASSERT_TRUE(Archive().extract(dir.filePath("f.arc"), dir.filePath("x"), &error));
    EXPECT_EQ(readFile(dir.filePath("x/c.txt")), "c");

    // A missing source must fail, and the error must name that source.
    EXPECT_FALSE(Archive().write(dir.filePath("m.arc"), {dir.filePath("missing")}, {"m"}, &error));
    EXPECT_TRUE(error.contains("missing"));
}

// Creating the archive would empty a source before it is read.
TEST(Archive, RefusesATargetThatIsOneOfItsSources)
{
    QTemporaryDir dir;
    writeFile(dir.path(), "tree/a.txt", "keep me");
    writeFile(dir.path(), "tree/old.arc", "an earlier archive");
    // link.txt is a symbolic link to tree/a.txt, so writing through it would empty the source.
    QFile::link(dir.filePath("tree/a.txt"), dir.filePath("link.txt"));
    struct Case {
        const char *what;
        std::function<bool(QString *)> run;
        const char *source;
        QByteArray content;
    };
    // Each case targets a source by another route: the same path, a path with ".." and "." in it,
    // a link, or an earlier archive inside the folder being compressed.
    const Case cases[] = {
        {"file onto itself",
         [&](QString *e) {
             return Archive().compressFile(dir.filePath("tree/a.txt"), dir.filePath("tree/a.txt"),
                                           e);
         },
         "tree/a.txt", "keep me"},
        {"file onto itself through another spelling",
         [&](QString *e) {
             return Archive().compressFile(dir.filePath("tree/a.txt"),
                                           dir.filePath("tree/../tree/./a.txt"), e);
         },
         "tree/a.txt", "keep me"},
        {"file onto a link to it",
         [&](QString *e) {
             return Archive().compressFile(dir.filePath("tree/a.txt"), dir.filePath("link.txt"), e);
         },
         "tree/a.txt", "keep me"},
        {"folder into an archive inside it",
         [&](QString *e) {
             return Archive().compressDirectory(dir.filePath("tree"), dir.filePath("tree/old.arc"),
                                                e);
         },
         "tree/old.arc", "an earlier archive"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(c.run(&error)) << c.what;
        // section('/', -1) takes the last part of the path, so the error must name the clashing
        // file, and its content must still be the original.
        EXPECT_TRUE(error.contains(dir.filePath(c.source).section('/', -1))) << c.what;
        EXPECT_EQ(readFile(dir.filePath(c.source)), c.content) << c.what;
    }
}
