#pragma once

#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <cstddef>
#include <string>

namespace octavel::detail {

// How far one way of going on matched the text: all of it, or up to where it expected
// something else.
struct Attempt {
    bool matched = false;
    std::size_t reach = 0;
    std::string expected;
    std::string found;    // where more than the one character at `reach` was found
    bool settles = false; // names the fault whatever another way found
};

// Of two ways on that both failed, one that settles it names the fault, or else the one that
// matched further, since the text was sound up to where it stopped. Where both stopped at the same
// place, the listing could have gone on either way, so both are expected there.
Attempt furtherOf(const Attempt& first, const Attempt& second);

// The fault where `attempt` stopped, `reach` bytes from here.
ListingFault faultOf(const ListingInput& input, const Attempt& attempt);

} // namespace octavel::detail
