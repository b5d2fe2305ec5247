#pragma once

// The chart pack: TChart, its series kinds, axes, value lists, pointers, pens and fonts, on
// Qt Charts.

#include <QStringList>

namespace pascal
{
class Engine;
}

namespace script
{

class ScriptHost;

QStringList registerCharts(ScriptHost &host);
// TChartSeries and the series kinds (part of registerCharts).
QStringList registerChartSeries(pascal::Engine &engine);

} // namespace script
