#include "listing_writer.h"

#include "listing_formatter.h"
#include "sink_thread.h"

#include <algorithm>
#include <memory>

namespace octavel {

namespace {

constexpr std::size_t kReadBlock = std::size_t{128} * 1024;
// Long prefixes shrink the read block so that the text buffer stays near this size.
constexpr std::size_t kTextBudget = std::size_t{1024} * 1024;

std::size_t readBlockFor(const ListingFormatter& formatter)
{
    const std::size_t perByte = formatter.maxFormattedSize(1);
    return std::clamp<std::size_t>(kTextBudget / perByte, 1, kReadBlock);
}

} // namespace

ListingWriteResult writeListing(ByteSource& source, ByteSink& sink, const ListingSettings& settings)
{
    ListingFormatter formatter(settings);
    const std::size_t readBlock = readBlockFor(formatter);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(readBlock);
    SinkThread writer(sink, formatter.maxFormattedSize(readBlock) + ListingFormatter::kSlack);

    ListingWriteResult result;
    const auto writeFailed = [&result](std::error_code error) {
        result.failure = ListingWriteResult::Failure::Write;
        result.error = error;
        return result;
    };
    for (;;) {
        const ReadResult read = source.read({bytes.get(), readBlock});
        if (read.error) {
            writer.finish();
            result.failure = ListingWriteResult::Failure::Read;
            result.error = read.error;
            return result;
        }
        if (read.bytes == 0) {
            break;
        }
        char* text = writer.acquire().data();
        const char* end = formatter.format({bytes.get(), read.bytes}, text);
        if (const std::error_code error = writer.submit(static_cast<std::size_t>(end - text))) {
            return writeFailed(error);
        }
        result.bytesListed += read.bytes;
    }
    const std::string_view closing = formatter.closingText();
    char* text = writer.acquire().data();
    std::copy(closing.begin(), closing.end(), text);
    if (const std::error_code error = writer.submit(closing.size())) {
        return writeFailed(error);
    }
    if (const std::error_code error = writer.finish()) {
        return writeFailed(error);
    }
    return result;
}

} // namespace octavel
