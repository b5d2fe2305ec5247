/*
 * Implements LibraryContext's service lookup, its path conversion and its loading from
 * settings.ini.
 */
#include "LibraryContext.h"

#include "CodePage.h"

#include <QDir>
#include <QSettings>

namespace script
{

QString LibraryContext::service(const QString &key, const QString &fallback) const
{
    // The keys keep the case they were written in, so the lookup is a linear scan. The first
    // case-insensitive match with a non-empty value wins, and an empty entry falls through to the
    // fallback.
    for (auto it = services.cbegin(); it != services.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0 && !it.value().isEmpty())
            return it.value();
    return fallback;
}

QString LibraryContext::localPath(const QString &path) const
{
    if (path.isEmpty())
        return path;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive prefix is any ASCII letter followed by ':'. "C:" alone becomes "/", and
    // "C:\data\a.txt" becomes "/data/a.txt". "C:a.txt" becomes "a.txt", which is then resolved
    // from the project folder.
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128)
        p = p.size() == 2 ? QStringLiteral("/") : p.mid(2);
    if (!p.startsWith(QLatin1Char('/')) && !projectFolder.isEmpty())
        p = QDir(projectFolder).filePath(p);
    return p;
}

void LibraryContext::readSettings()
{
    const QString path = QDir(settingsFolder).filePath(QStringLiteral("settings.ini"));
    if (settingsFolder.isEmpty() || !QFile::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    const QString codePageSetting =
        ini.value(QStringLiteral("Options/ArchiveCodePage")).toString().trimmed();
    if (!codePageSetting.isEmpty()) {
        codePage = CodePage::normalisedName(codePageSetting);
        // The number is taken from the characters after the first two of the normalised name, so
        // "CP1251" gives 1251.
        codePageNumber = codePage.mid(2).toInt();
    }
    const QString allow = ini.value(QStringLiteral("Options/SmtpAllowUnverified")).toString();
    // Only "1" or "true" in any case turn the option on. Any other value, or a missing key, turns
    // it off.
    smtpAllowUnverified = allow.trimmed() == QLatin1String("1") ||
                          allow.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    ini.beginGroup(QStringLiteral("Services"));
    // Entries are added to services without clearing it first. A key written with the same case
    // replaces the earlier value.
    for (const QString &key : ini.childKeys())
        services.insert(key, ini.value(key).toString());
    ini.endGroup();
}

} // namespace script
