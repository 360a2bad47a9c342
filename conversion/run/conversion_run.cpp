#include "conversion/run/conversion_run.h"

#include "conversion/base/messages.h"
#include "conversion/run/run_frame.h"
#include "conversion/write/listing_writer.h"

namespace octavel {

ConversionOutcome runConversion(const ConversionRequest& request, const RunControl& control)
{
    return runInFrame(
        {request.sourceName, request.targetName, request.dashName}, control,
        [&](ByteSource& source, ByteSink& target) {
            RangeSource range(source, request.range);
            const ListingWriteResult written = writeListing(range, target, request.format, control);
            return RunBodyResult{written.bytesListed, written.failure, written.error, {}};
        });
}

ConversionOutcome runReverse(const ReverseRequest& request, const RunControl& control)
{
    return runInFrame({request.listingName, request.targetName, request.dashName}, control,
                      [&](ByteSource& listing, ByteSink& target) {
                          const ListingReadResult read = readListing(
                              listing, target, request.format, request.reading, control);
                          const ListingFault& fault = read.fault;
                          return RunBodyResult{read.bytesWritten, read.failure, read.error,
                                               read.failure == ListingReadResult::Failure::Fault
                                                   ? messages::listingFault(
                                                         request.listingName, fault.line,
                                                         fault.column, fault.expected, fault.found)
                                                   : std::string()};
                      });
}

ConversionOutcome runConversion(const std::string& sourceName, const std::string& targetName,
                                const ListingSettings& settings, DashName dashName,
                                const RunControl& control)
{
    return runConversion({sourceName, targetName, ListingFormat(settings), {}, dashName}, control);
}

} // namespace octavel
