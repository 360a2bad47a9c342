#include "conversion/write/listing_formatter.h"

#include <algorithm>
#include <cstring>

namespace octavel {

namespace {

char* append(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

} // namespace

ListingFormatter::ListingFormatter(const LineLayout& layout, Shuffles shuffles)
    : layout_(layout), entryStride_(layout.entrySize() <= 8    ? 8
                                    : layout.entrySize() <= 16 ? 16
                                                               : layout.entrySize()),
      entries_(256 * entryStride_), shuffler_(LineShuffler::create(layout, shuffles))
{
    static_assert(kSlack >= LineShuffler::kSlack);
    for (std::size_t value = 0; value < 256; ++value) {
        const std::string entry = layout.entry(static_cast<std::uint8_t>(value));
        std::memcpy(entries_.data() + value * entryStride_, entry.data(), entry.size());
    }
}

std::size_t ListingFormatter::maxFormattedSize(std::size_t byteCount) const
{
    const std::size_t lineStarts = byteCount / layout_.bytesPerLine() + 1;
    return byteCount * layout_.entrySize() + lineStarts * layout_.longestLineStart();
}

std::size_t ListingFormatter::maxBytesFor(std::size_t textSize) const
{
    // Each full line of bytes costs its entries and one line start, and one more line start
    // may begin.
    const std::size_t perLine = layout_.bytesPerLine();
    const std::size_t lineStartSize = layout_.longestLineStart();
    const std::size_t lineCost = perLine * layout_.entrySize() + lineStartSize;
    const std::size_t room = textSize > lineStartSize ? textSize - lineStartSize : 0;
    const std::size_t lines = room / lineCost;
    const std::size_t partial =
        std::min((room - lines * lineCost) / layout_.entrySize(), perLine - 1);
    return std::max<std::size_t>(1, lines * perLine + partial);
}

// A fixed-width copy compiles to one or two stores, which is what makes the common
// settings fast; the bytes it copies past the entry are overwritten by the next one. The
// members are copied to locals because the stores through `out` could alias them, which
// would chain every iteration to the one before.
template <std::size_t CopyWidth>
char* ListingFormatter::formatValues(const std::uint8_t* bytes, std::size_t count, char* out) const
{
    const char* const entries = entries_.data();
    const std::size_t size = layout_.entrySize();
    const std::size_t stride = CopyWidth == 0 ? entryStride_ : CopyWidth;
    for (std::size_t i = 0; i < count; ++i) {
        const char* entry = entries + bytes[i] * stride;
        if constexpr (CopyWidth == 0) {
            std::memcpy(out, entry, size);
        } else {
            std::memcpy(out, entry, CopyWidth);
        }
        out += size;
    }
    return out;
}

char* ListingFormatter::format(std::span<const std::uint8_t> bytes, char* out)
{
    const std::size_t perLine = layout_.bytesPerLine();
    const std::uint8_t* next = bytes.data();
    std::size_t remaining = bytes.size();
    while (remaining > 0) {
        if (column_ == 0 && started_ && shuffler_ && remaining >= perLine) {
            const std::size_t lines = remaining / perLine;
            out = shuffler_->formatLines(next, lines, out);
            next += lines * perLine;
            remaining -= lines * perLine;
            continue;
        }
        if (column_ == 0) {
            out = append(out, started_ ? layout_.lineBreak() : layout_.firstLineStart());
            started_ = true;
            // The first value of a line has no comma in front of it.
            const char* entry = entries_.data() + *next * entryStride_;
            out = append(out, std::string_view(entry + 1, layout_.entrySize() - 1));
            ++next;
            --remaining;
            column_ = 1;
        }
        const std::size_t run = std::min(perLine - column_, remaining);
        switch (entryStride_) {
        case 8:
            out = formatValues<8>(next, run, out);
            break;
        case 16:
            out = formatValues<16>(next, run, out);
            break;
        default:
            out = formatValues<0>(next, run, out);
            break;
        }
        next += run;
        remaining -= run;
        column_ += run;
        if (column_ == perLine) {
            column_ = 0;
        }
    }
    return out;
}

std::string_view ListingFormatter::closingText() const
{
    return started_ ? std::string_view(layout_.lineEnd()) : std::string_view();
}

} // namespace octavel
