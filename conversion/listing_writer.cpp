/*
 * Turns a source's bytes into listing text, block by block. Each pass reads a block, formats it
 * into a buffer acquired from the SinkThread and submits that buffer for writing. The formatter
 * carries its column from block to block, so a read may end anywhere in a line. The closing text
 * follows the last block, and finish() must come after it, because a write error may surface only
 * there.
 */
#include "listing_writer.h"

#include "listing_formatter.h"
#include "sink_thread.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace octavel {

namespace {

// Measured side by side with 32 KiB to 512 KiB blocks, 256 KiB wrote fastest.
constexpr std::size_t kReadBlock = std::size_t{256} * 1024;
// Long prefixes shrink the read block so that the text buffer stays near this size.
constexpr std::size_t kTextBudget = std::size_t{2048} * 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(40);

// With 5-character entries and a 3-character line start, one byte needs up to 8 characters, and 2
// MiB / 8 gives exactly the full 256 KiB. At 100 characters the block shrinks to 20971 bytes. The
// lower bound of 1 keeps a huge prefix from making an empty read, which would pass for the end of
// the source.
std::size_t readBlockFor(const ListingFormatter& formatter)
{
    const std::size_t perByte = formatter.maxFormattedSize(1);
    return std::clamp<std::size_t>(kTextBudget / perByte, 1, kReadBlock);
}

// Passes progress on no more often than every kProgressInterval, so that the observer costs
// nothing measurable however small the blocks are.
class ProgressThrottle {
public:
    ProgressThrottle(const ProgressObserver& observer, std::uint64_t expected)
        : observer_(observer), expected_(expected)
    {
    }
    void report(std::uint64_t done)
    {
        if (!observer_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport_ >= kProgressInterval) {
            lastReport_ = now;
            observer_(done, expected_);
        }
    }
    // Not throttled, so that the final count arrives even when the last report was under 40 ms
    // ago.
    void reportEnd(std::uint64_t done) const
    {
        if (observer_) {
            observer_(done, expected_);
        }
    }

private:
    // Held by reference: the observer must outlive this object.
    const ProgressObserver& observer_;
    std::uint64_t expected_;
    std::chrono::steady_clock::time_point lastReport_{};
};

bool isCancelled(const RunControl& control)
{
    return control.cancel && control.cancel->isRequested();
}

} // namespace

ListingWriteResult writeListing(ByteSource& source, ByteSink& sink, const ListingSettings& settings,
                                const RunControl& control)
{
    ListingFormatter formatter(settings);
    const std::size_t readBlock = readBlockFor(formatter);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(readBlock);
    // Room for the longest text a block can give, plus the slack that the formatter's fixed-width
    // copies need: a 5-character entry is stored as 8 bytes, 3 of them past its end.
    SinkThread writer(sink, formatter.maxFormattedSize(readBlock) + ListingFormatter::kSlack);
    ProgressThrottle progress(control.progress, source.expectedSize());

    ListingWriteResult result;
    // Once a cancel is requested, any failure counts as Cancelled, while the error code stays the
    // one passed in. The writer is finished first, and its own result is dropped in favour of the
    // earlier error.
    const auto failed = [&](ListingWriteResult::Failure failure, std::error_code error) {
        writer.finish();
        result.failure = isCancelled(control) ? ListingWriteResult::Failure::Cancelled : failure;
        result.error = error;
        return result;
    };
    for (;;) {
        if (isCancelled(control)) {
            return failed(ListingWriteResult::Failure::Cancelled,
                          std::make_error_code(std::errc::operation_canceled));
        }
        const ReadResult read = source.read({bytes.get(), readBlock});
        if (read.error) {
            return failed(ListingWriteResult::Failure::Read, read.error);
        }
        // Zero bytes without an error mean the end; a short block does not.
        if (read.bytes == 0) {
            break;
        }
        char* text = writer.acquire().data();
        const char* end = formatter.format({bytes.get(), read.bytes}, text);
        if (const std::error_code error = writer.submit(static_cast<std::size_t>(end - text))) {
            return failed(ListingWriteResult::Failure::Write, error);
        }
        result.bytesListed += read.bytes;
        progress.report(result.bytesListed);
    }
    const std::string_view closing = formatter.closingText();
    char* text = writer.acquire().data();
    std::copy(closing.begin(), closing.end(), text);
    // finish() runs here only if the submit succeeded; otherwise failed() calls it.
    if (std::error_code error = writer.submit(closing.size()); error || (error = writer.finish())) {
        return failed(ListingWriteResult::Failure::Write, error);
    }
    progress.reportEnd(result.bytesListed);
    return result;
}

} // namespace octavel
