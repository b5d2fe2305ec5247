/*
 * Implements a 12-round block cipher on 8-byte blocks, each split into two little-endian 32-bit
 * words. The key schedule is built from the key's bytes in a given code page. rc5ProcessStream is
 * the shared block loop over QIODevice and script stream objects, reached through two Rc5Stream
 * adapters; files and text have their own loops. In every path only whole 8-byte blocks are
 * transformed, a tail shorter than a block stays as it was, and an empty key leaves the data
 * unchanged.
 */
#include "Rc5.h"

#include "CodePage.h"

#include "store/AtomicFile.h"

#include <pascal/stdaccess.h>

#include <QFile>
#include <QIODevice>

namespace script
{

namespace
{

constexpr uint32_t P = 0xB7E15163u;
constexpr uint32_t Q = 0x9E3779B9u;
constexpr int rounds = 12;

// The shift count is taken modulo 32, and zero is handled apart because shifting a 32-bit value by
// 32 is undefined in C++.
uint32_t rotl(uint32_t x, uint32_t n)
{
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

uint32_t rotr(uint32_t x, uint32_t n)
{
    n &= 31;
    return n ? (x >> n) | (x << (32 - n)) : x;
}

// Reads four bytes as one little-endian word; store writes it back the same way.
uint32_t load(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store(unsigned char *p, uint32_t v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}

class DeviceStream : public Rc5Stream
{
public:
    explicit DeviceStream(QIODevice &device) : d_(device) {}
    qint64 size() const override { return d_.size(); }
    qint64 position() const override { return d_.pos(); }
    bool setPosition(qint64 position) override { return d_.seek(position); }
    qint64 read(char *data, qint64 count) override { return d_.read(data, count); }
    qint64 write(const char *data, qint64 count) override { return d_.write(data, count); }

private:
    QIODevice &d_;
};

class ScriptStream : public Rc5Stream
{
public:
    explicit ScriptStream(QObject *stream) : s_(stream) {}
    qint64 size() const override { return pascal::streamSize(s_); }
    qint64 position() const override { return pascal::streamPosition(s_); }
    bool setPosition(qint64 position) override { return pascal::setStreamPosition(s_, position); }
    qint64 read(char *data, qint64 count) override { return pascal::streamRead(s_, data, count); }
    qint64 write(const char *data, qint64 count) override
    {
        return pascal::streamWrite(s_, data, count);
    }

private:
    QObject *s_;
};

} // namespace

Rc5::Rc5(const QByteArray &keyBytes)
{
    // The key repeated from its start up to a multiple of 64 bytes.
    QByteArray k = keyBytes;
    // A 10-byte key becomes 64 bytes by repeating its own bytes from the start, and a 64-byte key
    // is kept as it is. An empty key skips the loop, since 0 is already a multiple of 64.
    for (qsizetype i = 0; k.size() % 64 != 0; ++i)
        k.append(k[i]);

    std::array<uint32_t, 16> l{};
    const auto *bytes = reinterpret_cast<const unsigned char *>(k.constData());
    // Each 4-byte word of the padded key is folded into one of 16 slots, cycling every 64 bytes:
    // the slot is rotated by the new word and then xored with it. A 128-byte key therefore mixes
    // two words into each slot.
    for (qsizetype p = 0, o = 0; p + 1 < k.size(); p += 4, o = (o + 4) % 64) {
        const uint32_t w = load(bytes + p);
        l[size_t(o / 4)] = rotl(l[size_t(o / 4)], w) ^ w;
    }

    // The table starts at P and grows by Q per entry. Then 78 steps mix it with the folded key
    // words, each index wrapping at its own array's size.
    s_[0] = P;
    for (size_t i = 1; i < s_.size(); ++i)
        s_[i] = s_[i - 1] + Q;
    uint32_t a = 0, b = 0;
    size_t i = 0, j = 0;
    for (int n = 0; n < 3 * 26; ++n) {
        a = s_[i] = rotl(s_[i] + a + b, 3);
        b = l[j] = rotl(l[j] + a + b, a + b);
        i = (i + 1) % s_.size();
        j = (j + 1) % l.size();
    }
}

void Rc5::encryptBlock(unsigned char block[8]) const
{
    // Encryption adds the first two words, and round r uses words 2r and 2r+1, so schedule words 0
    // to 25 are used.
    uint32_t a = load(block) + s_[0];
    uint32_t b = load(block + 4) + s_[1];
    for (int r = 1; r <= rounds; ++r) {
        a = rotl(a ^ b, b) + s_[size_t(2 * r)];
        b = rotl(b ^ a, a) + s_[size_t(2 * r + 1)];
    }
    store(block, a);
    store(block + 4, b);
}

void Rc5::decryptBlock(unsigned char block[8]) const
{
    uint32_t a = load(block);
    uint32_t b = load(block + 4);
    // Decryption runs the rounds backwards, undoing each addition and data-dependent rotation, and
    // removes the first two words last.
    for (int r = rounds; r >= 1; --r) {
        b = rotr(b - s_[size_t(2 * r + 1)], a) ^ a;
        a = rotr(a - s_[size_t(2 * r)], b) ^ b;
    }
    store(block, a - s_[0]);
    store(block + 4, b - s_[1]);
}

bool rc5ProcessStream(Rc5Stream &stream, const QString &key, const QString &codePage, bool encrypt)
{
    const qint64 n = stream.size();
    if (n < 0)
        return false;
    // With no key the stream is only moved past its content, as if it had been processed.
    if (key.isEmpty())
        return stream.setPosition(stream.position() + n);
    const Rc5 cipher(CodePage(codePage).fromUnicode(key));
    unsigned char block[8];
    // The block count comes from the total size: a 20-byte stream gets two blocks and its last 4
    // bytes are untouched. Each block is read, transformed and written back over itself by seeking
    // to where it began.
    for (qint64 left = n; left >= 8; left -= 8) {
        const qint64 at = stream.position();
        if (stream.read(reinterpret_cast<char *>(block), 8) != 8)
            return false;
        if (encrypt)
            cipher.encryptBlock(block);
        else
            cipher.decryptBlock(block);
        if (!stream.setPosition(at) || stream.write(reinterpret_cast<const char *>(block), 8) != 8)
            return false;
    }
    return true;
}

bool rc5ProcessDevice(QIODevice &device, const QString &key, const QString &codePage, bool encrypt)
{
    DeviceStream stream(device);
    // Starts from the device's beginning so the whole content is covered.
    return stream.setPosition(0) && rc5ProcessStream(stream, key, codePage, encrypt);
}

bool rc5KeyFits(const QString &key, const QString &codePage)
{
    bool complete = false;
    // complete reports whether every character of the key exists in the code page; the encoded
    // bytes are discarded.
    CodePage(codePage).fromUnicode(key, &complete);
    return complete;
}

bool rc5ProcessFile(const QString &path, const QString &key, const QString &codePage, bool encrypt,
                    QString *error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, in.errorString());
        return false;
    }
    // With an empty key the file is opened only to check that it can be read, and is left
    // untouched.
    if (key.isEmpty())
        return true;
    const Rc5 cipher(CodePage(codePage).fromUnicode(key));
    return platform::writeFileAtomically(
        path,
        [&](QIODevice &out) {
            // Whole blocks are processed; the bytes after the last one are copied as they are.
            QByteArray pending;
            for (;;) {
                const QByteArray chunk = in.read(64 * 1024);
                // A read error makes the writer fail, so the atomic write fails too.
                if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                    return false;
                pending += chunk;
                // While data keeps coming, only whole blocks are written and a short remainder
                // waits in pending. An empty read means end of file, and the remainder is then
                // written as it is. For a 20-byte file, the first chunk writes 16 bytes and the
                // empty read writes the last 4 unchanged.
                const qsizetype whole = chunk.isEmpty() ? 0 : pending.size() / 8 * 8;
                auto *b = reinterpret_cast<unsigned char *>(pending.data());
                for (qsizetype at = 0; at < whole; at += 8)
                    encrypt ? cipher.encryptBlock(b + at) : cipher.decryptBlock(b + at);
                const qsizetype done = chunk.isEmpty() ? pending.size() : whole;
                if (out.write(pending.constData(), done) != done)
                    return false;
                pending.remove(0, done);
                if (chunk.isEmpty())
                    return true;
            }
        },
        error);
}

bool rc5ProcessScriptStream(QObject *stream, const QString &key, const QString &codePage,
                            bool encrypt)
{
    if (!pascal::isStream(stream))
        return false;
    ScriptStream s(stream);
    return rc5ProcessStream(s, key, codePage, encrypt);
}

QString rc5ProcessText(const QString &text, const QString &key, const QString &codePage,
                       bool encrypt)
{
    // Each UTF-16 unit becomes two bytes, low byte first, so four characters make one block. A
    // 10-character text has two blocks transformed and keeps its last 2 characters. The result has
    // the same length as the input, and transformed characters can be any 16-bit value.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    auto *b = reinterpret_cast<unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        b[2 * i] = uchar(u);
        b[2 * i + 1] = uchar(u >> 8);
    }
    if (!key.isEmpty()) {
        const Rc5 cipher(CodePage(codePage).fromUnicode(key));
        for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8)
            encrypt ? cipher.encryptBlock(b + at) : cipher.decryptBlock(b + at);
    }
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(char16_t(b[2 * i] | b[2 * i + 1] << 8));
    return out;
}

} // namespace script
