#pragma once

#include "conversion/read/read_listing.h"
#include "conversion/write/listing_writer.h"
#include "support/memory_streams.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

// Listings written and read back in memory, for the readers' tests.
namespace octavel::testing {

inline std::vector<std::uint8_t> asBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

inline std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> randomBytes(std::mt19937& generator, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

inline std::string listingOf(const std::vector<std::uint8_t>& bytes, const ListingFormat& format)
{
    MemorySource source(bytes);
    MemorySink sink;
    EXPECT_EQ(writeListing(source, sink, format).failure, ListingWriteResult::Failure::None);
    return sink.text_;
}

struct Read {
    ListingReadResult result;
    std::string bytes;
};

// Fed in short reads of 1 to 7 bytes, so that every place of the text meets a block boundary.
inline Read readBack(const std::string& listing, const ListingFormat& format,
                     ListingReading reading = ListingReading::Strict)
{
    MemorySource source(asBytes(listing));
    MemorySink sink;
    const ListingReadResult result = readListing(source, sink, format, reading);
    return {result, sink.text_};
}

} // namespace octavel::testing
