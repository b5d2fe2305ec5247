#pragma once

#include <QString>

namespace platform {
class Runtime;
}

namespace shell {

// True when the user's interface language asks for the Russian texts: Russian, Ukrainian,
// Belarusian, Kazakh, Armenian, Azerbaijani in Cyrillic script, Kyrgyz or Tajik. The
// language comes from LC_ALL, LC_MESSAGES or LANG (the first one set), then LANGUAGE.
bool UsesRussianTexts();
// The same decision for one locale name such as "uk_UA.UTF-8" or "az_AZ@cyrillic".
bool IsRussianTextLocale(const QString &locale);

// Fills the catalogue with the English texts, or the Russian ones where the user's
// language asks for them.
void LoadMessageDefaults(platform::Runtime &runtime);

} // namespace shell
