#include "conversion/run/conversion_run.h"

#include "conversion/run/run_frame.h"
#include "conversion/write/listing_writer.h"

namespace octavel {

RunOutcome runConversion(const ConversionRequest& request, const RunControl& control)
{
    return runInFrame(
        {request.sourceName, request.targetName, request.convention}, control,
        [&](ByteSource& source, ByteSink& target) {
            RangeSource range(source, request.range);
            const ListingWriteResult written = writeListing(range, target, request.format, control);
            return RunBodyResult{written.bytesListed, written.failure, written.error, {}};
        });
}

RunOutcome runConversion(const std::string& sourceName, const std::string& targetName,
                         const ListingSettings& settings, NameConvention convention,
                         const RunControl& control)
{
    return runConversion({sourceName, targetName, ListingFormat(settings), {}, convention},
                         control);
}

} // namespace octavel
