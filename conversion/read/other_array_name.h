#pragma once

#include "conversion/format/c_array_declaration.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <optional>
#include <string_view>

namespace octavel::detail {

// Where the text from here, a strict listing's start, opens as `declaration` does but for the
// array's name, the fault that names the array and the option that reads it; none otherwise.
std::optional<ListingFault>
otherArrayName(ListingInput& input, const CArrayDeclaration& declaration, std::string_view lineEnd);

} // namespace octavel::detail
