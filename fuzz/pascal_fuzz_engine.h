// The engine set up for fuzzing: every input finishes quickly (limits on steps, recursion and
// allocation), output is counted and dropped, and scripts cannot touch the disk.
#pragma once

#include <pascal/engine.h>

inline void setUpFuzzEngine(pascal::Engine &engine)
{
    pascal::EngineLimits limits;
    limits.maxSteps = 20000;
    limits.fileAccess = false;
    limits.maxCallDepth = 200;
    limits.maxStringLength = 1 << 20;
    limits.maxArrayLength = 1 << 18;
    engine.setLimits(limits);
    engine.setIncludePaths({QStringLiteral("/nonexistent")});
    engine.setOutputHandler([](const QString &) {});
}
