#pragma once

#include "conversion/format/c_array_declaration.h"
#include "conversion/format/line_layout.h"
#include "conversion/format/listing_settings.h"

#include <optional>
#include <utility>

namespace octavel {

// Everything that decides a listing's text: the four settings, the line end, and the C
// declaration that may stand around the values.
struct ListingFormat {
    // The four settings alone make the window's listing: CR LF and no declaration.
    explicit ListingFormat(ListingSettings listingSettings = startupSettings())
        : settings(std::move(listingSettings))
    {
    }

    // Whether the bytes stand as string literals rather than as a list of values.
    [[nodiscard]] bool givesStringLiterals() const
    {
        return declaration && declaration->form == CArrayDeclaration::Form::StringLiterals;
    }

    ListingSettings settings;
    LineEnd lineEnd = LineEnd::CrLf;
    std::optional<CArrayDeclaration> declaration;
};

} // namespace octavel
