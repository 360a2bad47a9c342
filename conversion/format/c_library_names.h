#pragma once

#include <string_view>

namespace octavel {

// Whether `name` is one of the C library's: a function, object, type or macro of the C
// standard's headers as gcc and glibc have them, their GNU extensions included, one of gcc's
// built-in functions, or std. An array of that name clashes with a header its program includes.
[[nodiscard]] bool isCLibraryName(std::string_view name);

} // namespace octavel
