#pragma once

#include "listing_format.h"
#include "listing_input.h"
#include "listing_reader.h"

#include <cstddef>

// The two ways of reading a listing back, each over the same input and output.
namespace octavel::detail {

// The most digits a declaration's count can have: 2^64 - 1 in decimal.
inline constexpr std::size_t kMaxCountDigits = 20;

// The most text the reader looks ahead at once.
std::size_t strictLookahead(const ListingFormat& format);
std::size_t lenientLookahead(const ListingFormat& format);
std::size_t stringLiteralLookahead(const ListingFormat& format);

// Read the listing and leave its bytes in `output`; a fault is described in `fault`.
ListingReadResult::Failure readStrict(ListingInput& input, ByteOutput& output,
                                      const ListingFormat& format, ListingFault& fault);
// The string-literal form, which only Octavel's own listings take.
ListingReadResult::Failure readStringLiterals(ListingInput& input, ByteOutput& output,
                                              const ListingFormat& format, ListingFault& fault);
ListingReadResult::Failure readLenient(ListingInput& input, ByteOutput& output,
                                       const ListingFormat& format, ListingFault& fault);

} // namespace octavel::detail
