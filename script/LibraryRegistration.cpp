/*
 * Registers the file, text, date and system function tables and then the TRegExp class, appending
 * each step's problems to one list, so a failing step does not stop the later ones.
 */
#include "LibraryRegistration.h"

#include "LibDates.h"
#include "LibFiles.h"
#include "LibSystem.h"
#include "LibText.h"
#include "RegExp.h"

namespace script
{

QStringList registerLocalLibrary(pascal::Engine &engine, const LibraryContext &context)
{
    QStringList errors;
    errors << registerFunctions(engine, fileFunctions(context));
    errors << registerFunctions(engine, textFunctions(context));
    errors << registerFunctions(engine, dateFunctions());
    errors << registerFunctions(engine, systemFunctions(context));
    errors << registerRegExpClass(engine);
    return errors;
}

} // namespace script
