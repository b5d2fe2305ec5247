// INI files: a parser that keeps the file's lines (comments, order, spelling) and changes
// only what is written, and TIniFile on top of it.
#pragma once

#include "std_object.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

namespace pascal
{

// The content of an INI file. Section and key names compare case-insensitively; when a
// section or key appears twice the first one counts. Lines before the first section,
// comments (';' or '#') and lines without '=' are kept but not seen as keys.
class IniDocument
{
public:
    // UTF-8; a byte order mark is skipped. Remembers whether lines ended in CR LF.
    void parse(const QByteArray &utf8);
    QByteArray toUtf8() const;

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // Trimmed, with one pair of enclosing quotes (" or ') removed; found tells whether the
    // key exists.
    QString value(const QString &section, const QString &key, bool *found = nullptr) const;
    // Changes the first such key, or adds it at the end of its section (the section at the
    // end of the file when new). Empty section or key names are ignored.
    void setValue(const QString &section, const QString &key, const QString &value);
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // "key=value" for each key of the section.
    QStringList sectionValues(const QString &section) const;
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    struct Line {
        QString text;
        QString key; // empty: not a key line
        QString value;
    };
    struct Section {
        QString name; // empty for the lines before the first section
        bool hasHeader = false;
        std::vector<Line> lines; // after the header
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static const Line *findKey(const Section &s, const QString &key);

    std::vector<Section> sections_;
    bool crlf_ = false;
};

// TIniFile: every read looks at the file as it is now and every write saves it at once,
// so two objects on the same file see each other's changes. Buffered (TMemIniFile), the
// file is read once and written by updateFile only.
class IniFileObject : public StdObject
{
public:
    explicit IniFileObject(const QString &fileName, bool buffered = false,
                           QObject *parent = nullptr);
    QString scriptClass() const override
    {
        return buffered_ ? QStringLiteral("TMemIniFile") : QStringLiteral("TIniFile");
    }
    const QString &fileName() const { return fileName_; }

    // The content, read again from the file first unless buffered.
    const IniDocument &document();
    // Changes the content; unbuffered, the file is written at once.
    void change(const std::function<void(IniDocument &)> &edit);
    // Writes the file; raises StdError ("Unable to write to ...") when it cannot.
    void updateFile();

    QString readString(const QString &section, const QString &key, const QString &def);
    void writeString(const QString &section, const QString &key, const QString &value);
    qint64 readInteger(const QString &section, const QString &key, qint64 def);
    double readFloat(const QString &section, const QString &key, double def);
    bool readBool(const QString &section, const QString &key, bool def);

private:
    void reload();
    QString fileName_;
    bool buffered_;
    IniDocument doc_;
};

} // namespace pascal
