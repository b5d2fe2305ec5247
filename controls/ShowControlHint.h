#pragma once

#include <QString>

class QWidget;

namespace platform
{
class Runtime;
}

namespace controls
{

// Points the balloon hint with `text` at `control`, or at the screen point (x, y) unless both
// are -1. A control on a tab sheet brings its page to the front first, and a control that
// can take the focus gets it.
void ShowControlHint(platform::Runtime &runtime, QWidget *control, const QString &text, int x,
                     int y);

} // namespace controls
