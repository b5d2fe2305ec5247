// The archive writer: the input describes up to eight files (a name length byte, the name in
// the code page, a two-byte content length, the content), the first byte picks the code
// page. What is written must read back as the same entries in the same order: the same
// contents byte for byte, and each name as the code page can hold it.
#include "script/Archive.h"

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

struct Input {
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    size_t take(size_t wanted)
    {
        const size_t n = wanted < size - at ? wanted : size - at;
        at += n;
        return n;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    if (size == 0)
        return 0;
    Input in{data, size};
    const char *pages[] = {"CP1252", "CP1251", "1250", "windows-1253"};
    const script::CodePage codePage{QString::fromLatin1(pages[data[in.take(1) - 1] % 4])};
    const script::Archive archive(codePage);

    QStringList sources;
    QStringList names;
    QList<QByteArray> contents;
    while (in.at < in.size && sources.size() < 8) {
        const size_t nameStart = in.at + 1;
        const size_t nameLength = in.take(1) ? data[nameStart - 1] % 64 : 0;
        // The start is read before take() moves past it.
        const uint8_t *nameAt = data + in.at;
        const QByteArray nameBytes(reinterpret_cast<const char *>(nameAt),
                                   qsizetype(in.take(nameLength)));
        size_t length = 0;
        if (in.size - in.at >= 2) {
            length = data[in.at] | size_t(data[in.at + 1]) << 8;
            in.take(2);
        }
        const uint8_t *contentAt = data + in.at;
        const QByteArray content(reinterpret_cast<const char *>(contentAt),
                                 qsizetype(in.take(length)));
        const QString source = folder.path() + QStringLiteral("/source%1").arg(sources.size());
        QFile file(source);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content) == content.size());
        file.close();
        sources << source;
        names << codePage.toUnicode(nameBytes);
        contents << content;
    }
    if (sources.isEmpty())
        return 0; // nothing is written
    const QString target = folder.path() + QStringLiteral("/archive.dat");
    QString error;
    check(archive.write(target, sources, names, &error));

    qsizetype index = 0;
    const bool ok = archive.read(
        target,
        [&](const QString &name, const QByteArray &content) {
            check(index < names.size());
            check(name == codePage.toUnicode(codePage.fromUnicode(names[index])));
            check(content == contents[index]);
            ++index;
            return true;
        },
        &error);
    check(ok);
    check(index == names.size());
    return 0;
}
