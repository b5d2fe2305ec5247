/*
 * Reads and writes a plain archive format. It holds a little-endian 32-bit entry count, then for
 * each entry a 32-bit name length, the name in the code page and a 32-bit size (-1 when empty, 0
 * never valid). Each entry that is not empty is followed by one zlib stream. write, fed file lists
 * by compressDirectory and compressFile, lays out the headers and compresses each file with
 * deflateFile. walk parses the headers with a buffered Reader and hands every entry to an
 * EntrySink, which inflates it into memory for read or into files for extract. Reader counts
 * consumed bytes, so every damage message names the byte where parsing stopped.
 */
#include "Archive.h"

#include "store/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <memory>

namespace script {

namespace {

// Size of each file read and of each zlib step; inflateEntry and deflateFile keep such buffers on
// the stack.
constexpr qsizetype Chunk = 64 * 1024;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Little-endian whatever the host order: 300 gives bytes 2C 01 00 00, and -1 gives FF FF FF FF.
QByteArray int32le(qint32 v)
{
    QByteArray b(4, '\0');
    const quint32 u = quint32(v);
    for (int i = 0; i < 4; ++i)
        b[i] = char((u >> (8 * i)) & 0xFF);
    return b;
}

// Reads an archive front to back and knows at which byte it is.
class Reader
{
public:
    explicit Reader(QIODevice &file) : m_file(file) {}

    // Counts bytes handed out from the start of the device, not bytes read; data buffered but not
    // yet taken does not count.
    qint64 position() const { return m_consumed; }
    // Reads the next chunk ahead when the buffer is used up.
    bool atEnd() { return fill() == 0; }

    bool readInt32(qint32 &v)
    {
        QByteArray b;
        if (!readBytes(4, b))
            return false;
        quint32 u = 0;
        // Assembled from the last byte down, matching int32le: 2C 01 00 00 gives 300.
        for (int i = 3; i >= 0; --i)
            u = (u << 8) | uchar(b[i]);
        v = qint32(u);
        return true;
    }

    bool readBytes(qint64 n, QByteArray &out)
    {
        out.clear();
        // A length past the end of the device is refused before any allocation, so a corrupt
        // length near 2 GB fails at once.
        if (n > remaining())
            return false;
        while (out.size() < n) {
            if (fill() == 0)
                return false;
            // Takes what the buffer holds and refills chunk by chunk, so a name longer than Chunk
            // spans several reads.
            const qsizetype take = qsizetype(qMin<qint64>(n - out.size(), available()));
            out.append(m_buffer.constData() + m_pos, take);
            advance(take);
        }
        return true;
    }

    qint64 remaining() const { return m_file.size() - m_consumed; }

    // Inflates one zlib stream that must give exactly `size` bytes, handing them to `sink`
    // in pieces. Leaves the reader at the first byte after the stream.
    bool inflateEntry(qint64 size, const std::function<bool(const char *, qsizetype)> &sink,
                      QString &why)
    {
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) {
            why = QStringLiteral("out of memory");
            return false;
        }
        qint64 produced = 0;
        char out[Chunk];
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (available() == 0 && fill() == 0) {
                inflateEnd(&zs);
                why = QStringLiteral("the data ends inside a compressed entry");
                return false;
            }
            // Input comes straight from the read buffer. Only what inflate consumed is advanced,
            // so bytes after the stream end stay buffered for the next header.
            zs.next_in = reinterpret_cast<Bytef *>(m_buffer.data() + m_pos);
            zs.avail_in = uInt(available());
            zs.next_out = reinterpret_cast<Bytef *>(out);
            zs.avail_out = uInt(sizeof out);
            const uInt before = zs.avail_in;
            rc = inflate(&zs, Z_NO_FLUSH);
            advance(qsizetype(before - zs.avail_in));
            const qsizetype got = qsizetype(sizeof out - zs.avail_out);
            // Z_BUF_ERROR that still produced output counts as progress, not corruption.
            if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && got > 0)) {
                inflateEnd(&zs);
                why = QStringLiteral("the compressed data is corrupt");
                return false;
            }
            // Checked before the sink sees the bytes, so nothing past the declared size is ever
            // passed on.
            if (produced + got > size) {
                inflateEnd(&zs);
                why = QStringLiteral("an entry holds more data than its size says");
                return false;
            }
            produced += got;
            if (got > 0 && !sink(out, got)) {
                inflateEnd(&zs);
                why = QStringLiteral("the entry cannot be written");
                return false;
            }
        }
        inflateEnd(&zs);
        // A stream that ends early is caught only once zlib reports its end.
        if (produced != size) {
            why = QStringLiteral("an entry holds less data than its size says");
            return false;
        }
        return true;
    }

private:
    qsizetype available() const { return m_buffer.size() - m_pos; }
    void advance(qsizetype n)
    {
        m_pos += n;
        m_consumed += n;
    }
    // Reads a new chunk only when the current one is used up; returns 0 at the end of the device
    // or when nothing can be read.
    qsizetype fill()
    {
        if (available() > 0)
            return available();
        m_buffer = m_file.read(Chunk);
        m_pos = 0;
        return m_buffer.size();
    }

    QIODevice &m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
};

