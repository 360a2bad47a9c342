// Slow: lists about 4 GiB of zero bytes held in no memory. Run with `ctest -L slow`.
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

// A pipe holds no count in advance: it is refused once more bytes came than NAME_len counts,
// and up to that count listed.
TEST(ListingWriter, RefusesAPipeOnceItPassesTheCountsLargestValue)
{
    constexpr std::uint64_t kMax = 0xFFFFFFFF;
    for (const std::uint64_t size : {kMax + 1, kMax}) {
        testing::ZeroSource source(size, false);
        testing::MemorySink sink(UINT64_MAX, testing::MemorySink::Keep::TailOnly);
        ListingFormat format;
        format.declaration = CArrayDeclaration{.name = "big"};
        format.declaration->lengthType = CArrayDeclaration::LengthType::UnsignedInt;
        const ListingWriteResult result = writeListing(source, sink, format);
        if (size > kMax) {
            EXPECT_EQ(result.failure, ListingWriteResult::Failure::Fault);
            EXPECT_LE(result.bytesListed, kMax);
            EXPECT_EQ(sink.tail_.find("#endif"), std::string::npos);
        } else {
            EXPECT_EQ(result.failure, ListingWriteResult::Failure::None);
            EXPECT_EQ(result.bytesListed, kMax);
            EXPECT_TRUE(sink.tail_.ends_with("\r\n#else\r\nextern const unsigned char "
                                             "big[4294967295];\r\n#endif\r\n"))
                << sink.tail_;
        }
    }
}

} // namespace
} // namespace octavel
