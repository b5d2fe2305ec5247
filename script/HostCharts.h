#pragma once

// The chart pack: TChart, its series kinds, axes, value lists, pointers, pens and fonts, on
// Qt Charts.

#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerCharts(ScriptHost &host);

} // namespace script
