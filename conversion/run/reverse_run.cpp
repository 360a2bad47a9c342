#include "conversion/run/reverse_run.h"

#include "conversion/base/messages.h"
#include "conversion/run/run_frame.h"

namespace octavel {

RunOutcome runReverse(const ReverseRequest& request, const RunControl& control)
{
    return runInFrame({request.listingName, request.targetName, request.convention}, control,
                      [&](ByteSource& listing, ByteSink& target) {
                          const ListingReadResult read = readListing(
                              listing, target, request.format, request.reading, control);
                          const ListingFault& fault = read.fault;
                          return RunBodyResult{read.bytesWritten,
                                               read.failure,
                                               read.error,
                                               read.failure == ListingReadResult::Failure::Fault
                                                   ? messages::listingFault(
                                                         request.listingName, fault.line,
                                                         fault.column, fault.expected, fault.found)
                                                   : std::string(),
                                               {}};
                      });
}

} // namespace octavel
