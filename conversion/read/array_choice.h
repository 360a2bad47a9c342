#pragma once

#include "conversion/read/declaration_text.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace octavel::detail {

// Which array of a text lenient reading reads: the only one, or the one named. Every array the
// text defines is noted, so that a text of several is refused with their names and lines
// instead of giving one of them as if it were all.
class ArrayChoice {
public:
    // `wanted` names the array to read; empty, the text must define one alone.
    ArrayChoice(ListingInput& input, ListingFault& fault, std::string wanted)
        : input_(input), fault_(fault), wanted_(std::move(wanted)), text_(input, fault)
    {
    }

    // Past the opening of the array to read. `firstWord` is the fault at the word that made
    // the text a declaration, where nothing else did.
    ListingReadResult::Failure toArray(const std::optional<ListingFault>& firstWord);
    [[nodiscard]] const DeclaredArray& array() const { return array_; }

    // After the array's closing bracket, the rest of the text, which must define no other
    // array, or none of the name read.
    ListingReadResult::Failure passRest();
    [[nodiscard]] const DeclaredCount& count() const { return text_.count(); }

private:
    ListingReadResult::Failure skipValues(const DeclaredArray& array);
    void note(const DeclaredArray& array);

    ListingInput& input_;
    ListingFault& fault_;
    std::string wanted_;
    DeclarationText text_;
    DeclaredArray array_;
    std::uint64_t arrays_ = 0;
    std::vector<std::string> shownArrays_;
    std::uint64_t wantedArrays_ = 0;
    std::vector<std::uint64_t> wantedLines_;
};

} // namespace octavel::detail
