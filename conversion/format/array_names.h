#pragma once

#include <string>
#include <string_view>

namespace octavel {

// The name of a file's array unless one is given, always one a program can use next to any of
// the C library's headers, NAME_len too: the file's name without its folder, every byte but
// A-Z, a-z, 0-9 and _ made a _, a run of _ one _, a _ at either end dropped, and "data_" in
// front of a leading digit. A name left empty is "data"; a keyword, a name or symbol of the C
// library, main or a macro that gcc predefines, or one whose NAME_len is, gets
// kDerivedNameSuffix at its end until it is none.
std::string defaultArrayName(std::string_view path);

inline constexpr std::string_view kDerivedNameSuffix = "_data";

// The name `xxd -i` gives the array of `path`: the path as written, every byte but A-Z, a-z and
// 0-9 made a _, and __ in front of a leading digit. It may be one no program can use.
std::string xxdArrayName(std::string_view path);

} // namespace octavel
