#include "conversion/base/hex_digits.h"
#include "conversion/base/messages.h"
#include "conversion/format/line_layout.h"
#include "conversion/read/array_choice.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/declaration_text.h"
#include "conversion/read/learned_patterns.h"
#include "conversion/read/lenient_text.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"

#include <algorithm>
#include <optional>
#include <string>

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

// As much text in view as makes the learned patterns' runs long; far more than a value, a name
// or a count needs.
constexpr std::size_t kLookahead = std::size_t{32} * 1024;
// The most digits of one value that a fault shows.
constexpr std::size_t kShownDigits = 16;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

static_assert(PatternDecoder::kSlack <= ListingInput::kSlack);

// A suffix that begins with the separator, or that a value could begin with after its blanks,
// is one only before the line end of a line that another follows: the last line has none.
bool suffixNeedsLineEnd(const ListingSettings& settings)
{
    const std::string_view suffix = settings.lineSuffix;
    if (suffix.empty() || suffix == std::string_view(&kSeparator, 1)) {
        return false;
    }
    const std::string_view lead =
        suffix.substr(std::min(suffix.find_first_not_of(" \t"), suffix.size()));
    return suffix.front() == kSeparator ||
           (!lead.empty() &&
            (isHexDigit(lead.front()) ||
             (!settings.valuePrefix.empty() && beginsWithAnyCase(lead, settings.valuePrefix))));
}

// Whether text that matches a learned pattern reads as the general rules would read it: the
// rules then look at nothing past a piece, and nothing that stands at a digit's place decides
// anything but the value, since no line prefix or suffix holds a hex digit and no value prefix
// begins with two.
bool patternsReadAsTheRules(const ListingSettings& settings)
{
    const auto noHexDigit = [](std::string_view text) {
        return std::none_of(text.begin(), text.end(), isHexDigit);
    };
    const std::string_view prefix = settings.valuePrefix;
    const bool prefixFits =
        prefix.empty() || !isHexDigit(prefix[0]) || (prefix.size() > 1 && !isHexDigit(prefix[1]));
    return prefixFits && noHexDigit(settings.linePrefix) && noHexDigit(settings.lineSuffix) &&
           !suffixNeedsLineEnd(settings);
}

// A value's text as a fault shows it, cut after kShownDigits digits or characters.
std::string shownValue(std::string_view text, std::size_t prefixSize)
{
    return text.size() > prefixSize + kShownDigits
               ? messages::shownText(text.substr(0, prefixSize + kShownDigits)) + "..."
               : messages::shownText(text);
}

class LenientReader {
public:
    LenientReader(ListingInput& input, ByteOutput& output, const ListingFormat& format,
                  ListingFault& fault, LearnedRepeats repeats)
        : input_(input), output_(output), fault_(fault), linePrefix_(format.settings.linePrefix),
          valuePrefix_(format.settings.valuePrefix), suffix_(format.settings.lineSuffix),
          declaration_(format.declaration),
          suffixNeedsLineEnd_(suffixNeedsLineEnd(format.settings)),
          learns_(repeats == LearnedRepeats::Taken && patternsReadAsTheRules(format.settings)),
          arrays_(input, fault, format.declaration ? format.declaration->name : std::string())
    {
    }

    Failure read()
    {
        input_.ensure(kLookahead);
        if (input_.view().starts_with(kByteOrderMark)) {
            input_.advanceInLine(kByteOrderMark.size());
        }
        input_.ensure(kLookahead);
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        const TextOpening opening = textOpening(input_.view(), linePrefix_, valuePrefix_);
        inDeclaration_ = declaration_.has_value() || opening.declares;
        plainHex_ = !inDeclaration_;
        if (inDeclaration_) {
            if (opening.wordSize > 0) {
                firstWord_ = input_.faultAt(opening.at, messages::expectedValue());
                firstWord_->found =
                    shownValue(input_.view().substr(opening.at, opening.wordSize), 0);
            }
            // The word is a mistyped value only where nothing else made a declaration.
            if (const Failure failure = arrays_.toArray(declaration_ ? std::nullopt : firstWord_);
                failure != Failure::None) {
                return failure;
            }
            closing_ = arrays_.array().closing;
        }
        skipLinePrefix();
        for (;;) {
            // Every learned piece begins right after a value.
            if (after_ == After::Value && !passedSinceValue_ && learns_) {
                if (const Failure failure = takeRepeated(); failure != Failure::None) {
                    return failure;
                }
            }
            const std::size_t inView = input_.ensure(kLookahead);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (inView == 0) {
                return inDeclaration_ ? fail(0, messages::shownCharacter(closing_)) : finish();
            }
            if (const Failure failure = takeNext(); failure != Failure::None || done_) {
                return failure;
            }
        }
    }

private:
    // What the reader passed last of what the rules between values care about: a value needs
    // a separator or a line end after the one before it, but for plain hex, and a separator
    // needs a value before it, with no other separator since.
    enum class After { Start, Value, LineEnd, Separator };

