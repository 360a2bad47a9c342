/*
 * Formats bytes as octal escapes inside quoted lines, looking each escape up in a table built at
 * compile time. The column and the started flag carry over between format() calls, so blocks join
 * without a seam, and closingText() ends the text after the last block.
 */
#include "conversion/write/string_literal_formatter.h"

#include "conversion/format/string_literal_form.h"
#include "conversion/write/append_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace octavel {

using string_literal_form::kBytesPerLine;
using string_literal_form::kEscapeSize;
using string_literal_form::literalEnd;

namespace {

using Escape = std::array<char, kEscapeSize>;

// Each digit takes three bits, the top one two: 200 gives 3, 1 and 0, so its entry is \310.
constexpr std::array<Escape, 256> kEscapes = [] {
    std::array<Escape, 256> escapes{};
    for (std::size_t value = 0; value < escapes.size(); ++value) {
        escapes[value] = {'\\', static_cast<char>('0' + (value >> 6)),
                          static_cast<char>('0' + ((value >> 3) & 7)),
                          static_cast<char>('0' + (value & 7))};
    }
    return escapes;
}();

char* escape(const std::uint8_t* bytes, std::size_t count, char* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(out, kEscapes[bytes[i]].data(), kEscapeSize);
        out += kEscapeSize;
    }
    return out;
}

} // namespace

// bound_ reads lineBreak_.size(), so lineBreak_ must stay declared before it. The break counts as
// the line start because it is never shorter than the lone opening quote.
StringLiteralFormatter::StringLiteralFormatter(std::string_view lineEnd)
    : lineBreak_(literalEnd(lineEnd) + "\""), closing_(literalEnd(lineEnd)),
      emptyLiteral_(std::string(1, '"').append(literalEnd(lineEnd))), bound_{kBytesPerLine,
                                                                             kEscapeSize,
                                                                             lineBreak_.size()}
{
}

char* StringLiteralFormatter::format(std::span<const std::uint8_t> bytes, char* out)
{
    const std::uint8_t* next = bytes.data();
    std::size_t remaining = bytes.size();
    while (remaining > 0) {
        if (column_ == 0) {
            out = started_ ? appendText(out, lineBreak_) : appendText(out, "\"");
            started_ = true;
        }
        // If a line held 16 bytes and column_ were 10, a block of 20 would give 6 bytes here, then
        // a break and 14 more.
        const std::size_t run = std::min(kBytesPerLine - column_, remaining);
        out = escape(next, run, out);
        next += run;
        remaining -= run;
        // A full line wraps to 0 but stays open: its closing quote comes with the next byte's line
        // break or from closingText().
        column_ = (column_ + run) % kBytesPerLine;
    }
    return out;
}

std::string_view StringLiteralFormatter::closingText() const
{
    return started_ ? closing_ : emptyLiteral_;
}

} // namespace octavel
