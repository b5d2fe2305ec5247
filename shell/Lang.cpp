/*
 * Decides from the environment whether the user's language asks for the Russian message texts, and
 * loads the message catalogue with that choice. IsRussianTextLocale judges a single locale name.
 * UsesRussianTexts chooses which variable to judge, and LoadMessageDefaults hands its answer to
 * the catalogue.
 */
#include "shell/Lang.h"

#include "runtime/Runtime.h"

#include <QtGlobal>

namespace shell {

bool IsRussianTextLocale(const QString &locale)
{
    const QString name = locale.trimmed();
    if (name.isEmpty())
        return false;
    // language[_territory][.codeset][@modifier], or a tag such as az-Cyrl-AZ.
    QString base = name;
    QString modifier;
    // The modifier is split off before the codeset: "az_AZ.UTF-8@cyrillic" gives modifier
    // "cyrillic" and base "az_AZ".
    const qsizetype at = base.indexOf(u'@');
    if (at >= 0) {
        modifier = base.mid(at + 1);
        base = base.left(at);
    }
    const qsizetype dot = base.indexOf(u'.');
    if (dot >= 0)
        base = base.left(dot);
    // Hyphens become underscores so that a tag such as "az-Cyrl-AZ" splits into ["az", "Cyrl",
    // "AZ"].
    const QStringList parts = QString(base).replace(u'-', u'_').split(u'_');
    const QString language = parts.value(0).toLower();
    static const QStringList russianTexts = {QStringLiteral("ru"), QStringLiteral("uk"),
                                             QStringLiteral("be"), QStringLiteral("kk"),
                                             QStringLiteral("hy"), QStringLiteral("ky"),
                                             QStringLiteral("tg")};
    if (russianTexts.contains(language))
        return true;
    // Azerbaijani counts only in Cyrillic script, shown either by the modifier or by a "Cyrl"
    // part.
    if (language == u"az") {
        if (modifier.compare(QLatin1String("cyrillic"), Qt::CaseInsensitive) == 0)
            return true;
        for (const QString &p : parts)
            if (p.compare(QLatin1String("Cyrl"), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

bool UsesRussianTexts()
{
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(var);
        // The first set variable decides, even when its answer is false. "C" and "POSIX" are
        // passed over, so the next variable is tried.
        if (!value.isEmpty() && value != u"C" && value != u"POSIX")
            return IsRussianTextLocale(value);
    }
    const QString language = qEnvironmentVariable("LANGUAGE");
    // LANGUAGE is a colon-separated list and only its first entry counts; when it is unset the
    // answer is false.
    return IsRussianTextLocale(language.section(u':', 0, 0));
}

void LoadMessageDefaults(platform::Runtime &runtime)
{
    runtime.Lang.loadDefaults(UsesRussianTexts());
}

} // namespace shell
