// The routine is platform::amountInWords (runtime/AmountInWords.cpp); this unit only keeps
// the build list of this folder unchanged and may be dropped from it.
#include "AmountInWords.h"
