#include "conversion/base/hex_digits.h"
#include "conversion/base/messages.h"
#include "conversion/format/line_layout.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_ending.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

constexpr std::size_t kMaxBlanks = 4; // behind a separator, in the quick way
constexpr std::string_view kCountName = "_len";
// "_len", blanks, "=", blanks, the digits and ";", with blanks limited to what one view holds.
constexpr std::size_t kCountLookahead = 128;

char lowercase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool beginsWithAnyCase(std::string_view text, std::string_view pattern)
{
    return text.size() >= pattern.size() &&
           std::equal(pattern.begin(), pattern.end(), text.begin(),
                      [](char a, char b) { return lowercase(a) == lowercase(b); });
}

class LenientReader {
public:
    LenientReader(ListingInput& input, ByteOutput& output, const ListingFormat& format,
                  ListingFault& fault)
        : input_(input), output_(output), lookahead_(lenientLookahead(format)),
          linePrefix_(format.settings.linePrefix), valuePrefix_(format.settings.valuePrefix),
          suffix_(format.settings.lineSuffix), declaration_(format.declaration), fault_(fault)
    {
    }

    Failure read()
    {
        inDeclaration_ = declaration_.has_value() || startsWithDeclaration();
        if (inDeclaration_) {
            if (const Failure failure = skipToTheArray(); failure != Failure::None) {
                return failure;
            }
        }
        skipLinePrefix();
        for (;;) {
            if (afterValue_ && !separated_ && takeSeparatedValues() == Failure::Write) {
                return Failure::Write;
            }
            const std::size_t inView = input_.ensure(lookahead_);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (inView == 0) {
                return inDeclaration_ ? fail(0, messages::shownCharacter('}')) : finish();
            }
            // The given texts first, since they may begin with a blank, "," or "}".
            const char c = *input_.here();
            const bool isSuffix =
                !suffix_.empty() && startsWith(suffix_) &&
                (suffix_.front() != kSeparator || endsALineBeforeAnother(suffix_.size()));
            if (isSuffix || c == kSeparator) {
                if (!afterValue_ || hadSeparator_) {
                    return fail(0, messages::kExpectedValue);
                }
                hadSeparator_ = separated_ = true;
                input_.advance(isSuffix ? suffix_.size() : 1);
            } else if (!valuePrefix_.empty() && startsWithAnyCase(valuePrefix_) && opensValue(0)) {
                if (const Failure failure = takeValue(); failure != Failure::None) {
                    return failure;
                }
            } else if (isBlank(c)) {
                input_.advanceInLine(1);
            } else if (c == '\n' || (c == '\r' && inView > 1 && input_.here()[1] == '\n')) {
                input_.advance(c == '\r' ? 2 : 1);
                separated_ = true;
                skipLinePrefix();
            } else if (inDeclaration_ && c == '}') {
                input_.advance(1);
                return finishDeclaration();
            } else if (const Failure failure = takeValue(); failure != Failure::None) {
                return failure;
            }
        }
    }

private:
    Failure fail(std::size_t offset, std::string_view expected)
    {
        fault_ = input_.faultAt(offset, expected);
        return Failure::Fault;
    }

    // The text in view from `at` bytes on.
    [[nodiscard]] std::string_view view(std::size_t at = 0) const
    {
        return {input_.here() + at, input_.inView() - at};
    }
    [[nodiscard]] bool startsWith(std::string_view text) const { return view().starts_with(text); }
    [[nodiscard]] bool startsWithAnyCase(std::string_view text) const
    {
        return beginsWithAnyCase(view(), text);
    }

    // The line prefix where it stands at a line's start, before or after blanks.
    void skipLinePrefix()
    {
        if (linePrefix_.empty()) {
            return;
        }
        for (;;) {
            input_.ensure(linePrefix_.size());
            if (startsWith(linePrefix_)) {
                input_.advance(linePrefix_.size());
                return;
            }
            if (input_.inView() == 0 || !isBlank(*input_.here())) {
                return;
            }
            input_.advance(1);
        }
    }

    // Text that opens with a word, a directive or a comment where no value or line prefix
    // stands is taken for a C declaration, as other tools write one around the values.
    bool startsWithDeclaration()
    {
        const std::size_t inView = input_.ensure(lookahead_);
        const char* text = input_.here();
        std::size_t at = 0;
        while (at < inView && (isBlank(text[at]) || text[at] == '\r' || text[at] == '\n')) {
            ++at;
        }
        if (at == inView) {
            return false;
        }
        const char first = text[at];
        const bool opensWord = first == '_' || first == '#' || first == '/' ||
                               (lowercase(first) >= 'a' && lowercase(first) <= 'z');
        const std::size_t blanks = linePrefix_.find_first_not_of(" \t");
        const std::string_view prefixText = blanks == std::string::npos
                                                ? std::string_view()
                                                : std::string_view(linePrefix_).substr(blanks);
        const bool opensLinePrefix = !prefixText.empty() && view(at).starts_with(prefixText);
        return opensWord && !opensLinePrefix && !opensValue(at);
    }

