#pragma once

#include "conversion/base/byte_stream.h"
#include "conversion/base/run_control.h"
#include "conversion/base/run_failure.h"
#include "conversion/format/listing_format.h"

#include <cstdint>
#include <system_error>

namespace octavel {

struct ListingWriteResult {
    // Fault: the source holds more bytes than the declaration's NAME_len can count.
    using Failure = RunFailure;

    std::uint64_t bytesListed = 0;
    Failure failure = Failure::None;
    std::error_code error;
};

// Streams the listing of everything `source` holds into `sink`, in large blocks, so that
// memory use stays the same whatever the size of the source.
ListingWriteResult writeListing(ByteSource& source, ByteSink& sink, const ListingFormat& format,
                                const RunControl& control = {});

} // namespace octavel