    // What stands next, up to the next value or past it, or past the end of the array.
    Failure takeNext()
    {
        const std::string_view text = input_.view();
        const char c = text[0];
        // The given texts first, since they may begin with a blank, the separator or "}".
        if (const std::size_t separatorSize = separatorHere(); separatorSize > 0) {
            if (after_ == After::Start || after_ == After::Separator) {
                return fail(0, messages::expectedValue());
            }
            if (state_ == ValueState::LongRun) {
                return fail(0, messages::expectedLineEndAfterRun());
            }
            after_ = After::Separator;
            leavePlainHex();
            pass(separatorSize);
            return Failure::None;
        }
        if (!valuePrefix_.empty() && beginsWithAnyCase(text, valuePrefix_) &&
            opensValue(text, valuePrefix_)) {
            return takeValue();
        }
        if (isBlank(c)) {
            pass(1);
            atLineStart_ = false;
            return Failure::None;
        }
        if (c == '\n' || (c == '\r' && text.size() > 1 && text[1] == '\n')) {
            pass(c == '\r' ? 2 : 1);
            if (after_ == After::Value) {
                after_ = After::LineEnd;
            }
            atLineStart_ = true;
            skipLinePrefix();
            return Failure::None;
        }
        if (inDeclaration_ && c == closing_) {
            // Where the 0 of --nul would have stood, for the count to show it missing.
            nulPlace_ = input_.faultAt(0, messages::expectedNul());
            input_.advance(1);
            done_ = true;
            if (const Failure failure = checkAfterClosing(); failure != Failure::None) {
                return failure;
            }
            return finishDeclaration();
        }
        if (const std::size_t opening = commentOpening(text); opening > 0) {
            atLineStart_ = false;
            return passComment(opening);
        }
        if (inDeclaration_ && c == '#') {
            fault_ = input_.faultAt(0, messages::expectedValueNotDirective());
            fault_.found = messages::shownText(
                text.substr(0, 1 + countWhile(text, 1, kShownDigits, isIdentifierCharacter)));
            return Failure::Fault;
        }
        if (inDeclaration_ && (c == '{' || c == '[')) {
            return fail(0, messages::expectedValueNotNestedArray());
        }
        return takeValue();
    }

    Failure fail(std::size_t offset, std::string_view expected)
    {
        fault_ = input_.faultAt(offset, expected);
        return Failure::Fault;
    }

    Failure failShowing(std::size_t offset, std::string_view expected, std::string found)
    {
        fault_ = input_.faultAt(offset, expected);
        fault_.found = std::move(found);
        return Failure::Fault;
    }

    // Passes text between values, which the patterns learn.
    void pass(std::size_t count)
    {
        if (learns_) {
            patterns_.passed(input_.view().substr(0, count));
        }
        input_.advance(count);
        passedSinceValue_ = true;
    }

    // The line prefix where it stands at a line's start, before or after blanks.
    void skipLinePrefix()
    {
        if (linePrefix_.empty()) {
            return;
        }
        for (;;) {
            input_.ensure(linePrefix_.size());
            if (input_.view().starts_with(linePrefix_)) {
                pass(linePrefix_.size());
                return;
            }
            if (input_.inView() == 0 || !isBlank(*input_.here())) {
                return;
            }
            pass(1);
            atLineStart_ = false;
        }
    }

