#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace octavel::hex {

// The digits as Octavel writes them.
inline constexpr std::string_view kDigits = "0123456789ABCDEF";

inline constexpr std::uint8_t kNotADigit = 0xFF;

namespace detail {

// Tables rather than comparisons: with random digits every branch is a guess the processor loses.
constexpr std::array<std::uint8_t, 256> digitTable(bool lowercaseToo)
{
    std::array<std::uint8_t, 256> values{};
    values.fill(kNotADigit);
    for (std::size_t digit = 0; digit < kDigits.size(); ++digit) {
        values[static_cast<unsigned char>(kDigits[digit])] = static_cast<std::uint8_t>(digit);
        if (lowercaseToo) {
            values[static_cast<unsigned char>(kDigits[digit] | 0x20)] =
                static_cast<std::uint8_t>(digit);
        }
    }
    return values;
}

inline constexpr std::array<std::uint8_t, 256> kUppercase = digitTable(false);
inline constexpr std::array<std::uint8_t, 256> kAnyCase = digitTable(true);

} // namespace detail

// The value of an uppercase hex digit, or kNotADigit.
inline std::uint8_t uppercaseDigitValue(char c)
{
    return detail::kUppercase[static_cast<unsigned char>(c)];
}

// The value of a hex digit in either case, or kNotADigit.
inline std::uint8_t anyCaseDigitValue(char c)
{
    return detail::kAnyCase[static_cast<unsigned char>(c)];
}

} // namespace octavel::hex
