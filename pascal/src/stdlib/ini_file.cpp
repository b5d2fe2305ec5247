/*
 * Implements the INI parser that keeps the file's own lines, and TIniFile on top of it.
 * IniDocument::parse splits the text into sections of raw lines and marks key lines with their
 * trimmed key and value. toUtf8 writes those raw lines back, so edits that replace or insert
 * single lines leave comments and layout alone. Lookups use findSection and findKey, which return
 * the first case-insensitive match, and sections and keys hide later duplicates the same way.
 * IniFileObject holds one IniDocument: unbuffered, document and change parse the file again before
 * each access and change writes it back at once; buffered, only the constructor reads.
 */
#include "ini_file.h"
#include "convert.h"
#include "strings_text.h"

#include <QFile>
#include <QSaveFile>

namespace pascal
{

namespace
{

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Removes one pair of quotes, and only when both ends hold the same quote: 'abc' gives abc, while
// "abc' and a lone " stay as they are.
QString unquote(const QString &v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// A line starting with ';' or '#' never becomes a key, even when it contains '='.
bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

} // namespace

// --- IniDocument --------------------------------------------------------------------------

void IniDocument::parse(const QByteArray &utf8)
{
    // Index 0 is always the headerless section that holds the lines before the first header, even
    // when it stays empty.
    sections_.clear();
    sections_.push_back(Section());
    QString text = decodeUtf8(utf8);
    qsizetype lf = text.indexOf('\n');
    // Only the first '\n' decides the line ending for the whole output. Text without '\n', or text
    // starting with '\n', is written back with LF.
    crlf_ = lf > 0 && text[lf - 1] == '\r';
    for (const QString &raw : splitLines(text)) {
        QString t = raw.trimmed();
        if (t.startsWith('[')) {
            qsizetype close = t.indexOf(']');
            Section s;
            // The name is the text between '[' and the first ']', trimmed; without ']' the rest of
            // the line is used, so "[ Main " gives "Main", and anything after ']' is dropped.
            s.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            s.hasHeader = true;
            sections_.push_back(std::move(s));
            // The header is the first line of its own section, so erasing the section also removes
            // the header, and toUtf8 writes it back in place.
            sections_.back().lines.push_back(Line{raw, {}, {}}); // the header itself
            continue;
        }
        Line line{raw, {}, {}};
        qsizetype eq = t.indexOf('=');
        // eq > 0 needs a non-empty key, so "=x" stays a plain line. The split happens at the first
        // '=', so "a=b=c" gives key a and value "b=c".
        if (!isComment(t) && eq > 0) {
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

// Every stored line gets a line ending, the last one too, so a file that had no final newline
// gains one.
QByteArray IniDocument::toUtf8() const
{
    const char *eol = crlf_ ? "\r\n" : "\n";
    QString out;
    for (const Section &s : sections_)
        for (const Line &l : s.lines) {
            out += l.text;
            out += QLatin1String(eol);
        }
    return out.toUtf8();
}

IniDocument::Section *IniDocument::findSection(const QString &name)
{
    for (Section &s : sections_)
        if (s.hasHeader && sameName(s.name, name))
            return &s;
    return nullptr;
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    // Reuses the non-const search; the const_cast only picks the overload and changes nothing.
    return const_cast<IniDocument *>(this)->findSection(name);
}

const IniDocument::Line *IniDocument::findKey(const Section &s, const QString &key)
{
    for (const Line &l : s.lines)
        if (!l.key.isEmpty() && sameName(l.key, key))
            return &l;
    return nullptr;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

QString IniDocument::value(const QString &section, const QString &key, bool *found) const
{
    const Section *s = findSection(section);
    const Line *l = s ? findKey(*s, key) : nullptr;
    if (found)
        *found = l != nullptr;
    // Quotes are stripped only on read; the stored value keeps them.
    return l ? unquote(l->value) : QString();
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    QString k = key.trimmed();
    if (section.trimmed().isEmpty() || k.isEmpty())
        return;
    Section *s = findSection(section);
    if (!s) {
        // sections_ is empty only when parse never ran; pushing the headerless section makes
        // back() valid.
        if (sections_.empty())
            sections_.push_back(Section());
        const Section &last = sections_.back();
        // Adds a blank line before the new header when the file's last line is not blank.
        if (!last.lines.empty() && !last.lines.back().text.trimmed().isEmpty())
            sections_.back().lines.push_back(Line()); // a blank line between sections
        Section n;
        n.name = section.trimmed();
        n.hasHeader = true;
        n.lines.push_back(Line{QLatin1Char('[') + n.name + QLatin1Char(']'), {}, {}});
        sections_.push_back(std::move(n));
        s = &sections_.back();
    }
    // An existing key's line is rebuilt as key=value with the stored spelling of the key, so
    // spacing around the old '=' is lost.
    if (auto *l = const_cast<Line *>(findKey(*s, k))) {
        l->value = value;
        l->text = l->key + QLatin1Char('=') + value;
        return;
    }
    // The new key goes before trailing blank lines, and at > 1 keeps it after index 0 (the
    // header). For example, [header, a=1, "", ""] gives at = 2, so the blank lines still separate
    // the sections.
    size_t at = s->lines.size();
    while (at > 1 && s->lines[at - 1].text.trimmed().isEmpty())
        --at;
    s->lines.insert(s->lines.begin() + at, Line{k + QLatin1Char('=') + value, k, value});
}

QStringList IniDocument::sections() const
{
    QStringList out;
    // findSection returns the first match, so only the first of duplicate names is listed: "[A]"
    // and a later "[a]" give one entry.
    for (const Section &s : sections_)
        if (s.hasHeader && findSection(s.name) == &s)
            out << s.name;
    return out;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty() && findKey(*s, l.key) == &l)
                out << l.key;
    return out;
}

QStringList IniDocument::sectionValues(const QString &section) const
{
    QStringList out;
    // Built on value(), so the values come unquoted: k="x" gives k=x.
    for (const QString &k : keys(section))
        out << k + QLatin1Char('=') + value(section, k);
    return out;
}

void IniDocument::eraseSection(const QString &section)
{
    // Removes the first matching section with all its lines; a later duplicate stays and becomes
    // the one that lookups find.
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader && sameName(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + i);
            return;
        }
}

void IniDocument::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    // Only the first line with that key is removed, so a later duplicate becomes the one value()
    // returns.
    for (size_t i = 0; i < s->lines.size(); ++i)
        if (!s->lines[i].key.isEmpty() && sameName(s->lines[i].key, key)) {
            s->lines.erase(s->lines.begin() + i);
            return;
        }
}

// --- TIniFile -----------------------------------------------------------------------------

IniFileObject::IniFileObject(const QString &fileName, bool buffered, QObject *parent)
    : StdObject(parent), fileName_(fileName), buffered_(buffered)
{
    // The constructor always reads once; for a buffered object this is the only read.
    reload();
}

void IniFileObject::reload()
{
    QFile f(fileName_);
    // An empty name or a file that cannot be opened parses empty bytes, which gives an empty
    // document with LF endings rather than an error.
    doc_.parse(!fileName_.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
}

const IniDocument &IniFileObject::document()
{
    if (!buffered_)
        reload();
    return doc_;
}

void IniFileObject::change(const std::function<void(IniDocument &)> &edit)
{
    // The file is parsed again before the edit, so the edit applies to its current content rather
    // than a stale copy.
    if (!buffered_)
        reload();
    edit(doc_);
    if (!buffered_)
        updateFile();
}

void IniFileObject::updateFile()
{
    // QSaveFile writes to a temporary file that commit puts in place; an empty name, a failed
    // open, write or commit all lead to throwStd with the same message.
    QSaveFile f(fileName_);
    if (fileName_.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(doc_.toUtf8()) < 0 ||
        !f.commit())
        throwStd(QStringLiteral("Unable to write to %1").arg(fileName_));
}

QString IniFileObject::readString(const QString &section, const QString &key, const QString &def)
{
    // def is returned only when the key is missing; a key with an empty value gives "".
    bool found = false;
    QString v = document().value(section, key, &found);
    return found ? v : def;
}

void IniFileObject::writeString(const QString &section, const QString &key, const QString &value)
{
    change([&](IniDocument &d) { d.setValue(section, key, value); });
}

qint64 IniFileObject::readInteger(const QString &section, const QString &key, qint64 def)
{
    int64_t v;
    // Values outside the int32 range give def: "3000000000" returns def even though it parses.
    if (parseInt(readString(section, key, QString()), &v) && v >= INT32_MIN && v <= INT32_MAX)
        return v;
    return def;
}

double IniFileObject::readFloat(const QString &section, const QString &key, double def)
{
    double v;
    return parseFloat(readString(section, key, QString()), &v) ? v : def;
}

// "true" and "false" match in any case; anything else is read as an integer, where non-zero means
// true and def stands in as 1 or 0, so "2" gives true.
bool IniFileObject::readBool(const QString &section, const QString &key, bool def)
{
    QString s = readString(section, key, QString()).trimmed();
    if (sameName(s, QStringLiteral("true")))
        return true;
    if (sameName(s, QStringLiteral("false")))
        return false;
    return readInteger(section, key, def ? 1 : 0) != 0;
}

} // namespace pascal
