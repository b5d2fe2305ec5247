// Feeds arbitrary bytes to loadCompiled, once as they are and once with their final 32 bytes
// replaced by the checksum of the rest, so that changed files get past the checksum and reach
// the reader and the compiler (a second load into the same engine). Whatever loads runs,
// with limits on steps, recursion and allocation so that every input finishes quickly.
#include "../pascal_fuzz_engine.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <cstddef>
#include <cstdint>

namespace
{

void load(pascal::Engine &engine, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (engine.loadCompiled(&buffer))
        engine.execute();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    pascal::Engine engine;
    setUpFuzzEngine(engine);
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    load(engine, bytes);
    constexpr qsizetype checksumSize = 32;
    if (bytes.size() > checksumSize) {
        QByteArray body = bytes.left(bytes.size() - checksumSize);
        load(engine, body + QCryptographicHash::hash(body, QCryptographicHash::Sha256));
    }
    return 0;
}
