// Feeds arbitrary text to the Pascal compiler and runs whatever compiles, with limits on
// steps, recursion and allocation so that every input finishes quickly.
#include "../pascal_fuzz_engine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    pascal::Engine engine;
    setUpFuzzEngine(engine);
    if (engine.compile(source, QStringLiteral("fuzz.pas")))
        engine.execute();
    return 0;
}
