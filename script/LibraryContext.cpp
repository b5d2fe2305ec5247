#include "LibraryContext.h"

#include <QDir>
#include <QSettings>

namespace script
{

QString LibraryContext::service(const QString &key, const QString &fallback) const
{
    for (auto it = services.cbegin(); it != services.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0 && !it.value().isEmpty())
            return it.value();
    return fallback;
}

void LibraryContext::readSettings()
{
    const QString path = QDir(settingsFolder).filePath(QStringLiteral("settings.ini"));
    if (settingsFolder.isEmpty() || !QFile::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    const QString allow = ini.value(QStringLiteral("Options/SmtpAllowUnverified")).toString();
    smtpAllowUnverified = allow.trimmed() == QLatin1String("1") ||
                          allow.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    ini.beginGroup(QStringLiteral("Services"));
    for (const QString &key : ini.childKeys())
        services.insert(key, ini.value(key).toString());
    ini.endGroup();
}

} // namespace script
