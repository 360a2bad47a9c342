#pragma once

#include "conversion/base/hex_digits.h"
#include "conversion/format/line_layout.h"
#include "conversion/read/lenient_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace octavel::detail {

// A value as most listings write it after another on the same line: the separator, at most
// kMaxBlanks blanks, the value prefix in any case and two hex digits. Lenient reading takes
// runs of them at full speed and leaves anything else to its general rules.
class SeparatedValue {
public:
    static constexpr std::size_t kMaxBlanks = 4;

    SeparatedValue(std::string_view valuePrefix, std::string_view lineSuffix)
        : valuePrefix_(valuePrefix), lineSuffix_(lineSuffix),
          suffixBeginsWithSeparator_(lineSuffix.size() > 1 && lineSuffix.front() == kSeparator)
    {
    }

    [[nodiscard]] static constexpr std::size_t longest(std::size_t valuePrefixSize)
    {
        return 1 + kMaxBlanks + valuePrefixSize + 2;
    }
    [[nodiscard]] std::size_t longest() const { return longest(valuePrefix_.size()); }

    // Its length where it opens `text`, which holds at least longest() bytes, with its value
    // in `value`; 0 where it does not.
    std::size_t matchAt(std::string_view text, char& value) const
    {
        // A suffix that begins with the separator is the general rules' to tell from one.
        if (text[0] != kSeparator ||
            (suffixBeginsWithSeparator_ && text.starts_with(lineSuffix_))) {
            return 0;
        }
        std::size_t next = 1;
        while (next < 1 + kMaxBlanks && isBlank(text[next])) {
            ++next;
        }
        for (const char c : valuePrefix_) {
            if (lowercase(text[next]) != lowercase(c)) {
                return 0;
            }
            ++next;
        }
        const std::uint8_t high = hex::anyCaseDigitValue(text[next]);
        const std::uint8_t low = hex::anyCaseDigitValue(text[next + 1]);
        // One test for both, since kNotADigit has bits that no digit has.
        if (((high | low) & 0xF0) != 0) {
            return 0;
        }
        value = static_cast<char>(high << 4 | low);
        return next + 2;
    }

private:
    std::string_view valuePrefix_;
    std::string_view lineSuffix_;
    bool suffixBeginsWithSeparator_;
};

} // namespace octavel::detail
