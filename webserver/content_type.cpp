/*
 * Maps a file name to a Content-Type by its extension. fileExtension scans the name from the end
 * and stops at the first dot, slash, backslash or space, and contentTypeFor lowercases an
 * extension of at most four characters and looks it up in a fixed table, with
 * application/octet-stream for anything else.
 */
#include "content_type.h"

#include <array>
#include <string>
#include <utility>

namespace pellory
{

std::string_view fileExtension(std::string_view name)
{
    // Examples: "a/b.tar.gz" gives "gz"; "dir.d/file" meets the slash before any dot and gives
    // nothing; "file.t xt" meets the space first and gives nothing.
    for (std::size_t i = name.size(); i-- > 0;) {
        char c = name[i];
        if (c == '/' || c == '\\' || c == ' ')
            return {};
        if (c == '.') {
            if (i == 0 || name[i - 1] == '/' || name[i - 1] == '\\')
                return {};
            return name.substr(i + 1);
        }
    }
    return {};
}

std::string_view contentTypeFor(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> Types{{
        {"html", "text/html"},
        {"", "text/html"},
        {"test", "text/html"},
        {"css", "text/css"},
        {"js", "application/javascript"},
        {"gif", "image/gif"},
        {"jpg", "image/jpeg"},
        {"png", "image/png"},
        {"txt", "text/plain"},
        {"zip", "application/zip"},
        {"pdf", "application/pdf"},
    }};
    std::string_view extension = fileExtension(name);
    // Longer extensions skip the table, so "page.htmlx" falls through to octet-stream, while
    // "Index.HTML" is lowered to "html" and gives text/html.
    if (extension.size() <= 4) {
        std::string lower(extension);
        for (char &c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        for (const auto &[known, type] : Types)
            if (lower == known)
                return type;
    }
    return "application/octet-stream";
}

} // namespace pellory
