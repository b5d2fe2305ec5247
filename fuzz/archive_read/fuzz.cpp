// Feeds arbitrary bytes to the archive reader: it must report damage, never crash.
#include "script/Archive.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    qsizetype total = 0;
    script::Archive().read(
        buffer, QStringLiteral("fuzz"),
        [&](const QString &name, const QByteArray &content) {
            total += name.size() + content.size();
            return true;
        },
        &error);
    return 0;
}
