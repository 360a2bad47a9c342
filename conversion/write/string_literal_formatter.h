#pragma once

#include "conversion/write/text_size_bound.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace octavel {

// Turns bytes into C string literals, one to a line, block by block: every byte as a three-digit
// octal escape, which no following character can extend, which never forms a trigraph, and
// which leaves no quote, backslash or line end raw in the text. A block may end anywhere, even
// in the middle of a line.
class StringLiteralFormatter {
public:
    // Room past the end of the formatted text that format() may scribble on.
    static constexpr std::size_t kSlack = 0;
    explicit StringLiteralFormatter(std::string_view lineEnd);

    // How much text format() can produce.
    [[nodiscard]] const TextSizeBound& sizeBound() const { return bound_; }

    // Writes the text for `bytes` at `out`, which must have sizeBound().maxTextSize(bytes.size())
    // bytes of room, and returns the end of what it wrote.
    char* format(std::span<const std::uint8_t> bytes, char* out);

    // The text that ends the literals: the last one's closing quote and line end, or an empty
    // literal for an empty source.
    [[nodiscard]] std::string_view closingText() const;

private:
    std::string lineBreak_; // a literal's closing quote, the line end, the next one's opening
    std::string closing_;
    std::string emptyLiteral_;
    TextSizeBound bound_;
    std::size_t column_ = 0;
    bool started_ = false;
};

} // namespace octavel
