#pragma once

// The canvas of a control that has no picture of its own (a panel, the grid).

#include "LibraryHandlers.h"

namespace script
{

// The Canvas property: what a script draws lies over the control, in the control's
// coordinates, until the control goes; Pixels reads what the control shows.
MemberHandler ControlCanvasMember();

} // namespace script
