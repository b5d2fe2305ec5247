// The per-user store is a file the user may edit by hand. The first part of the input (up to
// a line "--") is that file as found on disk; the rest, read as UTF-16 code units, is a
// value to store. Reading the damaged file must not crash, and a value written into it must
// read back exactly, whatever the file held before.
#include "store/RegistryStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/registry.ini");

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype cut = bytes.indexOf("\n--\n");
    const QByteArray fileText = cut < 0 ? bytes : bytes.left(cut);
    const QByteArray tail = cut < 0 ? QByteArray() : bytes.mid(cut + 4);
    QString value(tail.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < value.size(); ++i)
        value[i] = QChar(char16_t(uchar(tail[2 * i]) | uchar(tail[2 * i + 1]) << 8));

    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fileText);
    }
    platform::RegistryStore store(path);
    const QString key = QStringLiteral("Software\\QuorlinConfigs\\crm\\");
    (void)store.keyExists(key);
    (void)store.readString(key, QStringLiteral("Settings"));
    (void)store.readBool(key, QStringLiteral("SavePassword"));
    (void)platform::RegistryStore::unescape(QString::fromUtf8(fileText));

    check(platform::RegistryStore::unescape(platform::RegistryStore::escape(value)) == value);
    if (store.writeString(key, QStringLiteral("Settings"), value)) {
        const auto back = store.readString(key, QStringLiteral("Settings"));
        check(back && *back == value);
    }
    if (store.writeBool(key, QStringLiteral("SavePassword"), !value.isEmpty()))
        check(store.readBool(key, QStringLiteral("SavePassword")) == !value.isEmpty());
    return 0;
}
