#pragma once

#include <QString>

namespace platform
{
class Runtime;
}

namespace actions
{

// Refreshes the lookup lists of `table` (all of them when empty) and the auto-run grids
// of visible forms whose general table is `table`.
void FillDictionaries(platform::Runtime &runtime, const QString &table);

} // namespace actions
