// Feeds arbitrary text to the Pascal compiler and runs whatever compiles, with limits on
// steps, recursion and allocation so that every input finishes quickly.
#include <pascal/engine.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    pascal::Engine engine;
    pascal::EngineLimits limits;
    limits.maxSteps = 20000;
    limits.fileAccess = false; // arbitrary scripts must not touch the disk
    limits.maxCallDepth = 200;
    limits.maxStringLength = 1 << 20;
    limits.maxArrayLength = 1 << 18;
    engine.setLimits(limits);
    qsizetype written = 0;
    engine.setOutputHandler([&](const QString &s) { written += s.size(); });
    if (engine.compile(source, QStringLiteral("fuzz.pas")))
        engine.execute();
    return 0;
}
