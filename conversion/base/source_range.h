#pragma once

#include "conversion/base/byte_stream.h"

#include <cstdint>
#include <limits>

namespace octavel {

// The part of a source to list: `length` bytes from `offset`, or fewer where the source ends
// first. The default is the whole source.
struct SourceRange {
    std::uint64_t offset = 0;
    std::uint64_t length = std::numeric_limits<std::uint64_t>::max();
};

// Reads only a range of another source. What stands before the range is skipped where the
// source can seek, and read and dropped where it cannot, as on a pipe.
class RangeSource final : public ByteSource {
public:
    RangeSource(ByteSource& source, SourceRange range);
    ReadResult read(std::span<std::uint8_t> buffer) override;
    [[nodiscard]] std::uint64_t expectedSize() const override;

private:
    ByteSource& source_;
    std::uint64_t toSkip_;
    std::uint64_t remaining_;
};

} // namespace octavel
