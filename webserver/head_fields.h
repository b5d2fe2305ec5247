#pragma once

#include <cstddef>
#include <string_view>

namespace pellory
{

// Space and every control character, the way the usual string trim sees blanks.
inline bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

inline std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Splits a head into its request line (blank lines in front skipped) and calls
// `field(name, value)` for every following "name: value" line, value trimmed.
template <typename Field> std::string_view forEachHeaderField(std::string_view head, Field field)
{
    std::size_t lineEnd = head.find('\n');
    std::string_view requestLine = trimBlanks(head.substr(0, lineEnd));
    while (requestLine.empty() && lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 1);
        lineEnd = head.find('\n');
        requestLine = trimBlanks(head.substr(0, lineEnd));
    }
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 1);
        lineEnd = head.find('\n');
        std::string_view line = head.substr(0, lineEnd);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            field(line.substr(0, colon), trimBlanks(line.substr(colon + 1)));
    }
    return requestLine;
}

} // namespace pellory
