// Feeds arbitrary bytes to the INI reader as tables.ini and settings.ini are read: every
// query must answer without crashing, and the text the reader writes must read back as the
// same sections and entries.
#include "store/IniFile.h"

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

bool sameContent(const platform::IniFile &a, const platform::IniFile &b)
{
    const QStringList names = a.sections();
    if (names != b.sections())
        return false;
    for (const QString &name : names) {
        const auto left = a.entries(name);
        const auto right = b.entries(name);
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (left[i].key != right[i].key || left[i].value != right[i].value)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::IniFile ini = platform::IniFile::fromText(text);

    for (const QString &section : ini.sections()) {
        check(ini.hasSection(section));
        for (const auto &entry : ini.entries(section)) {
            check(ini.contains(section, entry.key));
            (void)ini.intValue(section, entry.key, 0);
            (void)ini.boolValue(section, entry.key, false);
        }
    }
    // The settings the program asks for by name.
    (void)ini.value(QStringLiteral("Options"), QStringLiteral("ArchiveCodePage"));
    (void)ini.intValue(QStringLiteral("Options"), QStringLiteral("DPI"), 96);
    (void)ini.boolValue(QStringLiteral("Options"), QStringLiteral("Scaled"), true);

    const platform::IniFile again = platform::IniFile::fromText(ini.toText());
    check(sameContent(ini, again));

    // Editing keeps the file readable.
    ini.setValue(QStringLiteral("Options"), QStringLiteral("Key"), QStringLiteral("value"));
    ini.removeKey(QStringLiteral("Options"), QStringLiteral("ArchiveCodePage"));
    if (!ini.sections().isEmpty())
        ini.removeSection(ini.sections().constFirst());
    check(sameContent(ini, platform::IniFile::fromText(ini.toText())));
    return 0;
}
