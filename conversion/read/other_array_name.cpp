/*
 * Tells whether a listing opens as expected but for its array's name, by writing the opening with
 * other names and comparing it with the text in view. Two trial openings show where the name
 * starts, and the name found there goes into a third, which the text must match in full. Nothing
 * here advances the input, so the fault's place is an offset from here().
 */
#include "conversion/read/other_array_name.h"

#include "conversion/base/block_size.h"
#include "conversion/base/messages.h"
#include "conversion/read/lenient_text.h"

#include <algorithm>
#include <string>

namespace octavel::detail {

namespace {

// Longer names are no one's.
constexpr std::size_t kMaxName = 256;

CArrayDeclaration named(const CArrayDeclaration& declaration, std::string name)
{
    CArrayDeclaration renamed = declaration;
    renamed.name = std::move(name);
    return renamed;
}

// The option that writes the form.
std::string_view optionOf(CArrayDeclaration::Form form)
{
    switch (form) {
    case CArrayDeclaration::Form::StringLiterals:
        return "--c-string";
    case CArrayDeclaration::Form::Assembler:
        return "--asm";
    case CArrayDeclaration::Form::Values:
        break;
    }
    return "--c-array";
}

} // namespace

std::optional<ListingFault>
otherArrayName(ListingInput& input, const CArrayDeclaration& declaration, std::string_view lineEnd)
{
    // The name first stands where two openings of other names first differ.
    const std::string one = cArrayOpening(named(declaration, "a"), lineEnd);
    const std::string other = cArrayOpening(named(declaration, "b"), lineEnd);
    // For openings that begin `char a[` and `char b[`, this gives 5.
    const std::size_t nameAt = static_cast<std::size_t>(
        std::mismatch(one.begin(), one.end(), other.begin(), other.end()).first - one.begin());
    const std::size_t inView = input.ensure(nameAt + kMaxName);
    const std::string_view text = input.view();
    // Text that ends before the name is turned away too, which keeps the substr() at nameAt below
    // within range.
    if (inView <= nameAt || text.substr(0, nameAt) != std::string_view(one).substr(0, nameAt)) {
        return std::nullopt;
    }
    const std::string found(
        text.substr(nameAt, countWhile(text, nameAt, kMaxName, isIdentifierCharacter)));
    // With the expected name in place, the difference lies elsewhere and the caller's own fault
    // stands.
    if (found.empty() || found == declaration.name) {
        return std::nullopt;
    }
    const std::string opening = cArrayOpening(named(declaration, found), lineEnd);
    if (opening.size() > kBlockSize || input.ensure(opening.size()) < opening.size() ||
        !input.view().starts_with(opening)) {
        return std::nullopt;
    }
    // Only the line and column are kept from faultAt(); the problem text says the rest.
    ListingFault fault = input.faultAt(nameAt, {});
    fault.expected.clear();
    fault.found.clear();
    fault.problem = messages::otherArrayName(found, declaration.name, optionOf(declaration.form));
    return fault;
}

} // namespace octavel::detail
