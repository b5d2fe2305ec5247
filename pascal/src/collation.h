// Text order of the user's locale, as the ANSI comparison routines and string lists use it.
#pragma once

#include <QString>

namespace pascal
{

// < 0, 0 or > 0; caseInsensitive ignores case (and only case).
int collate(const QString &a, const QString &b, bool caseInsensitive);

} // namespace pascal