// Compresses a whole file at level 9 into one zlib stream appended to `out`.
bool deflateFile(QFile &in, QIODevice &out)
{
    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK)
        return false;
    char inBuf[Chunk];
    char outBuf[Chunk];
    int flush = Z_NO_FLUSH;
    do {
        const qint64 n = in.read(inBuf, sizeof inBuf);
        if (n < 0) {
            deflateEnd(&zs);
            return false;
        }
        // The last read, or an empty one, finishes the stream; empty files never come here because
        // write stores them as size -1.
        flush = in.atEnd() || n == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef *>(inBuf);
        zs.avail_in = uInt(n);
        // Drains output for as long as deflate fills the whole buffer, since a full buffer may
        // mean more output is pending.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(outBuf);
            zs.avail_out = uInt(sizeof outBuf);
            deflate(&zs, flush);
            const qint64 have = qint64(sizeof outBuf - zs.avail_out);
            if (out.write(outBuf, have) != have) {
                deflateEnd(&zs);
                return false;
            }
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return true;
}

// The entry name as a path below the destination, or empty when it would leave it.
QString safeRelativePath(const QString &name)
{
    QString path = name;
    // Backslashes separate folders in entry names: "docs\\a.txt" becomes "docs/a.txt".
    path.replace(u'\\', u'/');
    // Refuses absolute paths and drive-letter names such as "C:x".
    if (path.isEmpty() || path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return QString();
    // Empty parts vanish: "a//b/" yields "a/b".
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    // Any "." or ".." part refuses the whole name, so "a/../b" is rejected rather than resolved.
    for (const QString &p : parts)
        if (p == u".." || p == u".")
            return QString();
    return parts.join(u'/');
}

// True when both names lead to one file on disk (links included).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa = {};
    struct stat sb = {};
    // A target that does not exist yet gives false here, which a new archive needs.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Device and inode together identify the file, so hard and symbolic links to a source are
    // caught as well.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

using EntrySink = std::function<bool(const QString &name, qint64 size, Reader &reader,
                                     qint64 entryStart, QString &why)>;

// Walks the entries of an archive, checking the layout as it goes.
bool walk(QIODevice &file, const QString &archive, const CodePage &codePage,
          const EntrySink &sink, QString *error)
{
    Reader reader(file);
    const auto damaged = [&](qint64 at, const QString &why) {
        setError(error, QStringLiteral("The archive %1 is damaged at byte %2: %3")
                            .arg(archive)
                            .arg(at)
                            .arg(why));
        return false;
    };
    qint32 count = 0;
    if (!reader.readInt32(count))
        return damaged(0, QStringLiteral("the entry count is missing"));
    if (count < 0)
        return damaged(0, QStringLiteral("the entry count is negative"));
    for (qint32 i = 0; i < count; ++i) {
        const qint64 entryStart = reader.position();
        qint32 nameLength = 0;
        if (!reader.readInt32(nameLength))
            return damaged(entryStart, QStringLiteral("the archive ends before entry %1").arg(i + 1));
        QByteArray nameBytes;
        // Negative lengths are refused before readBytes sees them.
        if (nameLength < 0 || !reader.readBytes(nameLength, nameBytes))
            return damaged(entryStart, QStringLiteral("the name length %1 does not fit the file")
                                           .arg(nameLength));
        const qint64 sizeAt = reader.position();
        qint32 size = 0;
        if (!reader.readInt32(size))
            return damaged(sizeAt, QStringLiteral("the size of an entry is missing"));
        // Size 0 is invalid because write stores empty files as -1.
        if (size < -1 || size == 0)
            return damaged(sizeAt, QStringLiteral("the size %1 is not valid").arg(size));
        QString why;
        // The sink must leave the reader just after the entry's data, because the next loop reads
        // the next header from there.
        if (!sink(codePage.toUnicode(nameBytes), size, reader, entryStart, why))
            return damaged(reader.position(), why);
    }
    return true;
}

bool walk(const QString &archive, const CodePage &codePage, const EntrySink &sink,
          QString *error)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot open the archive %1: %2")
                            .arg(archive, file.errorString()));
        return false;
    }
    return walk(file, archive, codePage, sink, error);
}

EntrySink inMemory(const Archive::EntryHandler &take)
{
    // The flag sits behind a shared pointer so the non-mutable lambda can set it, and every copy
    // of the returned function shares it.
    auto stopped = std::make_shared<bool>(false);
    return [take, stopped](const QString &name, qint64 size, Reader &reader, qint64,
                           QString &why) {
        QByteArray data;
        // Entries after take returned false are still inflated, so damage later in the archive is
        // still reported; they are only not handed on. An empty entry reaches take as an empty
        // array.
        if (size != -1 && !reader.inflateEntry(
                              size,
                              [&](const char *p, qsizetype n) {
                                  data.append(p, n);
                                  return true;
                              },
                              why))
            return false;
        if (!*stopped && !take(name, data))
            *stopped = true;
        return true;
    };
}

} // namespace

