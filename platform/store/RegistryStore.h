#pragma once

#include <QString>

#include <optional>

namespace platform {

// Per-user values stored under key paths such as "Software\QuorlinConfigs\crm\", kept in
// one INI file in the user's configuration folder. Texts keep every UTF-16 code unit,
// including 0 and lone surrogates.
class RegistryStore
{
public:
    // `file` empty means the default location in the user's configuration folder.
    explicit RegistryStore(const QString &file = QString());

    static QString defaultFile();
    QString file() const { return m_file; }

    bool keyExists(const QString &keyPath) const;
    // Whether any key lies below the key (the key itself need not hold values).
    bool hasKeysBelow(const QString &keyPath) const;
    std::optional<QString> readString(const QString &keyPath, const QString &name) const;
    // Absent or not a number: nothing.
    std::optional<bool> readBool(const QString &keyPath, const QString &name) const;

    // Creates the key when missing. False when the store cannot be written.
    bool writeString(const QString &keyPath, const QString &name, const QString &value);
    bool writeBool(const QString &keyPath, const QString &name, bool value);

    // Makes an empty key (a key that exists already is left as it is).
    bool createKey(const QString &keyPath);
    // Removes one value, or a key with its values and every key below it. False when there
    // was nothing to remove or the store cannot be written.
    bool removeValue(const QString &keyPath, const QString &name);
    bool removeKey(const QString &keyPath);

    static QString escape(const QString &text);
    static QString unescape(const QString &text);

private:
    // The key path as the section name of the file: the characters a section name cannot
    // hold ("[", "]", line breaks, blanks at its ends) and "%" written as %XX.
    static QString sectionOf(const QString &keyPath);
    bool write(const QString &keyPath, const QString &name, const QString &raw);

    QString m_file;
};

} // namespace platform
