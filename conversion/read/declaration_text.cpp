#include "conversion/read/declaration_text.h"

#include "conversion/base/messages.h"
#include "conversion/read/lenient_text.h"
#include "conversion/read/listing_ending.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

constexpr std::string_view kCountName = "_len";

// A comment or a quoted text, in which braces are not the array's.
struct Enclosure {
    std::size_t opening = 0; // 0 where none opens the text
    std::string_view closing;
};

Enclosure enclosureOpening(std::string_view text)
{
    if (text.starts_with("//")) {
        return {2, "\n"};
    }
    if (text.starts_with("/*")) {
        return {2, "*/"};
    }
    if (text.starts_with('"')) {
        return {1, "\""};
    }
    if (text.starts_with('\'')) {
        return {1, "'"};
    }
    return {};
}

// Past `closing`; in quoted text a backslash takes the character after it along.
Failure skipPast(ListingInput& input, std::string_view closing, ListingFault& fault)
{
    const bool quoted = closing == "\"" || closing == "'";
    for (;;) {
        const std::size_t inView = input.ensure(closing.size() + 1);
        if (input.failure() != Failure::None) {
            return input.failure();
        }
        if (inView < closing.size()) {
            fault = input.faultAt(inView, closing == "\n" ? messages::shownCharacter('\n')
                                                          : std::string(closing));
            return Failure::Fault;
        }
        if (input.view().starts_with(closing)) {
            input.advance(closing.size());
            return Failure::None;
        }
        input.advance(quoted && *input.here() == '\\' && inView > 1 ? 2 : 1);
    }
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isIntegerSuffix(char c)
{
    return c == 'u' || c == 'U' || c == 'l' || c == 'L';
}

// Zeros in front, however many, leave a count as it is.
std::optional<std::uint64_t> countValue(std::string_view digits)
{
    const std::string_view number =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    std::uint64_t value = 0;
    if (!number.empty() &&
        (number.size() > kMaxCountDigits ||
         std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc())) {
        return std::nullopt;
    }
    return value;
}

} // namespace

bool opensDeclaration(std::string_view text, std::string_view linePrefix,
                      std::string_view valuePrefix)
{
    const std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) {
        return false;
    }
    const char first = text[at];
    const bool opensWord = first == '_' || first == '#' || first == '/' ||
                           (lowercase(first) >= 'a' && lowercase(first) <= 'z');
    // A line prefix may begin with blanks, which the text skipped.
    const std::size_t blanks = linePrefix.find_first_not_of(" \t");
    const std::string_view prefixText =
        blanks == std::string_view::npos ? std::string_view() : linePrefix.substr(blanks);
    const bool opensLinePrefix = !prefixText.empty() && text.substr(at).starts_with(prefixText);
    return opensWord && !opensLinePrefix && !opensValue(text.substr(at), valuePrefix);
}

Failure skipToArray(ListingInput& input, ListingFault& fault)
{
    for (;;) {
        const std::size_t inView = input.ensure(2);
        if (input.failure() != Failure::None) {
            return input.failure();
        }
        if (inView == 0) {
            fault = input.faultAt(0, messages::shownCharacter('{'));
            return Failure::Fault;
        }
        const Enclosure enclosure = enclosureOpening(input.view());
        if (enclosure.opening == 0) {
            const bool opensArray = *input.here() == '{';
            input.advance(1);
            if (opensArray) {
                return Failure::None;
            }
            continue;
        }
        input.advance(enclosure.opening);
        if (const Failure failure = skipPast(input, enclosure.closing, fault);
            failure != Failure::None) {
            return failure;
        }
    }
}

Failure findDeclaredCount(ListingInput& input, DeclaredCount& count)
{
    for (;;) {
        const std::size_t inView = input.ensure(kCountLookahead);
        if (input.failure() != Failure::None) {
            return input.failure();
        }
        // Another array begins: this one has no count of its own.
        if (inView < kCountName.size() || *input.here() == '{') {
            return Failure::None;
        }
        const std::string_view text = input.view();
        if (!text.starts_with(kCountName)) {
            input.advance(1);
            continue;
        }
        std::size_t at = kCountName.size();
        const auto skip = [&](auto isSkipped) {
            while (at < inView && isSkipped(text[at])) {
                ++at;
            }
        };
        skip(isBlank);
        if (at >= inView || text[at] != '=') {
            input.advance(1);
            continue;
        }
        ++at;
        skip(isBlank);
        const std::size_t digitsAt = at;
        skip(isDecimalDigit);
        const std::string_view digits = text.substr(digitsAt, at - digitsAt);
        skip(isIntegerSuffix);
        skip(isBlank);
        if (!digits.empty() && at < inView && text[at] == ';') {
            count = {digits, digitsAt, countValue(digits)};
        }
        return Failure::None;
    }
}

} // namespace octavel::detail