    // Whether a value, with or without its prefix, stands `at` bytes from here.
    [[nodiscard]] bool opensValue(std::size_t at) const
    {
        const char* text = input_.here() + at;
        const std::size_t inView = input_.inView() - at;
        const std::size_t digitsAt =
            !valuePrefix_.empty() && beginsWithAnyCase(view(at), valuePrefix_) ? valuePrefix_.size()
                                                                               : 0;
        return inView >= digitsAt + 2 &&
               hex::anyCaseDigitValue(text[digitsAt]) != hex::kNotADigit &&
               hex::anyCaseDigitValue(text[digitsAt + 1]) != hex::kNotADigit;
    }

    // Past the first "{" of the declaration's own text, not one in a comment or a quoted text.
    Failure skipToTheArray()
    {
        for (;;) {
            const std::size_t inView = input_.ensure(2);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (inView == 0) {
                return fail(0, messages::shownCharacter('{'));
            }
            const char* text = input_.here();
            std::string_view closing;
            if (inView > 1 && text[0] == '/' && (text[1] == '/' || text[1] == '*')) {
                closing = text[1] == '/' ? "\n" : "*/";
                input_.advance(2);
            } else if (text[0] == '"' || text[0] == '\'') {
                closing = text[0] == '"' ? "\"" : "'";
                input_.advance(1);
            } else {
                input_.advance(1);
                if (text[0] == '{') {
                    return Failure::None;
                }
                continue;
            }
            if (const Failure failure = skipPast(closing); failure != Failure::None) {
                return failure;
            }
        }
    }

    // Past `closing`; in quoted text a backslash takes the character after it along.
    Failure skipPast(std::string_view closing)
    {
        const bool quoted = closing == "\"" || closing == "'";
        for (;;) {
            const std::size_t inView = input_.ensure(closing.size() + 1);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (inView < closing.size()) {
                return fail(inView,
                            closing == "\n" ? std::string_view("LF") : std::string_view(closing));
            }
            if (startsWith(closing)) {
                input_.advance(closing.size());
                return Failure::None;
            }
            input_.advance(quoted && *input_.here() == '\\' && inView > 1 ? 2 : 1);
        }
    }

    // Whether only blanks stand between `offset` bytes from here and the end of the line, and
    // another line follows: the last line has no suffix, so there it is a value.
    [[nodiscard]] bool endsALineBeforeAnother(std::size_t offset) const
    {
        const char* text = input_.here();
        const std::size_t inView = input_.inView();
        while (offset < inView && isBlank(text[offset])) {
            ++offset;
        }
        const bool lineEnd =
            offset < inView &&
            (text[offset] == '\n' ||
             (text[offset] == '\r' && offset + 1 < inView && text[offset + 1] == '\n'));
        if (!lineEnd) {
            return false;
        }
        while (offset < inView &&
               (isBlank(text[offset]) || text[offset] == '\r' || text[offset] == '\n')) {
            ++offset;
        }
        return offset < inView && text[offset] != '}';
    }

    Failure takeValue()
    {
        if (afterValue_ && !separated_) {
            return fail(0, messages::expectedSeparator(kSeparator, suffix_));
        }
        if (!valuePrefix_.empty() && lowercase(*input_.here()) == lowercase(valuePrefix_.front()) &&
            startsWithAnyCase(valuePrefix_)) {
            input_.advance(valuePrefix_.size());
            input_.ensure(2);
        } else if (inDeclaration_ && !valuePrefix_.empty()) {
            // In C, a number without it is decimal.
            return fail(0, messages::shownText(valuePrefix_));
        }
        const char* text = input_.here();
        for (std::size_t i = 0; i < 2; ++i) {
            if (i >= input_.inView() || hex::anyCaseDigitValue(text[i]) == hex::kNotADigit) {
                return fail(i, messages::kExpectedHexDigit);
            }
        }
        char* byte = output_.room(1);
        if (byte == nullptr) {
            return Failure::Write;
        }
        last_ = static_cast<std::uint8_t>(hex::anyCaseDigitValue(text[0]) << 4 |
                                          hex::anyCaseDigitValue(text[1]));
        *byte = static_cast<char>(last_);
        output_.grew(1);
        ++values_;
        input_.advanceInLine(2);
        afterValue_ = true;
        separated_ = hadSeparator_ = false;
        return Failure::None;
    }

