/*
 * Narrows another source to a range by counting down first the bytes still to skip and then the
 * bytes still to deliver.
 */
#include "conversion/base/source_range.h"

#include <algorithm>

namespace octavel {

RangeSource::RangeSource(ByteSource& source, SourceRange range)
    : source_(source),
      toSkip_(range.offset == 0 || source.seekForward(range.offset) ? 0 : range.offset),
      remaining_(range.length)
{
}

ReadResult RangeSource::read(std::span<std::uint8_t> buffer)
{
    while (toSkip_ > 0) {
        // The caller's buffer serves as scratch space here; the range's own bytes overwrite it
        // afterwards.
        const ReadResult skipped = source_.read(buffer.first(
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), toSkip_))));
        if (skipped.error || skipped.bytes == 0) {
            return skipped;
        }
        toSkip_ -= skipped.bytes;
    }
    if (remaining_ == 0) {
        return {};
    }
    const ReadResult read = source_.read(
        buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), remaining_))));
    remaining_ -= read.bytes;
    return read;
}

std::uint64_t RangeSource::expectedSize() const
{
    const std::uint64_t whole = source_.expectedSize();
    // With 100 bytes to skip, a length of 50 and 120 expected, this gives 20. An unknown size
    // stays 0.
    return std::min(whole > toSkip_ ? whole - toSkip_ : 0, remaining_);
}

} // namespace octavel
