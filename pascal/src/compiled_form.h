// The compiled form of a program: what saveCompiled writes and loadCompiled reads.
#pragma once

#include "lexer.h"

namespace pascal
{

// What a compile keeps so that the program can be written out afterwards.
struct CompiledForm {
};

} // namespace pascal
