#pragma once

#include "conversion/format/line_layout.h"
#include "conversion/simd/line_shuffler.h"
#include "conversion/simd/shuffles.h"
#include "conversion/write/text_size_bound.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace octavel {

// Turns bytes into listing text, block by block, without needing to know which block is the
// last: the separator in front of a value is written when that value arrives, so the final
// value never gets one. A block may end anywhere, even in the middle of a line.
class ListingFormatter {
public:
    // Room past the end of the formatted text that format() may scribble on.
    static constexpr std::size_t kSlack = 16;

    explicit ListingFormatter(const LineLayout& layout,
                              Shuffles shuffles = Shuffles::WhereAvailable);

    // How much text format() can produce, slack not included.
    [[nodiscard]] const TextSizeBound& sizeBound() const { return bound_; }

    // Writes the text for `bytes` at `out`, which must have sizeBound().maxTextSize(bytes.size())
    // + kSlack bytes of room, and returns the end of what it wrote.
    char* format(std::span<const std::uint8_t> bytes, char* out);

    // The text that ends the listing: the final line end, or nothing for an empty source.
    [[nodiscard]] std::string_view closingText() const;

private:
    template <std::size_t CopyWidth>
    char* formatValues(const std::uint8_t* bytes, std::size_t count, char* out) const;

    LineLayout layout_;
    TextSizeBound bound_;
    std::size_t entryStride_;
    std::vector<char> entries_;              // every byte value's entry, entryStride_ apart
    std::unique_ptr<LineShuffler> shuffler_; // whole lines, where they may be shuffled
    std::size_t column_ = 0;
    bool started_ = false;
};

} // namespace octavel
