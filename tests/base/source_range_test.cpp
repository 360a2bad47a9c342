/*
 * Checks that a range over a file positions the descriptor when it is built, announces the right
 * size and yields just the bytes in the range, and that reading a file reports a requested cancel.
 * Each test writes a ten-byte file and opens it afresh.
 */
#include "conversion/base/source_range.h"
#include "conversion/os/file_descriptor.h"
#include "support/temporary_directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace octavel {
namespace {

std::string readAll(ByteSource& source)
{
    std::string text;
    std::uint8_t buffer[4];
    // Four bytes at a time, so a longer range such as the seven bytes from offset 3 takes several
    // reads.
    for (ReadResult read; (read = source.read(buffer)).bytes > 0;) {
        text.append(reinterpret_cast<const char*>(buffer), read.bytes);
    }
    return text;
}

// A file is sought, never read past, even to a place the file system will not seek to: before
// the first read it already stands at the range, or at or past its end.
TEST(SourceRange, SeeksAFileToTheRangeOrItsEnd)
{
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("ten.bin");
    testing::writeFile(path, "0123456789");
    // Lengths beyond the end are cut: 5 bytes from offset 9 give one. UINT64_MAX as a length would
    // overflow if simply added to offset 3, and as an offset it exceeds what off_t can hold.
    const struct {
        SourceRange range;
        std::string listed;
    } cases[] = {
        {{0, 4}, "0123"},     {{3, UINT64_MAX}, "3456789"},
        {{9, 5}, "9"},        {{10, UINT64_MAX}, ""},
        {{11, 1}, ""},        {{std::uint64_t{1} << 62, 1}, ""},
        {{INT64_MAX, 1}, ""}, {{UINT64_MAX, UINT64_MAX}, ""},
    };
    for (const auto& example : cases) {
        const FileDescriptor fd(::open(path.c_str(), O_RDONLY), FileDescriptor::Ownership::Owned);
        DescriptorSource file(fd.get());
        RangeSource range(file, example.range);
        // Moving by 0 from the current place only reports the position, here before any read.
        const off_t position = ::lseek(fd.get(), 0, SEEK_CUR);
        if (example.range.offset <= 10) {
            EXPECT_EQ(position, static_cast<off_t>(example.range.offset));
        } else {
            EXPECT_GE(position, 10) << example.range.offset;
        }
        EXPECT_EQ(range.expectedSize(), example.listed.size()) << example.range.offset;
        EXPECT_EQ(readAll(range), example.listed) << example.range.offset;
    }
}

TEST(SourceRange, AReadOfAFileSeesACancel)
{
    testing::TemporaryDirectory directory;
    const std::string path = directory.file("ten.bin");
    testing::writeFile(path, "0123456789");
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY), FileDescriptor::Ownership::Owned);
    CancelFlag cancel;
    // Requested before the first read, so the error must come although the file still has bytes to
    // give.
    cancel.request();
    DescriptorSource file(fd.get(), &cancel);
    std::uint8_t buffer[4];
    EXPECT_EQ(file.read(buffer).error, std::make_error_code(std::errc::operation_canceled));
}

} // namespace
} // namespace octavel
