#pragma once

// RC5 with 32-bit words and 12 rounds, each 8-byte block on its own, in place. The key goes
// through a fixed preparation (repeated to a multiple of 64 bytes and folded into the 16-word
// key table) that is part of the format: data encrypted elsewhere with the same key decrypts
// here. Trailing bytes that do not fill a block stay as they are.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class QIODevice;
class QObject;

namespace script
{

class Rc5
{
public:
    // keyBytes: the key in the project's single-byte code page; must not be empty.
    explicit Rc5(const QByteArray &keyBytes);
    void encryptBlock(unsigned char block[8]) const;
    void decryptBlock(unsigned char block[8]) const;

private:
    std::array<uint32_t, 26> s_{};
};

// Bytes with a position, as the block loop reads and writes them.
class Rc5Stream
{
public:
    virtual ~Rc5Stream() = default;
    virtual qint64 size() const = 0;
    virtual qint64 position() const = 0;
    virtual bool setPosition(qint64 position) = 0;
    virtual qint64 read(char *data, qint64 count) = 0;
    virtual qint64 write(const char *data, qint64 count) = 0;
};

// The key as the cipher takes it: in the code page, which must hold every character of it
// (a key is never folded into another one). False when it does not.
bool rc5KeyFits(const QString &key, const QString &codePage);

// Processes as many bytes as the stream's size from its position, block by block. An empty
// key leaves the data alone and moves the position on by the size. False when a read or
// write fails (blocks done so far stay changed).
bool rc5ProcessStream(Rc5Stream &stream, const QString &key, const QString &codePage, bool encrypt);
// A whole device from its first byte (a file opened for reading and writing).
bool rc5ProcessDevice(QIODevice &device, const QString &key, const QString &codePage, bool encrypt);
// A whole file, written anew beside itself and put in place when complete, so that a failure
// leaves the file as it was. False with `error` set when it cannot be read or written (a
// missing file among them).
bool rc5ProcessFile(const QString &path, const QString &key, const QString &codePage, bool encrypt,
                    QString *error);
// One of the engine's TStream objects from its position; false for other objects.
bool rc5ProcessScriptStream(QObject *stream, const QString &key, const QString &codePage,
                            bool encrypt);
// The text's UTF-16 code units (little-endian) processed; the result has as many characters.
QString rc5ProcessText(const QString &text, const QString &key, const QString &codePage,
                       bool encrypt);

} // namespace script
