#pragma once

// The library routines of the files, text, dates and system domains and the class TRegExp,
// registered in one call by the script host (after registerLibraryTypes or the host's own
// registration of the declaration tables' types).

#include "LibraryContext.h"

#include <pascal/engine.h>

#include <QStringList>

namespace script
{

// context must outlive engine. Returns what went wrong (empty when everything registered).
QStringList registerLocalLibrary(pascal::Engine &engine, const LibraryContext &context);

} // namespace script
