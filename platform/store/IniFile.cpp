#include "store/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        parse(QString::fromUtf8(file.readAll()));
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString &text)
{
    Section *current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (m_sections.isEmpty() && !line.isEmpty() && line[0] == QChar(0xFEFF))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool seen = false;
        for (const Entry &e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                seen = true;
                break;
            }
        if (!seen)
            current->entries.append(Entry{key, value});
    }
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

QList<IniFile::Entry> IniFile::entries(const QString &section) const
{
    const Section *s = findSection(section);
    return s ? s->entries : QList<Entry>();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    if (!contains(section, key))
        return defaultValue;
    bool ok = false;
    const int v = value(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    return intValue(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    s->entries.append(Entry{key, value});
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section))
        s->entries.removeIf(
            [&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void IniFile::removeSection(const QString &section)
{
    m_sections.removeIf(
        [&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

QString IniFile::toText() const
{
    QString text;
    for (const Section &s : m_sections) {
        if (!text.isEmpty())
            text += u'\n';
        text += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry &e : s.entries)
            text += e.key + u'=' + e.value + u'\n';
    }
    return text;
}

bool IniFile::save(QString *error) const
{
    return saveAs(m_path, error);
}

bool IniFile::saveAs(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toText().toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
