#pragma once

// Scripts and report templates spell amounts with one routine; it lives beside the program's
// other number texts so that the report engine below this layer reaches it too.

#include "runtime/AmountInWords.h"

namespace script
{

using platform::amountInWords;
using platform::AmountInWordsError;
using platform::WordsLanguage;

} // namespace script
