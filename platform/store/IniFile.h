#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// An INI file in memory: sections in square brackets, "key=value" lines, ";" comments.
// Section and key names are matched without regard to letter case; the order of sections
// and keys is kept as in the file. A section that appears twice is merged into the first;
// within a section the first occurrence of a key wins. Saving changes only the lines whose
// values changed, drops the lines of removed keys and sections and adds new keys after the
// last key of their section (new sections at the end): comments, commented-out lines, blank
// lines and everything else the file held stay byte for byte.
class IniFile
{
public:
    struct Entry {
        QString key;
        QString value;
        int line = -1;     // the line it was read from; -1 when added since
        QString readValue; // the value as read, to tell whether it changed
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        int id = -1; // the section's lines in the file read; -1 when added since
    };

    IniFile() = default;
    // Reads the file (UTF-8). A missing or unreadable file reads as empty.
    explicit IniFile(const QString &path);

    static IniFile fromText(const QString &text);

    QString path() const { return m_path; }

    QStringList sections() const;
    bool hasSection(const QString &section) const;
    // The section's entries in file order; empty when absent.
    QList<Entry> entries(const QString &section) const;

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    // An integer in decimal; the default when absent or not an integer.
    int intValue(const QString &section, const QString &key, int defaultValue) const;
    // 0 is false and any other integer true; the default when absent or not an integer.
    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;

    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    QString toText() const;
    QByteArray toBytes() const;
    // Writes the whole file atomically; false with `error` set when it cannot be written.
    // `ownerOnly`: a new file is readable by its owner only.
    bool save(QString *error = nullptr, bool ownerOnly = false) const;
    bool saveAs(const QString &path, QString *error = nullptr, bool ownerOnly = false) const;

private:
    // A line of the file read, with its line break, and what it is.
    struct Line {
        QByteArray raw;
        int section = -1; // the id of the section it lies in; -1 before the first
        bool header = false;
        QString key; // for a key line
        bool isKey = false;
    };

    void parse(const QByteArray &bytes);
    const Section *sectionById(int id) const;
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    QList<Section> m_sections;
    QList<Line> m_lines;
};

} // namespace platform
