#pragma once

// Application's help members and settings, and TMainMenu.

#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerApplicationMembers(ScriptHost &host);

} // namespace script
