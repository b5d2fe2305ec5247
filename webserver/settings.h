#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

namespace pellory
{

// Fixed once the server starts; tests shorten the limits and pin the clock.
struct Settings {
    std::string Title = "Pellory";
    int Port = 80;
    std::size_t BufferSize = 1024;
    std::string BaseDirectory = "www/";
    std::string DefaultPage = "index.html";
    std::size_t HeaderReserve = 1024;

    // A head that grows past this without its empty line is not a request anybody means.
    std::size_t MaxHeadBytes = 64 * 1024;
    // Stalled or silent clients would otherwise hold their sockets for ever.
    int IdleTimeoutMs = 60'000;
    // Up to this size a file goes out with its header in one block; larger files are
    // streamed so that a few big downloads cannot pin large buffers.
    std::size_t WholeFileLimit = 64 * 1024;
    // Beyond this many open connections new ones wait in the listen backlog.
    std::size_t MaxConnections = 1024;
    // Empty means the system clock.
    std::function<std::time_t()> Clock;
};

} // namespace pellory
