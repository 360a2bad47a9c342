#include "conversion/write/listing_formatter.h"

#include "conversion/write/append_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace octavel {

namespace {

// The widths an entry is copied with: a fixed one where the entry fits, else its own size.
constexpr std::size_t kNarrowCopy = 8;
constexpr std::size_t kWideCopy = 16;
constexpr std::size_t kCopyEntrySize = 0;
constexpr std::size_t kByteValues = 256;

} // namespace

ListingFormatter::ListingFormatter(const LineLayout& layout, Shuffles shuffles)
    : layout_(layout), bound_{layout.bytesPerLine(), layout.entrySize(), layout.longestLineStart()},
      entryStride_(layout.entrySize() <= kNarrowCopy ? kNarrowCopy
                   : layout.entrySize() <= kWideCopy ? kWideCopy
                                                     : layout.entrySize()),
      entries_(kByteValues * entryStride_), shuffler_(LineShuffler::create(layout, shuffles))
{
    // A fixed-width copy writes past its entry, by less than its width.
    static_assert(kSlack >= kWideCopy - 1 && kSlack >= LineShuffler::kSlack);
    for (std::size_t value = 0; value < kByteValues; ++value) {
        const std::string entry = layout.entry(static_cast<std::uint8_t>(value));
        std::memcpy(entries_.data() + value * entryStride_, entry.data(), entry.size());
    }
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
    const std::size_t stride = CopyWidth == kCopyEntrySize ? entryStride_ : CopyWidth;
    for (std::size_t i = 0; i < count; ++i) {
        const char* entry = entries + bytes[i] * stride;
        if constexpr (CopyWidth == kCopyEntrySize) {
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
    // Lines short of a whole unit go the plain way.
    const std::size_t unitBytes = shuffler_ ? perLine * shuffler_->linesPerUnit() : SIZE_MAX;
    while (remaining > 0) {
        if (column_ == 0 && started_ && remaining >= unitBytes) {
            const std::size_t lines = remaining / unitBytes * shuffler_->linesPerUnit();
            out = shuffler_->formatLines(next, lines, out);
            next += lines * perLine;
            remaining -= lines * perLine;
            continue;
        }
        if (column_ == 0) {
            out = appendText(out, started_ ? layout_.lineBreak() : layout_.firstLineStart());
            started_ = true;
            // The first value of a line goes without its separator.
            const char* entry = entries_.data() + *next * entryStride_;
            out = appendText(out, std::string_view(entry + 1, layout_.entrySize() - 1));
            ++next;
            --remaining;
            column_ = 1;
        }
        const std::size_t run = std::min(perLine - column_, remaining);
        switch (entryStride_) {
        case kNarrowCopy:
            out = formatValues<kNarrowCopy>(next, run, out);
            break;
        case kWideCopy:
            out = formatValues<kWideCopy>(next, run, out);
            break;
        default:
            out = formatValues<kCopyEntrySize>(next, run, out);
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
