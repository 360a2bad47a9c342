#include "listing_formatter.h"

#include <algorithm>
#include <cstring>

namespace octavel {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

char* append(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

} // namespace

ListingFormatter::ListingFormatter(const LineLayout& layout, Shuffles shuffles)
    : bytesPerLine_(layout.bytesPerLine), entrySize_(layout.entrySize),
      entryStride_(entrySize_ <= 8    ? 8
                   : entrySize_ <= 16 ? 16
                                      : entrySize_),
      entries_(256 * entryStride_), firstLineStart_(layout.firstLineStart),
      lineBreak_(layout.lineBreak), lineEnd_(layout.lineEnd),
      shuffler_(shuffles == Shuffles::WhereAvailable ? LineShuffler::create(layout) : nullptr)
{
    static_assert(kSlack >= LineShuffler::kSlack);
    for (std::size_t value = 0; value < 256; ++value) {
        char* entry = entries_.data() + value * entryStride_;
        entry[0] = ',';
        std::memcpy(entry + 1, layout.valuePrefix.data(), layout.valuePrefix.size());
        entry[entrySize_ - 2] = kHexDigits[value >> 4];
        entry[entrySize_ - 1] = kHexDigits[value & 15];
    }
}

std::size_t ListingFormatter::maxFormattedSize(std::size_t byteCount) const
{
    const std::size_t lineStarts = byteCount / bytesPerLine_ + 1;
    const std::size_t lineStartSize = std::max(firstLineStart_.size(), lineBreak_.size());
    return byteCount * entrySize_ + lineStarts * lineStartSize;
}

std::size_t ListingFormatter::maxBytesFor(std::size_t textSize) const
{
    // Each full line of bytes costs its entries and one line start, and one more line start
    // may begin.
    const std::size_t lineStartSize = std::max(firstLineStart_.size(), lineBreak_.size());
    const std::size_t lineCost = bytesPerLine_ * entrySize_ + lineStartSize;
    const std::size_t room = textSize > lineStartSize ? textSize - lineStartSize : 0;
    const std::size_t lines = room / lineCost;
    const std::size_t partial = std::min((room - lines * lineCost) / entrySize_, bytesPerLine_ - 1);
    return std::max<std::size_t>(1, lines * bytesPerLine_ + partial);
}

// A fixed-width copy compiles to one or two stores, which is what makes the common
// settings fast; the bytes it copies past the entry are overwritten by the next one. The
// members are copied to locals because the stores through `out` could alias them, which
// would chain every iteration to the one before.
template <std::size_t CopyWidth>
char* ListingFormatter::formatValues(const std::uint8_t* bytes, std::size_t count, char* out) const
{
    const char* const entries = entries_.data();
    const std::size_t size = entrySize_;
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
    const std::uint8_t* next = bytes.data();
    std::size_t remaining = bytes.size();
    while (remaining > 0) {
        if (column_ == 0 && started_ && shuffler_ && remaining >= bytesPerLine_) {
            const std::size_t lines = remaining / bytesPerLine_;
            out = shuffler_->formatLines(next, lines, out);
            next += lines * bytesPerLine_;
            remaining -= lines * bytesPerLine_;
            continue;
        }
        if (column_ == 0) {
            out = append(out, started_ ? std::string_view(lineBreak_) : firstLineStart_);
            started_ = true;
            // The first value of a line has no comma in front of it.
            const char* entry = entries_.data() + *next * entryStride_;
            out = append(out, std::string_view(entry + 1, entrySize_ - 1));
            ++next;
            --remaining;
            column_ = 1;
        }
        const std::size_t run = std::min(bytesPerLine_ - column_, remaining);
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
        if (column_ == bytesPerLine_) {
            column_ = 0;
        }
    }
    return out;
}

std::string_view ListingFormatter::closingText() const
{
    return started_ ? std::string_view(lineEnd_) : std::string_view();
}

} // namespace octavel
