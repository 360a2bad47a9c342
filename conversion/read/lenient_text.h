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
    return text.size() >= digitsAt + 2 &&
           hex::anyCaseDigitValue(text[digitsAt]) != hex::kNotADigit &&
           hex::anyCaseDigitValue(text[digitsAt + 1]) != hex::kNotADigit;
}

} // namespace octavel::detail
