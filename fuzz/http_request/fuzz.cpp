// Request bytes from the network through everything that reads them before a file is
// opened: head gathering (whole and in pieces), the request line, the name check, the
// content type. Besides crashes it checks that cutting the stream into pieces never
// changes which requests are seen.
#include "content_type.h"
#include "request.h"
#include "request_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace pellory;

namespace
{

constexpr std::size_t Cap = 2048; // small, so that the limit is reached often

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Outcome {
    std::vector<std::string> heads;
    bool refused = false;
};

void takeHeads(RequestReader &reader, Outcome &outcome)
{
    std::string_view head;
    for (;;) {
        auto result = reader.next(head);
        if (result == RequestReader::Result::Refused) {
            outcome.refused = true;
            return;
        }
        if (result == RequestReader::Result::NeedMore)
            return;
        check(head.size() <= Cap);
        check(head.ends_with("\n\n") || head.ends_with("\n\r\n"));
        outcome.heads.emplace_back(head);
    }
}

void inspect(std::string_view head)
{
    Settings settings;
    Request request;
    bool answered = parseRequest(head, settings, request);
    wantsClose(head);
    check(toValidUtf8(request.RequestText) == request.RequestText);
    if (!answered)
        return;
    check(request.Method == "GET");
    check(!request.RequestedFile.empty());
    check(request.RequestedFile.find('?') == std::string::npos);
    contentTypeFor(request.RequestedFile);
    if (isSafeRequestedFile(request.RequestedFile)) {
        const std::string &name = request.RequestedFile;
        check(name.front() != '/' && name.find('\\') == std::string::npos);
        check(name != ".." && !name.starts_with("../") && !name.ends_with("/..") &&
              name.find("/../") == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 97;
    std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);

    Outcome whole;
    RequestReader all(Cap);
    all.append(bytes.data(), bytes.size());
    takeHeads(all, whole);

    Outcome pieces;
    RequestReader reader(Cap);
    for (std::size_t at = 0; at < bytes.size() && !pieces.refused; at += step) {
        std::string_view piece = bytes.substr(at, step);
        reader.append(piece.data(), piece.size());
        takeHeads(reader, pieces);
        check(pieces.refused || reader.pending() <= Cap + step);
    }
    check(whole.heads == pieces.heads);
    check(whole.refused == pieces.refused);

    for (const auto &head : whole.heads)
        inspect(head);
    return 0;
}
