#pragma once

#include "conversion/read/attempt.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace octavel::detail {

// The most digits a declaration's count can have: 2^64 - 1 in decimal.
inline constexpr std::size_t kMaxCountDigits = 20;

// The end of a listing in `text`, all that is in view of it: `head`, then with a declaration
// the count of the bytes and `tail` (no `tail`, no count), and nothing after them. The count
// must be written as `expectedCount`, or as 0 where `zeroFits`; `count` gets what stood there.
// With --nul, a count of `allValues` shows the 0 missing after the values, at the text's start.
Attempt matchEnding(std::string_view text, std::string_view head, const std::string* tail,
                    std::uint64_t expectedCount, bool zeroFits, std::uint64_t& count,
                    std::optional<std::uint64_t> allValues = std::nullopt);

} // namespace octavel::detail