    Failure passComment(std::size_t opening)
    {
        const bool toLineEnd = input_.here()[1] == '/';
        pass(opening);
        for (;;) {
            const std::size_t inView = input_.ensure(kLookahead);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (inView == 0) {
                return toLineEnd ? Failure::None : fail(0, "*/");
            }
            const std::string_view text = input_.view();
            // A line comment ends before its line end, which counts as one.
            const std::size_t end = text.find(toLineEnd ? "\n" : "*/");
            if (end != std::string_view::npos) {
                pass(toLineEnd ? end : end + 2);
                return Failure::None;
            }
            // A "*" last in view may begin the "*/".
            pass(toLineEnd || inView == 1 ? inView : inView - 1);
        }
    }

    // The length of the separator or of the line suffix, which stands for one, where either
    // stands here; 0 where neither does.
    [[nodiscard]] std::size_t separatorHere() const
    {
        const std::string_view text = input_.view();
        if (!suffix_.empty() && text.starts_with(suffix_) &&
            (!suffixNeedsLineEnd_ || endsALineBeforeAnother(suffix_.size()))) {
            return suffix_.size();
        }
        return text[0] == kSeparator ? 1 : 0;
    }

    // Whether only blanks stand between `offset` bytes from here and the end of the line, and
    // another line follows that does not close the array.
    [[nodiscard]] bool endsALineBeforeAnother(std::size_t offset) const
    {
        const std::string_view text = input_.view();
        offset += countWhile(text, offset, text.size(), isBlank);
        const bool lineEnd = offset < text.size() &&
                             (text[offset] == '\n' || text.substr(offset).starts_with("\r\n"));
        if (!lineEnd) {
            return false;
        }
        offset += countWhile(text, offset, text.size(),
                             [](char c) { return isBlank(c) || c == '\r' || c == '\n'; });
        return offset < text.size() && text[offset] != (inDeclaration_ ? closing_ : '}');
    }

    void leavePlainHex()
    {
        if (plainHex_) {
            plainHex_ = false;
            // Nothing learned of plain hex may repeat after it.
            patterns_ = LearnedPatterns();
        }
    }

    Failure takeValue()
    {
        const std::string_view text = input_.view();
        const bool prefixed = !valuePrefix_.empty() && beginsWithAnyCase(text, valuePrefix_);
        const std::size_t digitsAt = prefixed ? valuePrefix_.size() : 0;
        const std::size_t digits = countWhile(text, digitsAt, kShownDigits + 1, isHexDigit);
        bool runGoesOn = false;
        if (after_ == After::Value && !passedSinceValue_ && isHexDigit(text[0])) {
            // More digits right after a value: a run of plain hex goes on, or the value is
            // longer than a byte, which the rules saw when they took it.
            runGoesOn =
                plainHex_ && (state_ == ValueState::LineStartPair || state_ == ValueState::LongRun);
            if (!runGoesOn) {
                return failLongerValue(text);
            }
            if (prefixed) {
                return fail(0, messages::expectedSeparator(kSeparator, suffix_));
            }
        } else if (after_ == After::Value) {
            if (prefixed || digits == 0 || state_ == ValueState::Prefixed) {
                return fail(0, messages::expectedSeparator(kSeparator, suffix_));
            }
            if (state_ == ValueState::LongRun) {
                return fail(0, messages::expectedLineEndAfterRun());
            }
        }
        if (!prefixed && inDeclaration_ && !valuePrefix_.empty()) {
            return failUnprefixed(text);
        }
        // A text that gave its values the prefix gave it to all: 13 after 0x0A is C's decimal
        // number, and 0x41 among plain pairs no pair of them.
        if (prefixedValues_ && *prefixedValues_ != prefixed) {
            return prefixed ? failShowing(0, messages::expectedByte({}, false),
                                          shownValue(text.substr(0, digitsAt + digits), digitsAt))
                            : failUnprefixed(text);
        }
        std::size_t taken = 2;
        if (prefixed) {
            if (digits > 2) {
                return failShowing(0, messages::expectedByte(valuePrefix_, inDeclaration_),
                                   shownValue(text.substr(0, digitsAt + digits), digitsAt));
            }
            if (digits == 0 || (digits == 1 && !inDeclaration_)) {
                return fail(digitsAt + digits, messages::expectedHexDigit());
            }
            taken = digits;
        } else {
            if (digits < 2) {
                return fail(digits, messages::expectedHexDigit());
            }
            // Longer runs of plain hex are bytes in order only as xxd -p and bytes.hex() write
            // them, one to a line; elsewhere they may be words of either byte order.
            if (!runGoesOn && digits > 2 && !(plainHex_ && atLineStart_)) {
                return failShowing(0, messages::expectedByte({}, false),
                                   shownValue(text.substr(0, digits), 0));
            }
        }
        char* byte = output_.room(1);
        if (byte == nullptr) {
            return Failure::Write;
        }
        const char* digitText = text.data() + digitsAt;
        last_ = taken == 1 ? hex::anyCaseDigitValue(digitText[0])
                           : static_cast<std::uint8_t>(hex::anyCaseDigitValue(digitText[0]) << 4 |
                                                       hex::anyCaseDigitValue(digitText[1]));
        *byte = static_cast<char>(last_);
        output_.grew(1);
        ++values_;
        prefixedValues_ = prefixed;
        const ValueState after = prefixed       ? ValueState::Prefixed
                                 : runGoesOn    ? ValueState::LongRun
                                 : atLineStart_ ? ValueState::LineStartPair
                                                : ValueState::Pair;
        if (prefixed) {
            leavePlainHex();
        }
        const std::string_view valueText = text.substr(0, digitsAt + taken);
        if (learns_ && taken == 2) {
            patterns_.took(valueText, state_, after);
        } else if (learns_) {
            patterns_.forget();
        }
        lastValueText_.assign(valueText);
        input_.advanceInLine(valueText.size());
        state_ = after;
        after_ = After::Value;
        atLineStart_ = false;
        passedSinceValue_ = false;
        return Failure::None;
    }

