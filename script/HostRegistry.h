#pragma once

// TRegistry for scripts, on the program's per-user store.

#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerRegistry(ScriptHost &host);

} // namespace script
