#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellory
{

// Gathers the bytes of one connection into request heads, each up to and including its
// empty line, however the bytes were cut into pieces on the way. A body announced with
// Content-Length is skipped without being kept, so that it is never taken for a request.
class RequestReader
{
public:
    enum class Result {
        NeedMore, // no complete head yet
        Head,     // `head` holds the next one
        Refused,  // the stream cannot be a sound request: end the connection
    };

    explicit RequestReader(std::size_t maxHeadBytes) : maxHeadBytes_(maxHeadBytes) {}

    void append(const char *data, std::size_t size);

    // `head` stays valid until the next call of append() or next().
    Result next(std::string_view &head);

    // Bytes received but not yet taken as a head or skipped as a body.
    std::size_t pending() const { return buffer_.size() - start_; }

private:
    bool takeBodyLength(std::string_view head);

    std::string buffer_;
    std::size_t start_ = 0;   // first byte not yet handed out
    std::size_t scanned_ = 0; // where the search for the empty line goes on
    std::uint64_t bodyLeft_ = 0;
    std::size_t maxHeadBytes_;
};

} // namespace pellory
