#pragma once

#include "conversion/base/run_control.h"
#include "conversion/base/source_range.h"
#include "conversion/format/listing_format.h"
#include "conversion/format/listing_settings.h"
#include "conversion/os/standard_streams.h"
#include "conversion/run/run_outcome.h"
#include "conversion/run/unchanged_target.h"

#include <string>

namespace octavel {

struct ConversionRequest {
    std::string sourceName;
    std::string targetName;
    ListingFormat format;
    SourceRange range;
    NameConvention convention = NameConvention::PlainFiles;
    // Where the format has a declaration: a header of its declarations alone, for the other
    // files of a program; none where empty.
    std::string headerName;
    UnchangedTarget unchangedHeader = UnchangedTarget::Replace;
};

// Checks the names, then writes the listing of the source into the target, and the header
// where one is asked for. Nothing of an existing target or header changes unless the whole
// listing was written: a failed or cancelled run leaves both as they were.
RunOutcome runConversion(const ConversionRequest& request, const RunControl& control = {});

// The window's run: the whole source, shaped by the four settings alone.
RunOutcome runConversion(const std::string& sourceName, const std::string& targetName,
                         const ListingSettings& settings,
                         NameConvention convention = NameConvention::PlainFiles,
                         const RunControl& control = {});

} // namespace octavel
