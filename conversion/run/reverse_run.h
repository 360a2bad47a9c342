#pragma once

#include "conversion/base/run_control.h"
#include "conversion/format/listing_format.h"
#include "conversion/os/standard_streams.h"
#include "conversion/read/read_listing.h"
#include "conversion/run/run_outcome.h"

#include <string>

namespace octavel {

// The way back, from a listing to its bytes. A request of its own, since a range of the source
// means nothing here and the reading's strictness nothing for a listing.
struct ReverseRequest {
    std::string listingName;
    std::string targetName;
    ListingFormat format;
    ListingReading reading = ListingReading::Strict;
    NameConvention convention = NameConvention::PlainFiles;
};

// Checks the two names as runConversion() does, then writes the bytes that the listing holds
// into the target, on the same terms: a listing that cannot be read back, like any other
// failure, leaves an existing target as it was. The outcome counts the bytes written.
RunOutcome runReverse(const ReverseRequest& request, const RunControl& control = {});

} // namespace octavel
