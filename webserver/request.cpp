/*
 * Turns the bytes of one request head into a Request, checks a requested name before it is used
 * below the base folder, and reads the Connection field to decide whether the connection ends
 * after the answer. parseRequest first makes the head valid UTF-8 with toValidUtf8, because it
 * then counts characters with advanceCharacters, and that count relies on well-formed lead and
 * continuation bytes. Pure ASCII heads are copied as they are.
 */
#include "request.h"

#include "head_fields.h"

namespace pellory
{

namespace
{

bool isAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Byte offset of the character `count` characters into valid UTF-8 text.
std::size_t advanceCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    // Each step passes one lead byte and then every continuation byte (10xxxxxx) after it. For
    // "é/" and a count of 1, the result is 2, the offset of "/". Asking for more characters than
    // the text holds gives its size.
    while (count > 0 && i < text.size()) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return i;
}

} // namespace

std::string toValidUtf8(std::string_view in)
{
    static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Only the second byte's range is narrowed. E0 and F0 need A0 and 90 or more, which rules
        // out overlong forms. ED needs 9F or less, which rules out surrogates. F4 needs 8F or
        // less, which keeps code points at or below U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b == 0xE0)
            length = 3, low = 0xA0;
        else if (b == 0xED)
            length = 3, high = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF)
            length = 3;
        else if (b == 0xF0)
            length = 4, low = 0x90;
        else if (b == 0xF4)
            length = 4, high = 0x8F;
        else if (b >= 0xF1 && b <= 0xF3)
            length = 4;
        // Bytes that can never start a sequence cost one replacement each: C0, C1, F5 to FF, and
        // stray continuation bytes.
        if (length == 0) {
            out += Replacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < in.size() && j - i < length) {
            auto c = static_cast<unsigned char>(in[j]);
            unsigned char lo = j == i + 1 ? low : 0x80;
            unsigned char hi = j == i + 1 ? high : 0xBF;
            if (c < lo || c > hi)
                break;
            ++j;
        }
        if (j - i == length)
            out.append(in.substr(i, length));
        else
            out += Replacement;
        // A sequence cut short is replaced once, and the byte that broke it is not consumed but
        // read again as a possible start. For "\xE2\x82A" the output is one U+FFFD, then "A".
        i = j;
    }
    return out;
}

bool parseRequest(std::string_view head, const Settings &settings, Request &request)
{
    request.RequestText = isAscii(head) ? std::string(head) : toValidUtf8(head);
    request.RequestedFile.clear();
    std::string_view text = request.RequestText;

    // With no "/" there is no method to report, so Method is left empty.
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        request.Method.clear();
        return false;
    }
    request.Method = trimBlanks(text.substr(0, slash));
    if (request.Method != "GET")
        return false;

    // The name starts right behind the method, its blank and the leading slash, counted
    // in characters from the very start of the text.
    std::string_view beforeVersion = text.substr(0, text.find("HTTP"));
    // Method is "GET" here, so 3 + 2 characters skips "GET /". In "GET /a.html HTTP/1.1" the name
    // then starts at "a".
    std::size_t start = advanceCharacters(beforeVersion, request.Method.size() + 2);
    std::string_view name = trimBlanks(beforeVersion.substr(start));
    name = name.substr(0, name.find('?'));
    // A bare "/" or a name that was only a query falls back to the default page.
    request.RequestedFile = name.empty() ? std::string_view(settings.DefaultPage) : name;
    return true;
}

bool isSafeRequestedFile(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    // Refuses a drive prefix such as "C:".
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\')
            return false;
    std::size_t segmentStart = 0;
    // The "<=" also visits the empty segment after a trailing "/". For "a/../b" the segments are
    // "a", ".." and "b", and the ".." refuses the name.
    while (segmentStart <= name.size()) {
        std::size_t end = name.find('/', segmentStart);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(segmentStart, end - segmentStart) == "..")
            return false;
        segmentStart = end + 1;
    }
    return true;
}

bool wantsClose(std::string_view head)
{
    // Tokens from every Connection field and every comma-separated item are gathered. "close"
    // anywhere wins over "keep-alive".
    bool close = false, keepAlive = false;
    std::string_view requestLine =
        forEachHeaderField(head, [&](std::string_view name, std::string_view value) {
            if (!equalsIgnoringCase(name, "connection"))
                return;
            while (!value.empty()) {
                std::size_t comma = value.find(',');
                std::string_view token = trimBlanks(value.substr(0, comma));
                close = close || equalsIgnoringCase(token, "close");
                keepAlive = keepAlive || equalsIgnoringCase(token, "keep-alive");
                value =
                    comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
            }
        });
    if (close)
        return true;
    // Without "close", the connection ends only when requestLine ends in "HTTP/1.0" and no
    // "keep-alive" token was seen. Otherwise it stays open.
    return requestLine.ends_with("HTTP/1.0") && !keepAlive;
}

} // namespace pellory
