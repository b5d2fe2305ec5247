#include "request_reader.h"

#include "head_fields.h"

#include <algorithm>

namespace pellory
{

void RequestReader::append(const char *data, std::size_t size)
{
    // Drop what was handed out before growing, so that a long keep-alive connection
    // does not accumulate its whole history.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        scanned_ = start_ = 0;
    } else if (start_ >= 4096 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        scanned_ -= std::min(scanned_, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

RequestReader::Result RequestReader::next(std::string_view &head)
{
    if (bodyLeft_ > 0) {
        std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(bodyLeft_, pending()));
        start_ += skip;
        bodyLeft_ -= skip;
        if (bodyLeft_ > 0)
            return Result::NeedMore;
    }
    scanned_ = std::max(scanned_, start_);

    // An empty line ends the head; bare LF line ends are accepted as well as CR LF.
    std::size_t end = std::string::npos;
    for (std::size_t p = buffer_.find('\n', scanned_); p != std::string::npos;
         p = buffer_.find('\n', p + 1)) {
        if (p + 1 < buffer_.size() && buffer_[p + 1] == '\n') {
            end = p + 2;
            break;
        }
        if (p + 2 < buffer_.size() && buffer_[p + 1] == '\r' && buffer_[p + 2] == '\n') {
            end = p + 3;
            break;
        }
        if (p + 2 >= buffer_.size())
            break;
    }
    if (end == std::string::npos) {
        // Look again at the last two bytes next time: the empty line may be cut there.
        scanned_ = std::max(start_, buffer_.size() >= 2 ? buffer_.size() - 2 : 0);
        return pending() > maxHeadBytes_ ? Result::Refused : Result::NeedMore;
    }
    if (end - start_ > maxHeadBytes_)
        return Result::Refused;

    head = std::string_view(buffer_).substr(start_, end - start_);
    start_ = scanned_ = end;
    return takeBodyLength(head) ? Result::Head : Result::Refused;
}

bool RequestReader::takeBodyLength(std::string_view head)
{
    bool sound = true, seen = false;
    std::uint64_t length = 0;
    forEachHeaderField(head, [&](std::string_view name, std::string_view value) {
        // A chunked body cannot be skipped without decoding it, and nothing here takes
        // a body; refusing keeps the next request's start unambiguous.
        if (equalsIgnoringCase(name, "transfer-encoding")) {
            sound = false;
            return;
        }
        if (!equalsIgnoringCase(name, "content-length"))
            return;
        std::uint64_t value64 = 0;
        if (value.empty() || value.size() > 18)
            sound = false;
        for (char c : value) {
            if (c < '0' || c > '9') {
                sound = false;
                break;
            }
            value64 = value64 * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (seen && value64 != length)
            sound = false;
        seen = true;
        length = value64;
    });
    bodyLeft_ = sound ? length : 0;
    return sound;
}

} // namespace pellory
