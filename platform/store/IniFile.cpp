/*
 * Reads an INI text into two matching structures and writes it back. parse splits the bytes into
 * Line records that keep each line's raw bytes, and into Section and Entry lists that the lookups
 * and setters work on. Section ids and Entry line numbers tie the two together. toBytes walks the
 * Line records in order and copies, rewrites or drops each one according to the current entries,
 * adding entries that were set since reading. saveAs passes the result to writeFileAtomically
 * unless nothing changed.
 */
#include "store/IniFile.h"

#include "store/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace platform {

IniFile::IniFile(const QString &path) : m_path(path)
{
    // An open failure is not reported: the object stays empty with m_path kept, so a later save
    // creates the file.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    ini.parse(text.toUtf8());
    return ini;
}

// Every line, with its break, becomes one Line in m_lines, so joining all raw fields gives back
// the bytes read; only header and key lines also feed m_sections.
void IniFile::parse(const QByteArray &bytes)
{
    Section *current = nullptr;
    int nextId = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        // A last line without a break makes next point past the end, which ends the loop.
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        Line record;
        record.raw = bytes.mid(at, next - at);
        // A line takes the id of the section open when it starts; a header line sets its own
        // section's id below.
        record.section = current ? current->id : -1;
        at = next;
        QString line = QString::fromUtf8(record.raw);
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A byte order mark is removed only from the text used for parsing, and only before the
        // first header; the raw bytes keep it for saving.
        if (m_sections.isEmpty() && !line.isEmpty() && line[0] == QChar(0xFEFF))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // For "[ Main ] ; note" close is 7 and the name is "Main"; without a closing bracket
            // the rest of the line is the name.
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = findSection(name);
            // A second header with the same name reuses the first section, so its keys merge there
            // and its lines carry the first section's id.
            if (!current) {
                m_sections.append(Section{name, {}, nextId++});
                current = &m_sections.last();
            }
            record.section = current->id;
            record.header = true;
        } else if (current && !trimmed.isEmpty() && !trimmed.startsWith(u';') &&
                   line.contains(u'=')) {
            const qsizetype eq = line.indexOf(u'=');
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1).trimmed();
            record.key = key;
            record.isKey = true;
            bool seen = false;
            // A repeated key still gets a key Line but no Entry; the first occurrence's line
            // number marks the only line that toBytes may rewrite.
            for (const Entry &e : current->entries)
                if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                    seen = true;
                    break;
                }
            // m_lines.size() is the index this record gets when it is appended below; readValue
            // starts equal to value, so an untouched entry counts as unchanged.
            if (!seen)
                current->entries.append(Entry{key, value, int(m_lines.size()), value});
        }
        m_lines.append(record);
    }
}

