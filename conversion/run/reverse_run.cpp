/*
 * Reads a listing back into bytes by handing runInFrame() a body to run between its checks and its
 * commit. The frame opens both files and passes them in as streams; the body calls readListing()
 * on them and translates its result into the frame's terms.
 */
#include "conversion/run/reverse_run.h"

#include "conversion/base/messages.h"
#include "conversion/run/run_frame.h"

namespace octavel {

namespace {

std::string faultMessage(const std::string& listingName, const ListingFault& fault)
{
    if (fault.problem.empty()) {
        return messages::listingFault(listingName, fault.line, fault.column, fault.expected,
                                      fault.found);
    }
    return fault.line == 0
               ? messages::listingProblem(listingName, fault.problem)
               : messages::listingProblem(listingName, fault.line, fault.column, fault.problem);
}

} // namespace

RunOutcome runReverse(const ReverseRequest& request, const RunControl& control)
{
    return runInFrame({request.listingName, request.targetName, request.convention}, control,
                      [&](ByteSource& listing, ByteSink& target) {
                          const ListingReadResult read = readListing(
                              listing, target, request.format, request.reading, control);
                          // Just a Fault brings its own message, since the frame words the other
                          // failures from the error code. The empty last field is the second
                          // target's text, as no second target is named here.
                          return RunBodyResult{read.bytesWritten,
                                               read.failure,
                                               read.error,
                                               read.failure == ListingReadResult::Failure::Fault
                                                   ? faultMessage(request.listingName, read.fault)
                                                   : std::string(),
                                               {}};
                      });
}

} // namespace octavel
