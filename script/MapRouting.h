#pragma once

// The routers of the map control's events: each calls the procedure named by the map's
// dbOn… property with the arguments the map sent along.

#include "EventRouting.h"

namespace script
{

// Handles the event when `router` is one of the map's; false for any other router.
bool RouteMapEvent(ScriptHost &host, const char *router, QObject *sender, QEvent *event);

} // namespace script
