// Slow: lists just over 4 GiB of zero bytes held in no memory. Run with `ctest -L slow`.
#include "conversion/write/listing_writer.h"
#include "support/memory_streams.h"

#include <gtest/gtest.h>

namespace octavel {
namespace {

// Counts past 4 GiB must not wrap: every byte is listed and the final line is right.
TEST(ListingWriter, ListsSourcesBeyondFourGibibytes)
{
    const std::uint64_t size = (std::uint64_t{4} << 30) + 17;
    testing::ZeroSource source(size);
    testing::MemorySink sink(UINT64_MAX, testing::MemorySink::Keep::TailOnly);
    const ListingWriteResult result = writeListing(source, sink, ListingFormat(startupSettings()));
    ASSERT_EQ(result.failure, ListingWriteResult::Failure::None);
    EXPECT_EQ(result.bytesListed, size);
    const std::uint64_t lines = (size + 15) / 16;
    EXPECT_EQ(sink.size_, 4 * size + (size - 1) + 2 * lines); // "0x00" each, separators, CR LF
    EXPECT_TRUE(sink.tail_.ends_with("0x00,0x00,\r\n0x00\r\n"));
}

} // namespace
} // namespace octavel
