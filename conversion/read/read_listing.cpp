#include "conversion/read/read_listing.h"

#include "conversion/read/byte_output.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"

namespace octavel {

ListingReadResult readListing(ByteSource& listing, ByteSink& bytes, const ListingFormat& format,
                              ListingReading reading, const RunControl& control)
{
    // String literals are read as Octavel writes them, whatever the reading asked.
    const bool literals = format.givesStringLiterals();
    const bool strict = reading == ListingReading::Strict;
    const std::size_t lookahead = literals ? detail::stringLiteralLookahead(format)
                                  : strict ? detail::strictLookahead(format)
                                           : detail::lenientLookahead(format);
    ListingInput input(listing, lookahead, control);
    ByteOutput output(bytes);
    ListingReadResult result;
    result.failure = literals ? detail::readStringLiterals(input, output, format, result.fault)
                     : strict ? detail::readStrict(input, output, format, result.fault)
                              : detail::readLenient(input, output, format, result.fault);
    if (result.failure == ListingReadResult::Failure::None && output.finish()) {
        result.failure = ListingReadResult::Failure::Write;
    }
    if (result.failure == ListingReadResult::Failure::Write) {
        result.error = output.error();
        result.failure = failureOrCancel(result.failure, control.cancel);
    } else if (result.failure != ListingReadResult::Failure::Fault) {
        result.error = input.error();
    }
    if (result.failure == ListingReadResult::Failure::None) {
        input.reportEnd();
    }
    result.bytesWritten = output.written();
    return result;
}

} // namespace octavel
