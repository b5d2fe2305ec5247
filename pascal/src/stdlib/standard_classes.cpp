#include "standard_classes.h"

#include <pascal/engine.h>

namespace pascal
{

void registerStandardClasses(Engine &)
{
}

} // namespace pascal