    // The common case at full speed: "," with blanks after it, and a value on the same line;
    // anything else is left to the general way.
    Failure takeSeparatedValues()
    {
        const std::size_t longest = 1 + kMaxBlanks + valuePrefix_.size() + 2;
        // A suffix that begins with "," is the general way's to tell from a separator.
        const bool suffixLikeSeparator = suffix_.size() > 1 && suffix_.front() == kSeparator;
        for (;;) {
            const std::size_t inView = input_.ensure(longest + ByteOutput::kMaxRoom);
            if (inView < longest) {
                return Failure::None;
            }
            char* out = output_.room(ByteOutput::kMaxRoom);
            if (out == nullptr) {
                return Failure::Write;
            }
            // Local copies, since the bytes written could alias anything the reader holds.
            const char* const text = input_.here();
            const std::size_t last = inView - longest;
            std::size_t at = 0;
            std::size_t taken = 0;
            while (at <= last && taken < ByteOutput::kMaxRoom && text[at] == kSeparator &&
                   !(suffixLikeSeparator &&
                     std::string_view(text + at, inView - at).starts_with(suffix_))) {
                std::size_t next = at + 1;
                while (next < at + 1 + kMaxBlanks && isBlank(text[next])) {
                    ++next;
                }
                bool prefixed = true;
                for (const char c : valuePrefix_) {
                    prefixed = prefixed && lowercase(text[next]) == lowercase(c);
                    ++next;
                }
                const std::uint8_t high = hex::anyCaseDigitValue(text[next]);
                const std::uint8_t low = hex::anyCaseDigitValue(text[next + 1]);
                if (!prefixed || ((high | low) & 0xF0) != 0) {
                    break;
                }
                out[taken++] = static_cast<char>(high << 4 | low);
                at = next + 2;
            }
            if (taken == 0) {
                return Failure::None;
            }
            last_ = static_cast<std::uint8_t>(out[taken - 1]);
            output_.grew(taken);
            values_ += taken;
            input_.advanceInLine(at);
        }
    }

    // After the closing brace, the first NAME_len = N tells an empty source's stand-in 0 from
    // a real one, and shows values lost or added; the rest is the text's own business.
    Failure finishDeclaration()
    {
        if (const Failure failure = finish(); failure != Failure::None) {
            return failure;
        }
        for (;;) {
            const std::size_t inView = input_.ensure(kCountLookahead);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            // Another array begins: this one has no count of its own.
            if (inView < kCountName.size() || *input_.here() == '{') {
                return Failure::None;
            }
            if (!startsWith(kCountName)) {
                input_.advance(1);
                continue;
            }
            const char* text = input_.here();
            std::size_t at = kCountName.size();
            const auto skip = [&](auto isSkipped) {
                while (at < inView && isSkipped(text[at])) {
                    ++at;
                }
            };
            skip(isBlank);
            if (at >= inView || text[at] != '=') {
                input_.advance(1);
                continue;
            }
            ++at;
            skip(isBlank);
            const std::size_t digitsAt = at;
            skip([](char c) { return c >= '0' && c <= '9'; });
            const std::string_view digits(text + digitsAt, at - digitsAt);
            skip([](char c) { return c == 'u' || c == 'U' || c == 'l' || c == 'L'; });
            skip(isBlank);
            // Only a plain decimal number is a count to check; sizeof or 0x10 are not.
            if (digits.empty() || at >= inView || text[at] != ';') {
                return Failure::None;
            }
            return checkCount(digits, digitsAt);
        }
    }

    // The count after the array against the values read: a 0 for a single 0 value is an
    // empty source's stand-in, as Octavel writes it.
    Failure checkCount(std::string_view digits, std::size_t digitsAt)
    {
        const std::size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
        const std::string_view number = digits.substr(significant);
        std::uint64_t count = 0;
        const bool fits =
            number.empty() ||
            (number.size() <= kMaxCountDigits &&
             std::from_chars(number.data(), number.data() + number.size(), count).ec ==
                 std::errc());
        const std::uint64_t written = output_.written();
        const bool nulDropped = declaration_ && declaration_->appendNul;
        if (fits && count == 0 && written == 1 && last_ == 0 && !nulDropped) {
            output_.dropLast();
            return Failure::None;
        }
        if (fits && count == written) {
            return Failure::None;
        }
        input_.advance(digitsAt);
        fail(0, messages::expectedByteCount(written));
        fault_.found = messages::shownText(digits);
        return Failure::Fault;
    }

    Failure finish()
    {
        if (declaration_ && declaration_->appendNul) {
            if (values_ == 0 || last_ != 0) {
                return fail(0, messages::kExpectedNul);
            }
            output_.dropLast();
        }
        return Failure::None;
    }

    ListingInput& input_;
    ByteOutput& output_;
    std::size_t lookahead_;
    const std::string& linePrefix_;
    const std::string& valuePrefix_;
    const std::string& suffix_;
    const std::optional<CArrayDeclaration>& declaration_;
    ListingFault& fault_;
    bool afterValue_ = false;
    bool separated_ = false;    // by a separator or a line end since the last value
    bool hadSeparator_ = false; // a separator since the last value
    bool inDeclaration_ = false;
    std::uint64_t values_ = 0;
    std::uint8_t last_ = 0;
};

} // namespace

std::size_t lenientLookahead(const ListingFormat& format)
{
    const std::size_t separatedValue =
        1 + kMaxBlanks + format.settings.valuePrefix.size() + 2 + ByteOutput::kMaxRoom;
    return std::max({format.settings.linePrefix.size(), format.settings.lineSuffix.size(),
                     separatedValue, kCountLookahead});
}

ListingReadResult::Failure readLenient(ListingInput& input, ByteOutput& output,
                                       const ListingFormat& format, ListingFault& fault)
{
    return LenientReader(input, output, format, fault).read();
}

} // namespace octavel::detail
