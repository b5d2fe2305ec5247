#pragma once

#include <QByteArray>
#include <QString>

namespace script {

// Conversion between text and a single-byte code page such as "CP1252" or "CP1251", as
// archives made on desktops with those code pages store their entry names. A character
// the code page lacks becomes "?"; a byte the code page leaves undefined reads as the
// character of the same number.
class CodePage
{
public:
    explicit CodePage(const QString &name = QStringLiteral("CP1252"));

    QString name() const { return m_name; }
    bool isValid() const;

    // `complete` (when given) tells whether the code page held every character.
    QByteArray fromUnicode(const QString &text, bool *complete = nullptr) const;
    QString toUnicode(const QByteArray &bytes) const;

    // "1251", "cp1251" and "windows-1251" all name the same code page.
    static QString normalisedName(const QString &name);

private:
    QString m_name;
};

} // namespace script
