/*
 * Picks which of two failed attempts names the fault, and turns an attempt into a fault at its
 * place in the input.
 */
#include "conversion/read/attempt.h"

#include "conversion/base/messages.h"

namespace octavel::detail {

Attempt furtherOf(const Attempt& first, const Attempt& second)
{
    if (first.settles || second.settles) {
        // Where both settle, the first wins.
        return first.settles ? first : second;
    }
    if (first.reach != second.reach) {
        return first.reach > second.reach ? first : second;
    }
    if (first.expected == second.expected) {
        return second;
    }
    // `found` stays empty here, so faultOf() keeps what faultAt() reports.
    return {false, first.reach, messages::either(first.expected, second.expected), {}};
}

ListingFault faultOf(const ListingInput& input, const Attempt& attempt)
{
    ListingFault fault = input.faultAt(attempt.reach, attempt.expected);
    if (!attempt.found.empty()) {
        fault.found = attempt.found;
    }
    return fault;
}

} // namespace octavel::detail
