// TStream and its descendants: bytes with a position.
#pragma once

#include "std_object.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <limits>

namespace pascal
{

enum SeekOrigin { SeekBeginning = 0, SeekCurrent = 1, SeekEnd = 2 };

// File modes of TFileStream.Create.
enum FileMode : int {
    FmCreate = 0xFF00,
    FmOpenRead = 0,
    FmOpenWrite = 1,
    FmOpenReadWrite = 2,
    FmShareCompat = 0,
    FmShareExclusive = 0x10,
    FmShareDenyWrite = 0x20,
    FmShareDenyRead = 0x30,
    FmShareDenyNone = 0x40,
};

class StreamObject : public StdObject
{
public:
    using StdObject::StdObject;
    QString scriptClass() const override { return QStringLiteral("TStream"); }

    virtual qint64 size() const = 0;
    virtual void setSize(qint64 size) = 0;
    virtual qint64 position() const = 0;
    // Negative positions become 0; positions past the end are allowed (writing there
    // fills the gap with zeros).
    virtual void setPosition(qint64 pos) = 0;
    // The number of bytes read or written (fewer than asked at the end).
    virtual qint64 read(char *buffer, qint64 count) = 0;
    virtual qint64 write(const char *data, qint64 count) = 0;

    qint64 seek(qint64 offset, int origin);
    // Up to count bytes from the position.
    QByteArray readBytes(qint64 count);
    // Raises EWriteError when not everything is written.
    void writeBytes(const QByteArray &bytes);
    // The rest of the stream from the position.
    QByteArray readAll();
    // count bytes from source's position; count 0 (or less) copies all of source from its
    // start. Raises EReadError when source holds fewer bytes.
    qint64 copyFrom(StreamObject &source, qint64 count);
};

// TMemoryStream: bytes in memory.
class MemoryStreamObject : public StreamObject
{
public:
    using StreamObject::StreamObject;
    QString scriptClass() const override { return QStringLiteral("TMemoryStream"); }

    qint64 size() const override { return data_.size(); }
    void setSize(qint64 size) override;
    qint64 position() const override { return pos_; }
    void setPosition(qint64 pos) override { pos_ = std::max<qint64>(pos, 0); }
    qint64 read(char *buffer, qint64 count) override;
    qint64 write(const char *data, qint64 count) override;

    const QByteArray &data() const { return data_; }
    void clear();
    // The whole file; the position goes to 0. Raises EFOpenError.
    void loadFromFile(const QString &path);
    // The whole content. Raises EFCreateError.
    void saveToFile(const QString &path) const;

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

// TStringStream: a memory stream whose bytes are UTF-8 text.
class StringStreamObject : public MemoryStreamObject
{
public:
    explicit StringStreamObject(const QString &text = QString(), QObject *parent = nullptr);
    QString scriptClass() const override { return QStringLiteral("TStringStream"); }
    QString dataString() const { return QString::fromUtf8(data()); }
};

// TFileStream.
class FileStreamObject : public StreamObject
{
public:
    using StreamObject::StreamObject;
    QString scriptClass() const override { return QStringLiteral("TFileStream"); }
    // Raises EFOpenError (EFCreateError with fmCreate) when the file cannot be opened.
    void open(const QString &path, int mode);
    QString fileName() const { return file_.fileName(); }

    qint64 size() const override { return file_.size(); }
    void setSize(qint64 size) override;
    qint64 position() const override { return file_.pos(); }
    void setPosition(qint64 pos) override { file_.seek(std::max<qint64>(pos, 0)); }
    qint64 read(char *buffer, qint64 count) override;
    qint64 write(const char *data, qint64 count) override;

private:
    QFile file_;
};

} // namespace pascal
