#pragma once

#include <string>
#include <string_view>

namespace octavel::cli {

// `text` made safe for a terminal, as coreutils quote file names in their messages: control
// characters (C0, DEL, and C1, which terminals also act on) become C escapes such as \n, \t
// or \033, and so do bytes that are not UTF-8; a backslash doubles, so that every escape
// reads one way. Everything else, umlauts included, stays as it is.
std::string escapeControlCharacters(std::string_view text);

} // namespace octavel::cli
