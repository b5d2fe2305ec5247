#pragma once

// TComPort: serial ports through the toolkit's serial port module.

#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerComPort(ScriptHost &host);

} // namespace script
