/*
 * Writes the listing of a source range into a target and, where one is asked for, prepares the
 * text of a header with the same declaration. runInFrame supplies the opened source and sink and
 * is given the names; the function passed to it does the writing and returns the outcome with the
 * header's text.
 */
#include "conversion/run/conversion_run.h"

#include "conversion/base/messages.h"
#include "conversion/format/line_layout.h"
#include "conversion/run/run_frame.h"
#include "conversion/write/listing_writer.h"

#include <optional>

namespace octavel {

RunOutcome runConversion(const ConversionRequest& request, const RunControl& control)
{
    const std::optional<CArrayDeclaration>& declaration = request.format.declaration;
    // A header name without a declaration is ignored, since there would be nothing to declare.
    const bool withHeader = declaration && !request.headerName.empty();
    return runInFrame(
        {request.sourceName, request.targetName, request.convention,
         withHeader ? &request.headerName : nullptr, request.unchangedHeader},
        control, [&](ByteSource& source, ByteSink& target) {
            RangeSource range(source, request.range);
            const ListingWriteResult written = writeListing(range, target, request.format, control);
            RunBodyResult result{written.bytesListed, written.failure, written.error, {}, {}};
            if (written.failure == RunFailure::Fault) {
                // Relies on writeListing reporting Fault only for a format with a declaration, as
                // `declaration` is used here without a test.
                const CArrayDeclaration::LengthType type = declaration->lengthType;
                result.message =
                    messages::sourceTooLarge(request.sourceName, declaration->name + "_len",
                                             spellingOf(type), maxByteCount(type));
            } else if (withHeader && written.failure == RunFailure::None) {
                // Made last because the declaration needs the number of bytes, which is known only
                // once the listing is written.
                result.secondTargetText = cArrayHeader(
                    *declaration,
                    LineLayout(request.format.settings, request.format.lineEnd).lineEnd(),
                    written.bytesListed);
            }
            return result;
        });
}

RunOutcome runConversion(const std::string& sourceName, const std::string& targetName,
                         const ListingSettings& settings, NameConvention convention,
                         const RunControl& control)
{
    return runConversion({sourceName, targetName, ListingFormat(settings), {}, convention, {}},
                         control);
}

} // namespace octavel
