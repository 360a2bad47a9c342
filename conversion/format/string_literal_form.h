#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The shape of the bytes as C string literals, one literal to a line, every byte a three-digit
// octal escape: what the writer writes and the reader expects.
namespace octavel::string_literal_form {

// Beyond 64, gcc compiled 8 MiB no faster, and the lines only grew harder to read.
inline constexpr std::size_t kBytesPerLine = 64;
// A backslash and three octal digits.
inline constexpr std::size_t kEscapeSize = 4;

// What ends every literal's line: its closing quote and the line end.
inline std::string literalEnd(std::string_view lineEnd)
{
    return std::string("\"").append(lineEnd);
}

} // namespace octavel::string_literal_form
