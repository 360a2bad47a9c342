#pragma once

#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The C text that other tools write around a listing's values, which lenient reading passes
// over: the declaration up to the array's opening brace, and after the closing one the count of
// the bytes that the text may give.
namespace octavel::detail {

// "_len", blanks, "=", blanks, the digits and ";", with blanks limited to what one view holds.
inline constexpr std::size_t kCountLookahead = 128;

// Text that opens with a word, a directive or a comment where no value or line prefix stands
// is taken for a C declaration.
bool opensDeclaration(std::string_view text, std::string_view linePrefix,
                      std::string_view valuePrefix);

// Past the first "{" of the declaration's own text, not one in a comment or a quoted text.
ListingReadResult::Failure skipToArray(ListingInput& input, ListingFault& fault);

// The count of the bytes as NAME_len = N; gives it after the array.
struct DeclaredCount {
    std::string_view digits; // as they stand; none where the text gives no count to check
    std::size_t at = 0;      // bytes from here
    std::optional<std::uint64_t> value; // none where no listing could have that many bytes
};

// The first count after the array, up to where another array begins. Only a plain decimal
// number is a count to check: sizeof a or 0x10 are none.
ListingReadResult::Failure findDeclaredCount(ListingInput& input, DeclaredCount& count);

} // namespace octavel::detail
