#pragma once

#include "settings.h"

#include <string>
#include <string_view>

namespace pellory
{

// The parts of one request head that decide the answer.
struct Request {
    std::string RequestText;   // the head as text, invalid UTF-8 replaced by U+FFFD
    std::string Method;        // text before the first "/", trimmed
    std::string RequestedFile; // name below the base folder, query cut off
};

// Fills `request` from one complete head. Returns false when the method is not exactly
// "GET": such requests get no answer at all.
bool parseRequest(std::string_view head, const Settings &settings, Request &request);

// False for names that could leave the base folder or that no sane file carries: ".."
// segments, a leading "/", a drive letter, backslashes, control characters.
bool isSafeRequestedFile(std::string_view name);

// The bytes with every invalid UTF-8 sequence replaced by U+FFFD (one per maximal
// invalid subpart), so that text taken from the network can be treated as characters.
std::string toValidUtf8(std::string_view bytes);

// Whether the client asked for the connection to end after this answer: "Connection:
// close", or HTTP/1.0 without "Connection: keep-alive".
bool wantsClose(std::string_view head);

} // namespace pellory
