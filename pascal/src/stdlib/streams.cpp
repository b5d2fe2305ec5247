/*
 * Byte streams for the script. StreamObject builds seek, readBytes, writeBytes, readAll and
 * copyFrom on the virtual size, position, read and write primitives. MemoryStreamObject implements
 * them over a QByteArray and a position, and FileStreamObject over a QFile. The primitives report
 * short reads and writes as counts, and the shared members turn those counts into EReadError or
 * EWriteError. StringStreamObject is a memory stream filled with UTF-8 text.
 */
#include "streams.h"

#include <QSaveFile>

#include <cstring>

namespace pascal
{

namespace
{

// Bytes moved at a time by copyFrom and readAll.
constexpr qint64 chunk = 64 * 1024;
// The largest memory stream.
constexpr qint64 maxMemory = 256 * 1024 * 1024;

[[noreturn]] void throwTooBig()
{
    throwStd(QStringLiteral("Out of memory while expanding memory stream"),
             QStringLiteral("EStreamError"));
}

} // namespace

// --- TStream ------------------------------------------------------------------------------

qint64 StreamObject::seek(qint64 offset, int origin)
{
    // Any origin other than SeekCurrent or SeekEnd counts from the start. On a 10-byte stream,
    // seek(-4, SeekEnd) lands on 6. A negative target is clamped to 0 by setPosition, and the
    // clamped position is what comes back.
    qint64 base = origin == SeekCurrent ? position() : origin == SeekEnd ? size() : 0;
    setPosition(base + offset);
    return position();
}

QByteArray StreamObject::readBytes(qint64 count)
{
    // Never more than what lies after the position: with size 10, position 7 and count 5, 3 bytes
    // are read. A position past the end or a negative count gives an empty array.
    count = std::clamp<qint64>(count, 0, std::max<qint64>(size() - position(), 0));
    QByteArray out(count, Qt::Uninitialized);
    // Trims to what read really returned, so no uninitialized bytes remain in the result.
    out.resize(read(out.data(), count));
    return out;
}

void StreamObject::writeBytes(const QByteArray &bytes)
{
    if (write(bytes.constData(), bytes.size()) != bytes.size())
        throwStd(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
}

QByteArray StreamObject::readAll()
{
    return readBytes(size() - position());
}

qint64 StreamObject::copyFrom(StreamObject &source, qint64 count)
{
    // Rewinds the source first, so all of it is copied whatever its position was.
    if (count <= 0) {
        source.setPosition(0);
        count = source.size();
    }
    qint64 done = 0;
    QByteArray buf;
    while (done < count) {
        // At most 64 KiB per round: 150000 bytes go as 65536, 65536 and 18928.
        qint64 n = std::min(chunk, count - done);
        buf.resize(n);
        // A short read raises EReadError, and the chunks already copied stay in this stream.
        if (source.read(buf.data(), n) != n)
            throwStd(QStringLiteral("Stream read error"), QStringLiteral("EReadError"));
        writeBytes(buf);
        done += n;
    }
    return done;
}

// --- TMemoryStream ------------------------------------------------------------------------

void MemoryStreamObject::setSize(qint64 size)
{
    size = std::max<qint64>(size, 0);
    if (size > maxMemory)
        throwTooBig();
    // Growing fills with zero bytes. The position is then pulled back inside a shrunk stream.
    data_.resize(size, '\0');
    pos_ = std::min(pos_, size);
}

qint64 MemoryStreamObject::read(char *buffer, qint64 count)
{
    // Takes the bytes from the position to the end, bounded by count and never negative. Reading
    // past the end therefore returns 0 and leaves the position where it is.
    qint64 n = std::clamp<qint64>(data_.size() - pos_, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buffer, data_.constData() + pos_, size_t(n));
    pos_ += n;
    return n;
}

qint64 MemoryStreamObject::write(const char *data, qint64 count)
{
    if (count <= 0)
        return 0;
    qint64 end = pos_ + count;
    // Checked before resizing, so the stream never grows past maxMemory.
    if (end > maxMemory)
        throwTooBig();
    // A position past the end leaves a gap that resize fills with zeros. Writing 3 bytes at
    // position 5 of a 2-byte stream gives 8 bytes, with bytes 2 to 4 zero.
    if (end > data_.size())
        data_.resize(end, '\0');
    std::memcpy(data_.data() + pos_, data, size_t(count));
    pos_ = end;
    return count;
}

void MemoryStreamObject::clear()
{
    data_.clear();
    pos_ = 0;
}

void MemoryStreamObject::loadFromFile(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throwStd(QStringLiteral("Cannot open file \"%1\"").arg(path),
                 QStringLiteral("EFOpenError"));
    // data_ is replaced only after the open succeeded, so a failed load keeps the old content and
    // position.
    data_ = f.readAll();
    pos_ = 0;
}

void MemoryStreamObject::saveToFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file untouched.
    QSaveFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(data_) != data_.size() ||
        !f.commit())
        throwStd(QStringLiteral("Cannot create file \"%1\"").arg(path),
                 QStringLiteral("EFCreateError"));
}

StringStreamObject::StringStreamObject(const QString &text, QObject *parent)
    : MemoryStreamObject(parent)
{
    QByteArray bytes = text.toUtf8();
    write(bytes.constData(), bytes.size());
    // write left the position at the end. Rewinding lets the script read the text from its start.
    setPosition(0);
}

// --- TFileStream --------------------------------------------------------------------------

void FileStreamObject::open(const QString &path, int mode)
{
    file_.setFileName(path);
    // fmCreate is recognised by the whole high byte, and the share flags are not used. Creating
    // truncates an existing file and opens it for reading and writing.
    if ((mode & 0xFF00) == FmCreate) {
        if (path.isEmpty() || !file_.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throwStd(QStringLiteral("Cannot create file \"%1\"").arg(path),
                     QStringLiteral("EFCreateError"));
        return;
    }
    QIODevice::OpenMode m = QIODevice::ReadOnly;
    // The low two bits pick the access, and 3 falls back to read-only. ExistingOnly keeps the
    // write modes from creating a missing file.
    if ((mode & 3) == FmOpenWrite)
        m = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((mode & 3) == FmOpenReadWrite)
        m = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    if (path.isEmpty() || !file_.open(m))
        throwStd(QStringLiteral("Cannot open file \"%1\"").arg(path),
                 QStringLiteral("EFOpenError"));
}

void FileStreamObject::setSize(qint64 size)
{
    qint64 pos = file_.pos();
    if (!file_.resize(std::max<qint64>(size, 0)))
        throwStd(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
    // The position is kept, but pulled back to the new end when the file shrank.
    file_.seek(std::min(pos, file_.size()));
}

qint64 FileStreamObject::read(char *buffer, qint64 count)
{
    if (count <= 0 || !file_.isReadable())
        return 0;
    // QFile returns -1 on error. Mapping it to 0 turns the error into a short read that readBytes
    // and copyFrom already handle.
    return std::max<qint64>(file_.read(buffer, count), 0);
}

qint64 FileStreamObject::write(const char *data, qint64 count)
{
    if (count <= 0 || !file_.isWritable())
        return 0;
    // A write-only or failing file reports 0 bytes, which writeBytes turns into EWriteError.
    return std::max<qint64>(file_.write(data, count), 0);
}

} // namespace pascal