const IniFile::Section *IniFile::sectionById(int id) const
{
    for (const Section &s : m_sections)
        if (s.id == id)
            return &s;
    return nullptr;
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
    // toInt reads base 10 only: "0x10" or "1.5" gives the default.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    // The default passes through as 1 or 0, so an absent or non-numeric value returns it; "2" or
    // "-1" reads as true.
    return intValue(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        // A section added here has id -1: no Line refers to it, and toBytes writes it at the end.
        m_sections.append(Section{section, {}, -1});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The entry keeps its line; toBytes rewrites that line only when the value now differs
            // from readValue.
            e.value = value;
            return;
        }
    // Line -1 marks the entry as new, so toBytes writes it after its section's last header or key
    // line.
    s->entries.append(Entry{key, value, -1, QString()});
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    // Only the Entry goes; its Lines stay in m_lines and toBytes drops them when it finds no entry
    // for that key.
    if (Section *s = findSection(section))
        s->entries.removeIf(
            [&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void IniFile::removeSection(const QString &section)
{
    // The removed id then matches nothing, so toBytes skips every line of the section, repeated
    // headers included; re-adding the name later creates a new section with id -1.
    m_sections.removeIf(
        [&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

QString IniFile::toText() const
{
    return QString::fromUtf8(toBytes());
}

QByteArray IniFile::toBytes() const
{
    // New lines end as the file's lines do.
    QByteArray eol = "\n";
    // The first line that has a break decides: if that break is "\r\n", every added line ends with
    // "\r\n".
    for (const Line &l : m_lines)
        if (l.raw.endsWith('\n')) {
            eol = l.raw.endsWith("\r\n") ? "\r\n" : "\n";
            break;
        }
    QByteArray out;
    const auto startLine = [&] {
        // Keeps a new line from being glued onto a last line that was read without a break.
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
    };
    const auto addEntries = [&](const Section &s) {
        for (const Entry &e : s.entries)
            if (e.line < 0) {
                startLine();
                out += (e.key + u'=' + e.value).toUtf8() + eol;
            }
    };
    // New keys go after the last key (or the header) of their section.
    QHash<int, qsizetype> lastLine;
    // Merged sections share one id, so added keys follow the last header or key line of whichever
    // occurrence comes last.
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].header || m_lines[i].isKey)
            lastLine[m_lines[i].section] = i;

    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        const Section *s = l.section < 0 ? nullptr : sectionById(l.section);
        if (l.section >= 0 && !s)
            continue; // the section was removed
        // Key lines exist only after a header, so s is set here.
        if (l.isKey) {
            // Besides a removed key, an entry with line -1 means the key was removed and then set
            // again: its old lines drop and addEntries writes it anew.
            const Entry *entry = nullptr;
            for (const Entry &e : s->entries)
                if (e.key.compare(l.key, Qt::CaseInsensitive) == 0) {
                    entry = &e;
                    break;
                }
            // A removed key goes with every line of it, lest a later one come to count.
            if (!entry || entry->line < 0) {
                // dropped
            } else if (entry->line != i || entry->value == entry->readValue) {
                out += l.raw;
            } else {
                const QString line = QString::fromUtf8(l.raw);
                // Keeps everything up to the value, including blanks after '=': "name = old\r\n"
                // with value "new" becomes "name = new\r\n".
                qsizetype valueAt = line.indexOf(u'=') + 1;
                while (valueAt < line.size() && line[valueAt].isSpace() && line[valueAt] != u'\r' &&
                       line[valueAt] != u'\n')
                    ++valueAt;
                const QByteArray ending = l.raw.endsWith("\r\n") ? QByteArray("\r\n")
                                          : l.raw.endsWith('\n') ? QByteArray("\n")
                                                                 : QByteArray();
                out += (line.left(valueAt) + entry->value).toUtf8() + ending;
            }
        } else {
            out += l.raw;
        }
        // Added keys go right after the section's last header or key line, so blank or comment
        // lines that follow it come after them.
        if (s && lastLine.value(l.section, -1) == i)
            addEntries(*s);
    }
    for (const Section &s : m_sections) {
        if (s.id >= 0)
            continue;
        startLine();
        // A blank line separates a new section from what comes before, unless one is already there
        // or the output is a single break.
        if (!out.isEmpty() && !out.endsWith(eol + eol) && out != eol)
            out += eol;
        out += '[' + s.name.toUtf8() + ']' + eol;
        addEntries(s);
    }
    return out;
}

bool IniFile::save(QString *error, bool ownerOnly) const
{
    return saveAs(m_path, error, ownerOnly);
}

bool IniFile::saveAs(const QString &path, QString *error, bool ownerOnly) const
{
    const QByteArray bytes = toBytes();
    // Nothing changed: the file is left alone, its time stamp included.
    QByteArray read;
    for (const Line &l : m_lines)
        read += l.raw;
    // A different path, an empty read or a file that no longer exists always leads to a write.
    if (path == m_path && !read.isEmpty() && bytes == read && QFileInfo::exists(path))
        return true;
    return writeFileAtomically(path, bytes, error,
                               ownerOnly ? NewFileAccess::OwnerOnly : NewFileAccess::Default);
}

} // namespace platform
