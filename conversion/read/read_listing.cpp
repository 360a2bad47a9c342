/*
 * Runs one of three readers over a shared input and output, then settles what the caller is told.
 * The string-literal form decides first, then the reading asked for. A fault at the very start may
 * be replaced by one that names the array. The output is finished only after a reader succeeds,
 * and the end is reported only once that has worked too.
 */
#include "conversion/read/read_listing.h"

#include "conversion/format/line_layout.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"
#include "conversion/read/other_array_name.h"

#include <optional>
#include <string>
#include <utility>

namespace octavel {

ListingReadResult readListing(ByteSource& listing, ByteSink& bytes, const ListingFormat& format,
                              ListingReading reading, const RunControl& control,
                              ReadingThreads threads)
{
    // String literals are read as Octavel writes them, whatever the reading asked.
    const bool literals = format.givesStringLiterals();
    const bool strict = reading == ListingReading::Strict;
    // Chosen in the same order as the reader below, since the input's window is sized for that
    // reader's longest look ahead.
    const std::size_t lookahead = literals ? detail::stringLiteralLookahead(format)
                                  : strict ? detail::strictLookahead(format)
                                           : detail::lenientLookahead(format);
    ListingInput input(listing, lookahead, control);
    ByteOutput output(bytes);
    ListingReadResult result;
    result.failure = literals
                         ? detail::readStringLiterals(input, output, format, result.fault, threads)
                     : strict ? detail::readStrict(input, output, format, result.fault, threads)
                              : detail::readLenient(input, output, format, result.fault);
    // A strict reader stopped at the opening, before it passed anything, where another name
    // may be all that differs.
    if (result.failure == ListingReadResult::Failure::Fault && (strict || literals) &&
        format.declaration && input.atStart()) {
        const std::string lineEnd = LineLayout(format.settings, format.lineEnd).lineEnd();
        // Without another name found, the reader's own fault stays.
        if (std::optional<ListingFault> named =
                detail::otherArrayName(input, *format.declaration, lineEnd)) {
            result.fault = std::move(*named);
        }
    }
    // An error from finish() turns a reading that had succeeded into a write failure, so this
    // comes before the error is picked below.
    if (result.failure == ListingReadResult::Failure::None && output.finish()) {
        result.failure = ListingReadResult::Failure::Write;
    }
    if (result.failure == ListingReadResult::Failure::Write) {
        result.error = output.error();
        // The error code stays the output's, even if the cancel changes which failure is reported.
        result.failure = failureOrCancel(result.failure, control.cancel);
    } else if (result.failure != ListingReadResult::Failure::Fault) {
        // A fault carries no error code, as its description is in result.fault.
        result.error = input.error();
    }
    if (result.failure == ListingReadResult::Failure::None) {
        input.reportEnd();
    }
    // Set whatever the outcome, so a failed reading also tells how much was written.
    result.bytesWritten = output.written();
    return result;
}

} // namespace octavel
