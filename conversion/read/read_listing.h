#pragma once

#include "conversion/base/byte_stream.h"
#include "conversion/base/run_control.h"
#include "conversion/base/run_failure.h"
#include "conversion/format/listing_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace octavel {

// Strict reads exactly what Octavel writes for the format; lenient also reads listings that
// other tools or people wrote.
enum class ListingReading { Strict, Lenient };

// Where a listing goes wrong: lines count from 1, columns are bytes from the line's start,
// counted from 1.
struct ListingFault {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string expected;
    std::string found;
    // Where no one thing expected says what is wrong, what is: then the line and column, if
    // not 0, only say where.
    std::string problem{};
};

struct ListingReadResult {
    using Failure = RunFailure;

    std::uint64_t bytesWritten = 0;
    Failure failure = Failure::None;
    std::error_code error;
    ListingFault fault;
};

// How many threads strict reading takes for a long listing by default: one a core but this
// thread's, up to eight.
std::size_t defaultReadingWorkers();

// How strict reading spreads a long listing that can be read at any place, as a file can, over
// threads: up to `workers` of them take blocks of `blockSize` bytes of its text, decode them and
// write their bytes in order, while this one reports progress. No workers reads it all on this
// thread: the reference that the tests compare with.
struct ReadingThreads {
    std::size_t workers = defaultReadingWorkers();
    std::size_t blockSize = std::size_t{2} << 20;
};

// Streams the bytes that the listing in `listing` holds into `bytes`, in blocks of a fixed size,
// so that memory use stays the same whatever the size of the listing. Progress counts the
// listing's text read.
ListingReadResult readListing(ByteSource& listing, ByteSink& bytes, const ListingFormat& format,
                              ListingReading reading, const RunControl& control = {},
                              ReadingThreads threads = {});

} // namespace octavel
