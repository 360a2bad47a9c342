/*
 * Compares the rest of a listing with the ending expected of it, part by part. The first part that
 * differs decides the result, with its offset from the start of the text and what belonged there;
 * a full match gives the length passed.
 */
#include "conversion/read/listing_ending.h"

#include "conversion/base/messages.h"

#include <algorithm>
#include <charconv>

namespace octavel::detail {

Attempt matchEnding(std::string_view text, std::string_view head, const std::string* tail,
                    std::uint64_t expectedCount, bool zeroFits, std::uint64_t& count,
                    std::optional<std::uint64_t> allValues)
{
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (i >= text.size() || text[i] != head[i]) {
            return {false, i, messages::shownCharacter(head[i]), {}};
        }
    }
    std::size_t at = head.size();
    if (tail != nullptr) {
        const std::size_t digits = std::min(text.size() - at, kMaxCountDigits);
        const char* start = text.data() + at;
        const auto [end, error] = std::from_chars(start, start + digits, count);
        const std::string_view found(start, static_cast<std::size_t>(end - start));
        // Comes before the general check, which would report the same count as merely a wrong one.
        if (error == std::errc() && allValues && found == std::to_string(*allValues)) {
            return {false, 0, messages::expectedNul(), {}, true};
        }
        // The digits are compared as text, so 012 does not pass for 12 though both parse to the
        // same number. Without a digit, `found` is empty.
        if (error != std::errc() ||
            (found != std::to_string(expectedCount) && !(zeroFits && found == "0"))) {
            return {false, at, messages::expectedByteCount(expectedCount),
                    found.empty() ? std::string() : messages::shownText(found)};
        }
        at += found.size();
        for (const char c : *tail) {
            if (at >= text.size() || text[at] != c) {
                return {false, at, messages::shownCharacter(c), {}};
            }
            ++at;
        }
    }
    if (at < text.size()) {
        return {false, at, std::string(messages::listingEnd()), {}};
    }
    return {true, at, {}, {}};
}

} // namespace octavel::detail
