// Slow: lists just over 4 GiB of zero bytes held in no memory. Run with `ctest -L slow`.
#include "conversion/listing_writer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace octavel {
namespace {

// `count` zero bytes.
class ZeroSource final : public ByteSource {
public:
    explicit ZeroSource(std::uint64_t count) : remaining_(count) {}
    ReadResult read(std::span<std::uint8_t> buffer) override
    {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), remaining_));
        std::fill_n(buffer.begin(), count, 0);
        remaining_ -= count;
        return {count, {}};
    }

private:
    std::uint64_t remaining_;
};

// Counts what it is given and keeps the last few bytes.
class TailSink final : public ByteSink {
public:
    std::error_code write(std::span<const char> bytes) override
    {
        size += bytes.size();
        tail.append(bytes.data(), bytes.size());
        tail.erase(0, tail.size() > 64 ? tail.size() - 64 : 0);
        return {};
    }
    std::uint64_t size = 0;
    std::string tail;
};

// Counts past 4 GiB must not wrap: every byte is listed and the final line is right.
TEST(ListingWriter, ListsSourcesBeyondFourGibibytes)
{
    const std::uint64_t size = (std::uint64_t{4} << 30) + 17;
    ZeroSource source(size);
    TailSink sink;
    const ListingWriteResult result = writeListing(source, sink, ListingFormat(startupSettings()));
    ASSERT_EQ(result.failure, ListingWriteResult::Failure::None);
    EXPECT_EQ(result.bytesListed, size);
    const std::uint64_t lines = (size + 15) / 16;
    EXPECT_EQ(sink.size, 4 * size + (size - 1) + 2 * lines); // "0x00" each, separators, CR LF
    EXPECT_TRUE(sink.tail.ends_with("0x00,0x00,\r\n0x00\r\n"));
}

} // namespace
} // namespace octavel
