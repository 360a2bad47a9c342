#pragma once

#include "conversion/format/listing_format.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <cstddef>

// The readers of a listing, each over the same input and output, and the most text each looks
// ahead at once.
namespace octavel::detail {

std::size_t strictLookahead(const ListingFormat& format);
std::size_t lenientLookahead(const ListingFormat& format);
std::size_t stringLiteralLookahead(const ListingFormat& format);

// Read the listing and leave its bytes in `output`; a fault is described in `fault`. The two
// strict ways take a long listing's full lines on `threads`.
ListingReadResult::Failure readStrict(ListingInput& input, ByteOutput& output,
                                      const ListingFormat& format, ListingFault& fault,
                                      ReadingThreads threads);
// The string-literal form, which only Octavel's own listings take.
ListingReadResult::Failure readStringLiterals(ListingInput& input, ByteOutput& output,
                                              const ListingFormat& format, ListingFault& fault,
                                              ReadingThreads threads);
// Whether lenient reading takes text that repeats what it learned at full speed; its general
// rules alone stay the reference, for the tests to compare.
enum class LearnedRepeats { Taken, Never };
ListingReadResult::Failure readLenient(ListingInput& input, ByteOutput& output,
                                       const ListingFormat& format, ListingFault& fault,
                                       LearnedRepeats repeats = LearnedRepeats::Taken);

} // namespace octavel::detail