    // The value before goes on with the digits here: more than a byte.
    Failure failLongerValue(std::string_view text)
    {
        const bool prefixed = state_ == ValueState::Prefixed;
        const std::string value =
            lastValueText_ +
            std::string(text.substr(0, countWhile(text, 0, kShownDigits + 1, isHexDigit)));
        fault_ = input_.faultBehind(
            lastValueText_.size(),
            messages::expectedByte(prefixed ? std::string_view(valuePrefix_) : std::string_view(),
                                   prefixed && inDeclaration_),
            shownValue(value, prefixed ? valuePrefix_.size() : 0));
        return Failure::Fault;
    }

    // In C a number without the value prefix is decimal, and anything else no byte either.
    Failure failUnprefixed(std::string_view text)
    {
        const std::size_t size = countWhile(text, 0, kShownDigits, isIdentifierCharacter);
        if (size == 0) {
            return fail(0, messages::expectedValue());
        }
        return failShowing(0,
                           isDecimalDigit(text[0]) ? messages::expectedHexValue(valuePrefix_)
                                                   : std::string(messages::expectedValue()),
                           messages::shownText(text.substr(0, size)));
    }

    // Runs of values that repeat a learned line or value, at full speed.
    Failure takeRepeated()
    {
        for (;;) {
            std::size_t taken = 0;
            const LearnedPattern* pattern = patterns_.line(state_);
            if (pattern != nullptr) {
                if (const Failure failure = repeat(*pattern, taken); failure != Failure::None) {
                    return failure;
                }
            }
            pattern = taken == 0 ? patterns_.value(state_) : nullptr;
            if (pattern != nullptr) {
                if (const Failure failure = repeat(*pattern, taken); failure != Failure::None) {
                    return failure;
                }
            }
            if (taken == 0) {
                return Failure::None;
            }
        }
    }

    Failure repeat(const LearnedPattern& pattern, std::size_t& taken)
    {
        const Repeats repeats = takeRepeats(pattern, input_, output_, kLookahead);
        if (repeats.pieces > 0) {
            taken += repeats.pieces;
            values_ += repeats.pieces * pattern.decoder.valuesPerPiece();
            last_ = repeats.last;
            lastValueText_ = repeats.lastValue;
            patterns_.repeated(pattern, repeats.pieces);
            passedSinceValue_ = false;
            atLineStart_ = false;
        }
        return repeats.failure;
    }

