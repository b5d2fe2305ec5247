#pragma once

#include <string_view>

namespace pellory
{

// The text after the last "." of the name's final segment; empty when there is none or
// when the dot opens the segment (".profile").
std::string_view fileExtension(std::string_view name);

std::string_view contentTypeFor(std::string_view name);

} // namespace pellory
