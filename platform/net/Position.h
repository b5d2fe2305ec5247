#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace platform::net
{

struct PositionFix {
    double latitude = 0;
    double longitude = 0;
};

// Asks the system's position source (through Qt Positioning) for where the computer is.
// `done` runs once on the calling thread with the fix, or with none when the source failed
// or took longer than timeoutMs; it never runs after `context` is gone. False (and `done`
// never runs) when there is no position source at all.
bool RequestPosition(QObject *context, std::function<void(std::optional<PositionFix>)> done,
                     int timeoutMs = 10000);

// The same, waiting for the answer while the event loop goes on.
std::optional<PositionFix> CurrentPosition(int timeoutMs = 10000);

} // namespace platform::net
