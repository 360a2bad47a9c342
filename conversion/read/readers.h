#pragma once

#include "conversion/format/listing_format.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The two ways of reading a listing back, each over the same input and output.
namespace octavel::detail {

// The most digits a declaration's count can have: 2^64 - 1 in decimal.
inline constexpr std::size_t kMaxCountDigits = 20;

// How far one way of going on matched the text: all of it, or up to where it expected
// something else.
struct Attempt {
    bool matched = false;
    std::size_t reach = 0;
    std::string expected;
    std::string found; // where more than the one character at `reach` was found
};

// The end of a listing in `text`, all that is in view of it: `head`, then with a declaration
// the count of the bytes and `tail` (no `tail`, no count), and nothing after them. The count
// must be written as `expectedCount`, or as 0 where `zeroFits`; `count` gets what stood there.
Attempt matchEnding(std::string_view text, std::string_view head, const std::string* tail,
                    std::uint64_t expectedCount, bool zeroFits, std::uint64_t& count);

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
