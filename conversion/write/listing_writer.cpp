#include "conversion/write/listing_writer.h"

#include "conversion/base/block_size.h"
#include "conversion/base/progress_throttle.h"
#include "conversion/write/listing_formatter.h"
#include "conversion/write/sink_thread.h"
#include "conversion/write/string_literal_formatter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace octavel {

namespace {

// Long prefixes shrink the read block so that the text buffer stays near this size.
constexpr std::size_t kTextBudget = std::size_t{2048} * 1024;
constexpr std::size_t kSmallSource = std::size_t{16} * 1024;

// A small file gets buffers no larger than it needs, which the heap has at hand: mapping and
// unmapping large ones cost a run of a 1 KiB file a tenth of its time.
template <typename Formatter>
std::size_t readBlockFor(const Formatter& formatter, std::size_t textBudget,
                         std::uint64_t expectedSize)
{
    const std::size_t block = std::min(formatter.sizeBound().maxBytesFor(textBudget), kBlockSize);
    if (expectedSize > 0 && expectedSize < kSmallSource) {
        return std::min(block, kSmallSource);
    }
    return block;
}

// The room the text of `byteCount` bytes needs in a buffer, with what the formatter scribbles.
template <typename Formatter> std::size_t roomFor(const Formatter& formatter, std::size_t byteCount)
{
    return formatter.sizeBound().maxTextSize(byteCount) + Formatter::kSlack;
}

// The text not yet handed to the writer, in the buffer the writer lent out.
class PendingText {
public:
    explicit PendingText(SinkThread& writer) : writer_(writer), buffer_(writer.acquire()) {}

    // A buffer needs a page of room beyond its largest piece of text, for the rest that a
    // handover carries into it.
    static constexpr std::size_t kPage = 4096;

    // Makes sure that `size` more bytes fit, handing over the text so far if they do not;
    // `size` is at most the buffer's size less kPage.
    std::error_code makeRoom(std::size_t size)
    {
        return used_ + size <= buffer_.size() ? std::error_code() : handOver(Amount::Pages);
    }
    [[nodiscard]] char* end() const { return buffer_.data() + used_; }
    void grewTo(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    std::error_code append(std::string_view text)
    {
        while (!text.empty()) {
            if (used_ == buffer_.size()) {
                if (const std::error_code error = handOver(Amount::Pages)) {
                    return error;
                }
            }
            const std::size_t count = std::min(buffer_.size() - used_, text.size());
            std::memcpy(end(), text.data(), count);
            used_ += count;
            text.remove_prefix(count);
        }
        return {};
    }

    // Whole pages keep every write on a page boundary of the file, which the page cache takes
    // much faster than writes that straddle pages; the rest moves on to the next buffer.
    enum class Amount { Pages, All };

    std::error_code handOver(Amount amount)
    {
        const std::size_t size = amount == Amount::All ? used_ : used_ / kPage * kPage;
        if (size == 0) {
            return {};
        }
        const std::size_t rest = used_ - size;
        const char* restStart = buffer_.data() + size;
        if (const std::error_code error = writer_.submit(size)) {
            return error;
        }
        buffer_ = writer_.acquire();
        // The writer only reads what it was given, so the rest may be copied meanwhile; without
        // a writer thread it is the same buffer.
        std::memmove(buffer_.data(), restStart, rest);
        used_ = rest;
        return {};
    }

private:
    SinkThread& writer_;
    std::span<char> buffer_;
    std::size_t used_ = 0;
};

// The listing that `formatter` makes of `source`, with the declaration's text around it.
template <typename Formatter>
ListingWriteResult writeWith(Formatter& formatter, const LineLayout& layout, ByteSource& source,
                             ByteSink& sink, const ListingFormat& format, const RunControl& control)
{
    const std::uint64_t expected = source.expectedSize();
    const std::size_t preferredWrite = sink.preferredWriteSize();
    const std::size_t readBlock =
        readBlockFor(formatter, preferredWrite > 0 ? preferredWrite : kTextBudget, expected);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(readBlock);
    SinkThread writer(sink, roomFor(formatter, readBlock) + PendingText::kPage,
                      preferredWrite > 0 ? SinkThread::Threading::Never
                                         : SinkThread::Threading::FromTheSecondBlock);
    PendingText text(writer);
    ProgressThrottle progress(control.progress, expected);

    ListingWriteResult result;
    const auto failed = [&](ListingWriteResult::Failure failure, std::error_code error) {
        writer.finish();
        result.failure = failureOrCancel(failure, control.cancel);
        result.error = error;
        return result;
    };
    const auto formatInto = [&](std::span<const std::uint8_t> block) {
        const std::error_code error = text.makeRoom(roomFor(formatter, block.size()));
        if (!error) {
            text.grewTo(formatter.format(block, text.end()));
        }
        return error;
    };

    const std::optional<CArrayDeclaration>& declaration = format.declaration;
    const std::uint64_t maxBytes = declaration ? maxByteCount(declaration->lengthType) : UINT64_MAX;
    // Refused before a text that could never be finished is begun.
    if (expected > maxBytes) {
        return failed(ListingWriteResult::Failure::Fault, {});
    }
    if (declaration) {
        if (const std::error_code error =
                text.append(cArrayOpening(*declaration, layout.lineEnd()))) {
            return failed(ListingWriteResult::Failure::Write, error);
        }
    }
    for (;;) {
        if (isCancelRequested(control.cancel)) {
            return failed(ListingWriteResult::Failure::Cancelled, cancelError(control.cancel));
        }
        const ReadResult read = source.read({bytes.get(), readBlock});
        if (read.error) {
            return failed(ListingWriteResult::Failure::Read, read.error);
        }
        if (read.bytes == 0) {
            break;
        }
        if (read.bytes > maxBytes - result.bytesListed) {
            return failed(ListingWriteResult::Failure::Fault, {});
        }
        result.bytesListed += read.bytes;
        // Text goes out as it comes, for a pipe that delivers slowly; but a file that should end
        // here keeps it for the closing text, so that a small source is one write.
        std::error_code error = formatInto({bytes.get(), read.bytes});
        if (!error && (expected == 0 || result.bytesListed < expected)) {
            error = text.handOver(expected == 0 ? PendingText::Amount::All
                                                : PendingText::Amount::Pages);
        }
        if (error) {
            return failed(ListingWriteResult::Failure::Write, error);
        }
        progress.report(result.bytesListed);
    }

    std::error_code error;
    if (declaration && needsTrailingZero(*declaration, result.bytesListed)) {
        constexpr std::uint8_t kZero[] = {0};
        error = formatInto(kZero);
    }
    if (!error) {
        error = text.append(formatter.closingText());
    }
    if (!error && declaration) {
        error = text.append(cArrayClosing(*declaration, layout.lineEnd(), result.bytesListed));
    }
    if (error || (error = text.handOver(PendingText::Amount::All)) || (error = writer.finish())) {
        return failed(ListingWriteResult::Failure::Write, error);
    }
    progress.reportEnd(result.bytesListed);
    return result;
}

} // namespace

ListingWriteResult writeListing(ByteSource& source, ByteSink& sink, const ListingFormat& format,
                                const RunControl& control)
{
    const LineLayout layout(format.settings, format.lineEnd);
    if (format.givesStringLiterals()) {
        StringLiteralFormatter formatter(layout.lineEnd());
        return writeWith(formatter, layout, source, sink, format, control);
    }
    ListingFormatter formatter(layout);
    return writeWith(formatter, layout, source, sink, format, control);
}

} // namespace octavel
