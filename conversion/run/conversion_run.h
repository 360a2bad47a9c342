#pragma once

#include "conversion/base/run_control.h"
#include "conversion/base/source_range.h"
#include "conversion/format/listing_format.h"
#include "conversion/format/listing_settings.h"
#include "conversion/read/read_listing.h"

#include <cstdint>
#include <string>

namespace octavel {

// How the caller should show an outcome: a warning carries the exclamation icon and the
// program's title, an information the information icon and an empty title.
enum class MessageKind { Warning, Information };

struct ConversionOutcome {
    enum class Result { Refused, Failed, Cancelled, Done };

    Result result;
    std::string message;
    std::uint64_t bytesListed = 0;

    [[nodiscard]] MessageKind messageKind() const
    {
        return result == Result::Done ? MessageKind::Information : MessageKind::Warning;
    }
};

// Whether the name "-" is a file of that name or the process's standard input and output,
// as command-line users expect.
enum class DashName { IsFileName, MeansStandardStream };

struct ConversionRequest {
    std::string sourceName;
    std::string targetName;
    ListingFormat format;
    SourceRange range;
    DashName dashName = DashName::IsFileName;
};

// Checks the two names, then writes the listing of the source into the target. Nothing of
// an existing target changes unless the whole listing was written: a failed or cancelled run
// leaves it as it was.
ConversionOutcome runConversion(const ConversionRequest& request, const RunControl& control = {});

// The window's run: the whole source, shaped by the four settings alone.
ConversionOutcome runConversion(const std::string& sourceName, const std::string& targetName,
                                const ListingSettings& settings,
                                DashName dashName = DashName::IsFileName,
                                const RunControl& control = {});

// The way back, from a listing to its bytes. A request of its own, since a range of the source
// means nothing here and the reading's strictness nothing for a listing.
struct ReverseRequest {
    std::string listingName;
    std::string targetName;
    ListingFormat format;
    ListingReading reading = ListingReading::Strict;
    DashName dashName = DashName::IsFileName;
};

// Checks the two names as runConversion() does, then writes the bytes that the listing holds
// into the target, on the same terms: a listing that cannot be read back, like any other
// failure, leaves an existing target as it was. The outcome counts the bytes written.
ConversionOutcome runReverse(const ReverseRequest& request, const RunControl& control = {});

} // namespace octavel
