// Room names and comments travel as Shift-JIS (code page 932); the web page
// and the JSON are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace bkm::lobby {

// Bytes that are not Shift-JIS become U+FFFD.
std::string Utf8FromCp932(std::string_view text);

}  // namespace bkm::lobby
