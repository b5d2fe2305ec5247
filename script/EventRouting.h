#pragma once

// The routers of form and control events: each names the script procedure of the event
// (the sender's dbOn… property), calls it with the event's arguments in their fixed order,
// writes back what the procedure changed (a key, a cancel flag) and runs the program's own
// steps for the event before or after the call.

#include <QObject>

class QEvent;

namespace script
{

class ScriptHost;

// What the router wants done with the native event.
enum class RouteOutcome {
    Deliver, // the control gets the event as usual
    Consume, // the script dropped it (a key set to 0)
};

RouteOutcome RouteEvent(ScriptHost &host, const char *router, QObject *sender, QEvent *event);

// Windows virtual-key codes of the toolkit's keys, and back (0 when there is none).
int VirtualKeyOf(int qtKey);
int QtKeyOfVirtualKey(int virtualKey);

} // namespace script
