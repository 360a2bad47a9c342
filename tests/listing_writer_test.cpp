/*
 * Checks writeListing from end to end with sources and sinks that live in memory, so that short
 * reads, a failing read and a full sink can be staged without real files. Each test builds a
 * source and a sink, passes them to writeListing with some settings, and then compares the
 * returned result with what the sink received. The progress and cancel tests also pass a
 * RunControl, whose callback runs while the listing is being written. Sources and sinks keep a
 * position or a count as they are used, so each run needs fresh ones.
 */
#include "conversion/listing_writer.h"
#include "reference_listing.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace octavel {
namespace {

using testing::countingBytes;
using testing::referenceListing;

// Hands out its bytes in reads of 1, 2, 3 ... 7 bytes, then fails if told to.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes, std::error_code failAtEnd = {})
        : bytes_(std::move(bytes)), failAtEnd_(failAtEnd)
    {
    }
    ReadResult read(std::span<std::uint8_t> buffer) override
    {
        // The error appears only once every byte is handed out, together with a count of 0. A
        // default error code makes the same answer a plain end of the source.
        if (position_ == bytes_.size()) {
            return {0, failAtEnd_};
        }
        // The read counter gives limits of 1 to 7 and then 1 again, cut to the room in the buffer
        // and the bytes left. A source of 17 bytes arrives as 1, 2, 3, 4, 5 and 2.
        const std::size_t count =
            std::min({buffer.size(), bytes_.size() - position_, reads_++ % 7 + 1});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return {count, {}};
    }
    [[nodiscard]] std::uint64_t expectedSize() const override { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
    std::error_code failAtEnd_;
    std::size_t position_ = 0;
    std::size_t reads_ = 0;
};

// Zero bytes without end in sight: `count` of them, held in no memory.
class ZeroSource final : public ByteSource {
public:
    explicit ZeroSource(std::uint64_t count) : remaining_(count) {}
    ReadResult read(std::span<std::uint8_t> buffer) override
    {
        // The smaller value is picked in 64 bits before the cast, so a huge remainder is not
        // truncated; the result fits because it is at most the buffer's size.
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), remaining_));
        std::fill_n(buffer.begin(), count, 0);
        remaining_ -= count;
        return {count, {}};
    }
    // This shrinks with each read, and is the full size only before the first one.
    [[nodiscard]] std::uint64_t expectedSize() const override { return remaining_; }

private:
    std::uint64_t remaining_;
};

// Keeps what it is given, or only counts it and the last few bytes, and fails once it holds
// `capacity` bytes, as a full disk would.
class MemorySink final : public ByteSink {
public:
    enum class Keep { Everything, TailOnly };

    explicit MemorySink(std::uint64_t capacity = UINT64_MAX, Keep keep = Keep::Everything)
        : capacity_(capacity), keep_(keep)
    {
    }
    std::error_code write(std::span<const char> bytes) override
    {
        // A block that does not fit is refused whole: nothing of it is kept or counted.
        if (size_ + bytes.size() > capacity_) {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        size_ += bytes.size();
        if (keep_ == Keep::Everything) {
            text_.append(bytes.data(), bytes.size());
        } else {
            tail_.append(bytes.data(), bytes.size());
            // Trimming after each write bounds the memory, however long the listing gets.
            if (tail_.size() > 64) {
                tail_.erase(0, tail_.size() - 64);
            }
        }
        return {};
    }
    std::string text_;
    std::string tail_;
    std::uint64_t size_ = 0;

private:
    std::uint64_t capacity_;
    Keep keep_;
};

TEST(ListingWriter, ListsEveryByteThroughShortReads)
{
    for (const std::size_t size : {0UL, 1UL, 16UL, 17UL, 300000UL}) {
        const std::vector<std::uint8_t> bytes = countingBytes(size);
        MemorySource source(bytes);
        MemorySink sink;
        const ListingWriteResult result = writeListing(source, sink, resetSettings());
        EXPECT_EQ(result.failure, ListingWriteResult::Failure::None);
        EXPECT_EQ(result.bytesListed, size);
        EXPECT_EQ(sink.text_, referenceListing(bytes, resetSettings())) << size << " bytes";
    }
}

TEST(ListingWriter, ReportsWhichSideFailed)
{
    const std::error_code readError = std::make_error_code(std::errc::io_error);
    MemorySource failingSource(countingBytes(100), readError);
    MemorySink sink;
    const ListingWriteResult readFailure = writeListing(failingSource, sink, startupSettings());
    EXPECT_EQ(readFailure.failure, ListingWriteResult::Failure::Read);
    EXPECT_EQ(readFailure.error, readError);

    // Large enough that the failure comes while later blocks are still being formatted.
    MemorySource source(countingBytes(3'000'000));
    // At four or more characters a byte, the listing needs over 12,000,000, so the sink fills
    // within the first twelfth of the source.
    MemorySink fullSink(1'000'000);
    const ListingWriteResult writeFailure = writeListing(source, fullSink, startupSettings());
    EXPECT_EQ(writeFailure.failure, ListingWriteResult::Failure::Write);
    EXPECT_EQ(writeFailure.error, std::make_error_code(std::errc::no_space_on_device));
}

TEST(ListingWriter, ReportsProgressUpToTheWholeSource)
{
    MemorySource source(countingBytes(300000));
    MemorySink sink;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    const RunControl control{nullptr, [&](std::uint64_t done, std::uint64_t expected) {
                                 reports.emplace_back(done, expected);
                             }};
    ASSERT_EQ(writeListing(source, sink, startupSettings(), control).failure,
              ListingWriteResult::Failure::None);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(std::uint64_t{300000}, std::uint64_t{300000}));
    // The source was read in some 75,000 small pieces; progress is reported a few times at most.
    EXPECT_LT(reports.size(), 100U);
    // Pairs compare by their first member, then the second, so this holds only if the bytes done
    // never go down; equal reports may repeat.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(ListingWriter, StopsWhenCancelled)
{
    ZeroSource source(std::uint64_t{1} << 40);
    // Keeping only the tail stops a run that is slow to cancel from filling memory with text.
    MemorySink sink(UINT64_MAX, MemorySink::Keep::TailOnly);
    CancelFlag cancel;
    const RunControl control{&cancel,
                             [&cancel](std::uint64_t, std::uint64_t) { cancel.request(); }};
    const ListingWriteResult result = writeListing(source, sink, startupSettings(), control);
    EXPECT_EQ(result.failure, ListingWriteResult::Failure::Cancelled);
    // The source holds 1024 times this bound, so staying below it shows that the cancel ended the
    // run, not the end of the source.
    EXPECT_LT(result.bytesListed, std::uint64_t{1} << 30);
}

} // namespace
} // namespace octavel