bool Archive::write(const QString &target, const QStringList &sources, const QStringList &names,
                    QString *error) const
{
    // With no sources, no file is created and the call succeeds.
    if (sources.isEmpty())
        return true;
    if (sources.size() != names.size()) {
        setError(error, QStringLiteral("The lists of files and names differ in length"));
        return false;
    }
    // The archive would take the place of a file it is to hold.
    for (const QString &source : sources)
        if (sameFile(target, source)) {
            setError(error, QStringLiteral("Cannot write the archive %1 over %2, one of the files "
                                           "it is to hold")
                                .arg(target, source));
            return false;
        }
    platform::AtomicFile file(target);
    QString why;
    if (!file.open(&why)) {
        setError(error, why);
        return false;
    }
    QIODevice &out = file.file();
    const auto failed = [&](const QString &text) {
        setError(error, text);
        return false;
    };
    if (out.write(int32le(qint32(sources.size()))) != 4)
        return failed(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    for (qsizetype i = 0; i < sources.size(); ++i) {
        QFile in(sources[i]);
        if (!in.open(QIODevice::ReadOnly))
            return failed(
                QStringLiteral("Cannot open %1: %2").arg(sources[i], in.errorString()));
        // Sizes are stored as signed 32-bit values, so files above 0x7FFFFFFF bytes are refused.
        if (in.size() > 0x7FFFFFFF)
            return failed(QStringLiteral("%1 is too large for an archive").arg(sources[i]));
        // Characters the code page lacks become "?" in the stored name.
        const QByteArray name = m_codePage.fromUnicode(names[i]);
        // An empty file is stored as size -1 with no zlib stream after it.
        const qint32 size = in.size() == 0 ? -1 : qint32(in.size());
        QByteArray head = int32le(qint32(name.size()));
        head += name;
        head += int32le(size);
        if (out.write(head) != head.size())
            return failed(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
        if (size != -1 && !deflateFile(in, out))
            return failed(QStringLiteral("Cannot compress %1 into %2").arg(sources[i], target));
    }
    if (!file.commit(&why))
        return failed(why);
    return true;
}

bool Archive::extract(const QString &archive, const QString &destination, QString *error) const
{
    const QDir dest(destination);
    return walk(
        archive, m_codePage,
        [&](const QString &name, qint64 size, Reader &reader, qint64, QString &why) {
            const QString relative = safeRelativePath(name);
            if (relative.isEmpty()) {
                why = QStringLiteral("the entry \"%1\" would be written outside %2")
                          .arg(name, destination);
                return false;
            }
            const QString path = dest.filePath(relative);
            // Creates every missing parent folder, e.g. "a\\b\\c.txt" needs a/b below the
            // destination.
            if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
                why = QStringLiteral("cannot create the folder of %1").arg(path);
                return false;
            }
            platform::AtomicFile out(path);
            if (!out.open(&why))
                return false;
            if (size != -1 &&
                !reader.inflateEntry(
                    size,
                    [&](const char *data, qsizetype n) { return out.file().write(data, n) == n; },
                    why)) {
                // A write error on the output file replaces the sink's generic message with that
                // file's own reason.
                if (!out.writeFailure().isEmpty())
                    why = out.failure(out.writeFailure());
                return false;
            }
            // Entries of size -1 skip inflation and are committed as empty files.
            return out.commit(&why);
        },
        error);
}

bool Archive::read(const QString &archive, const EntryHandler &take, QString *error) const
{
    return walk(archive, m_codePage, inMemory(take), error);
}

bool Archive::read(QIODevice &device, const QString &label, const EntryHandler &take,
                   QString *error) const
{
    return walk(device, label, m_codePage, inMemory(take), error);
}

bool Archive::compressDirectory(const QString &folder, const QString &target,
                                QString *error) const
{
    // The trailing slash makes mid(root.size()) drop exactly the folder part: for /data/x, the
    // file /data/x/a/b.txt gives "a\\b.txt".
    QString root = QDir(folder).absolutePath();
    if (!root.endsWith(u'/'))
        root += u'/';
    QStringList sources, names;
    // Folders come before their content; entries within a folder by name.
    std::function<void(const QString &)> list = [&](const QString &dir) {
        const QFileInfoList items = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &item : items) {
            // Linked folders are not entered, which also keeps a link loop from recursing forever;
            // files reached through a link still count, since isFile follows links.
            if (item.isDir() && !item.isSymLink()) {
                list(item.absoluteFilePath());
            } else if (item.isFile()) {
                sources << item.absoluteFilePath();
                names << item.absoluteFilePath().mid(root.size()).replace(u'/', u'\\');
            }
        }
    };
    list(root);
    return write(target, sources, names, error);
}

bool Archive::compressFile(const QString &file, const QString &target, QString *error) const
{
    // Only the file name is stored, so the folder the file came from is not kept.
    return write(target, {file}, {QFileInfo(file).fileName()}, error);
}

} // namespace script
