#pragma once

// TTreeView, TTreeNodes and TTreeNode with the OnExpanding event.

#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerTreeView(ScriptHost &host);

} // namespace script
