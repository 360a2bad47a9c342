#pragma once

#include "conversion/base/hex_digits.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

// How lenient reading tells a listing's characters apart, in the values and in the
// declaration text around them alike.
namespace octavel::detail {

inline char lowercase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool isHexDigit(char c)
{
    return hex::anyCaseDigitValue(c) != hex::kNotADigit;
}

inline bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isIdentifierStart(char c)
{
    return c == '_' || (lowercase(c) >= 'a' && lowercase(c) <= 'z');
}

inline bool isIdentifierCharacter(char c)
{
    return isIdentifierStart(c) || isDecimalDigit(c);
}

inline bool beginsWithAnyCase(std::string_view text, std::string_view pattern)
{
    return text.size() >= pattern.size() &&
           std::equal(pattern.begin(), pattern.end(), text.begin(),
                      [](char a, char b) { return lowercase(a) == lowercase(b); });
}

// Whether a value opens `text`: two hex digits, with or without the value prefix before them.
inline bool opensValue(std::string_view text, std::string_view valuePrefix)
{
    const std::size_t digitsAt = beginsWithAnyCase(text, valuePrefix) ? valuePrefix.size() : 0;
    return text.size() >= digitsAt + 2 && isHexDigit(text[digitsAt]) &&
           isHexDigit(text[digitsAt + 1]);
}

// How many characters from `at` on `isCounted` takes, up to `most`.
template <typename IsCounted>
std::size_t countWhile(std::string_view text, std::size_t at, std::size_t most, IsCounted isCounted)
{
    std::size_t count = 0;
    while (at + count < text.size() && count < most && isCounted(text[at + count])) {
        ++count;
    }
    return count;
}

// A comment that opens `text`: the length of its opening, 0 where none does.
inline std::size_t commentOpening(std::string_view text)
{
    return text.starts_with("//") || text.starts_with("/*") ? 2 : 0;
}

} // namespace octavel::detail
