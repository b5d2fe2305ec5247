#pragma once

// TWebBrowser: a web page on a form, which scripts navigate, read and fill in.

#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerWebBrowser(ScriptHost &host);

} // namespace script
