/*
 * Maps key paths and named values onto the sections and keys of one INI file, escaping texts so
 * that any UTF-16 text survives the round trip. Each call reads the file again through IniFile,
 * and each change saves it at once. No state is kept beyond the file name, so each method sees
 * changes made by other instances. Key paths become section names through sectionOf; values pass
 * through escape when written and unescape when read.
 */
#include "store/RegistryStore.h"

#include "store/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

RegistryStore::RegistryStore(const QString &file) : m_file(file.isEmpty() ? defaultFile() : file) {}

QString RegistryStore::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorlin/registry.ini");
}

QString RegistryStore::sectionOf(const QString &keyPath)
{
    QString s = keyPath;
    // Trailing backslashes are dropped, so "Software\A\" and "Software\A" name the same section.
    while (s.endsWith(u'\\'))
        s.chop(1);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        const bool atEdge = i == 0 || i == s.size() - 1;
        // Every character escaped here is below 0x80, so two hex digits suffice: "[x" becomes
        // "%5Bx" and a tab at either end becomes "%09"; '%' itself is escaped, so a literal "%5B"
        // in a path stays distinct.
        if (u < 0x20 || u == 0x7F || u == u'%' || u == u'[' || u == u']' ||
            (atEdge && s[i].isSpace() && u < 0x80))
            out += QStringLiteral("%%1").arg(uint(u), 2, 16, QChar(u'0')).toUpper();
        else
            out += s[i];
    }
    return out;
}

bool RegistryStore::keyExists(const QString &keyPath) const
{
    return IniFile(m_file).hasSection(sectionOf(keyPath));
}

bool RegistryStore::hasKeysBelow(const QString &keyPath) const
{
    // The trailing backslash keeps "A\B" from matching "A\BC"; matching ignores case, as the INI
    // lookups do.
    const QString below = sectionOf(keyPath) + u'\\';
    for (const QString &name : IniFile(m_file).sections())
        if (name.startsWith(below, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<QString> RegistryStore::readString(const QString &keyPath, const QString &name) const
{
    const IniFile ini(m_file);
    const QString section = sectionOf(keyPath);
    if (!ini.contains(section, name))
        return std::nullopt;
    return unescape(ini.value(section, name));
}

std::optional<bool> RegistryStore::readBool(const QString &keyPath, const QString &name) const
{
    const auto text = readString(keyPath, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Decimal only: "true" reads as nothing and "2" reads as true.
    const int v = text->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v != 0;
}

bool RegistryStore::writeString(const QString &keyPath, const QString &name, const QString &value)
{
    return write(keyPath, name, escape(value));
}

bool RegistryStore::writeBool(const QString &keyPath, const QString &name, bool value)
{
    return write(keyPath, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool RegistryStore::write(const QString &keyPath, const QString &name, const QString &raw)
{
    const QFileInfo info(m_file);
    // The temporary file is made beside the final one, so the folder must exist first.
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    IniFile ini(m_file);
    ini.setValue(sectionOf(keyPath), name, raw);
    // The store may hold a saved password: readable by its owner only.
    if (!ini.save(nullptr, true))
        return false;
    // Also narrows an existing file that had wider permissions, because save keeps the permissions
    // of the file it replaces.
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool RegistryStore::createKey(const QString &keyPath)
{
    if (keyExists(keyPath))
        return true;
    // The INI file keeps a section only through a key; the placeholder goes again at once and
    // leaves the empty section.
    const QString section = sectionOf(keyPath);
    const QString placeholder = QStringLiteral("\\");
    if (!write(keyPath, placeholder, QString()))
        return false;
    // Reading again gives the section an id and a header line, so removing the key drops only the
    // placeholder line and the header stays; the file exists by now, so this save keeps its
    // owner-only permissions.
    IniFile ini(m_file);
    ini.removeKey(section, placeholder);
    return ini.save();
}

bool RegistryStore::removeValue(const QString &keyPath, const QString &name)
{
    IniFile ini(m_file);
    const QString section = sectionOf(keyPath);
    // An absent value leaves the file unwritten.
    if (!ini.contains(section, name))
        return false;
    ini.removeKey(section, name);
    return ini.save();
}

bool RegistryStore::removeKey(const QString &keyPath)
{
    IniFile ini(m_file);
    const QString section = sectionOf(keyPath);
    const QString below = section + u'\\';
    bool removed = false;
    // sections() returns a list by value, so removing sections does not disturb the loop.
    for (const QString &name : ini.sections())
        if (name.compare(section, Qt::CaseInsensitive) == 0 ||
            name.startsWith(below, Qt::CaseInsensitive)) {
            ini.removeSection(name);
            removed = true;
        }
    // With nothing matched, the file is not written and the result is false.
    return removed && ini.save();
}

QString RegistryStore::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // The INI reader trims every kind of white space around a value, not only ' '.
        const bool atEdge = i == 0 || i == text.size() - 1;
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7F || c.isSurrogate() || u == u';' || u == u'[' || u == u'=' ||
                 (atEdge && c.isSpace()))
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

QString RegistryStore::unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            if (text[i + 1] == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
            if (text[i + 1] == u'u' && i + 5 < text.size()) {
                bool ok = false;
                const uint u = text.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(u));
                    i += 5;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace platform