    // Right after the closing bracket the declaration ends or goes on: a ";", another
    // declarator, Python's ")", a comment or a line end. Anything else, more values after a
    // stray brace or an operator that adds an array, would leave bytes unread.
    Failure checkAfterClosing()
    {
        bool punctuated = false; // a "," ")" or "]" passed: no value may follow it
        for (;;) {
            input_.ensure(2);
            const std::string_view text = input_.view();
            if (text.empty()) {
                return Failure::None;
            }
            const char c = text[0];
            if (c == ' ' || c == '\t' || c == '\r' || (punctuated && c == '\n')) {
                input_.advance(1);
                continue;
            }
            if (punctuated && isDecimalDigit(c)) {
                return fail(0, messages::listingEnd());
            }
            if (c == ',' || c == ')' || c == ']') {
                // Passed here, the rest of the text begins after it, as a next declarator.
                input_.advance(1);
                punctuated = true;
                continue;
            }
            if (punctuated || c == ';' || c == '\n' || commentOpening(text) > 0) {
                return Failure::None;
            }
            return fail(0, messages::expectedSeparator(';', ""));
        }
    }

    // After the closing bracket: the rest of the text must define no other array, or none of
    // the name read, and the count must tell an empty source's stand-in 0 from a real one and
    // show values lost or added.
    Failure finishDeclaration()
    {
        if (const Failure failure = finish(); failure != Failure::None) {
            return failure;
        }
        // A compiler fills the elements that the values leave out with zeros.
        if (const std::optional<DeclaredCount>& size = arrays_.array().size;
            size && size->value != values_) {
            fault_ = {size->line,
                      size->column,
                      messages::elementCount(values_),
                      messages::shownText(size->digits),
                      {}};
            return Failure::Fault;
        }
        if (const Failure failure = arrays_.passRest(); failure != Failure::None) {
            return failure;
        }
        const DeclaredCount& count = arrays_.count();
        return count.digits.empty() ? Failure::None : checkCount(count);
    }

    // A single 0 value with the count 0 is an empty source's stand-in, as Octavel writes it;
    // any other count must be that of the values read.
    Failure checkCount(const DeclaredCount& count)
    {
        const std::uint64_t written = output_.written();
        const bool nulDropped = declaration_ && declaration_->appendNul;
        if (count.value == std::uint64_t{0} && written == 1 && last_ == 0 && !nulDropped) {
            output_.dropLast();
            return Failure::None;
        }
        if (count.value == written) {
            return Failure::None;
        }
        // Counting every value, the 0 that --nul took off among them, the count shows it missing.
        if (nulDropped && count.value == written + 1) {
            fault_ = nulPlace_;
            return Failure::Fault;
        }
        fault_ = {count.line,
                  count.column,
                  messages::expectedByteCount(written),
                  messages::shownText(count.digits),
                  {}};
        return Failure::Fault;
    }

    Failure finish()
    {
        if (declaration_ && declaration_->appendNul) {
            if (values_ == 0 || last_ != 0) {
                fault_ = nulPlace_;
                return Failure::Fault;
            }
            output_.dropLast();
        }
        return Failure::None;
    }

    ListingInput& input_;
    ByteOutput& output_;
    ListingFault& fault_;
    const std::string& linePrefix_;
    const std::string& valuePrefix_;
    const std::string& suffix_;
    const std::optional<CArrayDeclaration>& declaration_;
    bool suffixNeedsLineEnd_;
    bool learns_;
    ArrayChoice arrays_;
    LearnedPatterns patterns_;

    bool inDeclaration_ = false; // the values stand in a C array
    bool done_ = false;          // the array ended
    char closing_ = '}';
    std::optional<ListingFault> firstWord_;
    ListingFault nulPlace_;

    After after_ = After::Start;
    ValueState state_ = ValueState::None;
    bool passedSinceValue_ = false;
    bool atLineStart_ = true;
    bool plainHex_ = true;               // no declaration, and no separator and no value prefix yet
    std::optional<bool> prefixedValues_; // whether the values so far had the value prefix
    std::string lastValueText_;
    std::uint64_t values_ = 0;
    std::uint8_t last_ = 0;
};

} // namespace

std::size_t lenientLookahead(const ListingFormat& format)
{
    return std::max(
        {format.settings.linePrefix.size(), format.settings.lineSuffix.size(), kLookahead});
}

ListingReadResult::Failure readLenient(ListingInput& input, ByteOutput& output,
                                       const ListingFormat& format, ListingFault& fault,
                                       LearnedRepeats repeats)
{
    return LenientReader(input, output, format, fault, repeats).read();
}

} // namespace octavel::detail
