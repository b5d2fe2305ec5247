#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// An INI file in memory: sections in square brackets, "key=value" lines, ";" comments.
// Section and key names are matched without regard to letter case; the order of sections
// and keys is kept as in the file. A section that appears twice is merged into the first;
// within a section the first occurrence of a key wins.
class IniFile
{
public:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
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
    // Writes the whole file atomically; false with `error` set when it cannot be written.
    bool save(QString *error = nullptr) const;
    bool saveAs(const QString &path, QString *error = nullptr) const;

private:
    void parse(const QString &text);
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    QList<Section> m_sections;
};

} // namespace platform
