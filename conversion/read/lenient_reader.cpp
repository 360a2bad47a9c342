#include "conversion/base/hex_digits.h"
#include "conversion/base/messages.h"
#include "conversion/format/line_layout.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/declaration_text.h"
#include "conversion/read/lenient_text.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"
#include "conversion/read/separated_value.h"

#include <algorithm>
#include <string>

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

class LenientReader {
public:
    LenientReader(ListingInput& input, ByteOutput& output, const ListingFormat& format,
                  ListingFault& fault)
        : input_(input), output_(output), lookahead_(lenientLookahead(format)),
          linePrefix_(format.settings.linePrefix), valuePrefix_(format.settings.valuePrefix),
          suffix_(format.settings.lineSuffix), declaration_(format.declaration),
          separatedValue_(valuePrefix_, suffix_), fault_(fault)
    {
    }

    Failure read()
    {
        inDeclaration_ = declaration_.has_value() || startsWithDeclaration();
        if (inDeclaration_) {
            if (const Failure failure = skipToArray(input_, fault_); failure != Failure::None) {
                return failure;
            }
        }
        skipLinePrefix();
        for (;;) {
            if (after_ == After::Value && takeSeparatedValues() == Failure::Write) {
                return Failure::Write;
            }
            const std::size_t inView = input_.ensure(lookahead_);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (inView == 0) {
                return inDeclaration_ ? fail(0, messages::shownCharacter('}')) : finish();
            }
            // The given texts first, since they may begin with a blank, the separator or "}".
            const char c = *input_.here();
            if (const std::size_t separatorSize = separatorHere(); separatorSize > 0) {
                if (after_ == After::Start || after_ == After::Separator) {
                    return fail(0, messages::expectedValue());
                }
                after_ = After::Separator;
                input_.advance(separatorSize);
            } else if (!valuePrefix_.empty() && startsWithAnyCase(valuePrefix_) &&
                       opensValue(input_.view(), valuePrefix_)) {
                if (const Failure failure = takeValue(); failure != Failure::None) {
                    return failure;
                }
            } else if (isBlank(c)) {
                input_.advanceInLine(1);
            } else if (c == '\n' || (c == '\r' && inView > 1 && input_.here()[1] == '\n')) {
                input_.advance(c == '\r' ? 2 : 1);
                if (after_ == After::Value) {
                    after_ = After::LineEnd;
                }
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
    // What the reader passed last of what the rules between values care about: a value needs
    // a separator or a line end after the one before it, and a separator needs a value before
    // it, with no other separator since.
    enum class After { Start, Value, LineEnd, Separator };

    Failure fail(std::size_t offset, std::string_view expected)
    {
        fault_ = input_.faultAt(offset, expected);
        return Failure::Fault;
    }

    [[nodiscard]] bool startsWith(std::string_view text) const
    {
        return input_.view().starts_with(text);
    }
    [[nodiscard]] bool startsWithAnyCase(std::string_view text) const
    {
        return beginsWithAnyCase(input_.view(), text);
    }

    bool startsWithDeclaration()
    {
        input_.ensure(lookahead_);
        return opensDeclaration(input_.view(), linePrefix_, valuePrefix_);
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

    // The length of the separator or of the line suffix, which stands for one, where either
    // stands here; 0 where neither does.
    [[nodiscard]] std::size_t separatorHere() const
    {
        const bool isSuffix =
            !suffix_.empty() && startsWith(suffix_) &&
            (suffix_.front() != kSeparator || endsALineBeforeAnother(suffix_.size()));
        if (isSuffix) {
            return suffix_.size();
        }
        return *input_.here() == kSeparator ? 1 : 0;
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
        if (after_ == After::Value) {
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
                return fail(i, messages::expectedHexDigit());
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
        after_ = After::Value;
        return Failure::None;
    }

    // Right after a value: separated values, as many as stand in a row, at full speed.
    Failure takeSeparatedValues()
    {
        // A local copy, since the bytes written could alias anything the reader holds.
        const SeparatedValue separatedValue = separatedValue_;
        const std::size_t longest = separatedValue.longest();
        for (;;) {
            const std::size_t inView = input_.ensure(longest + ByteOutput::kMaxRoom);
            if (inView < longest) {
                return Failure::None;
            }
            char* out = output_.room(ByteOutput::kMaxRoom);
            if (out == nullptr) {
                return Failure::Write;
            }
            const std::string_view text = input_.view();
            const std::size_t last = inView - longest;
            std::size_t at = 0;
            std::size_t taken = 0;
            while (at <= last && taken < ByteOutput::kMaxRoom) {
                const std::size_t size = separatedValue.matchAt(text.substr(at), out[taken]);
                if (size == 0) {
                    break;
                }
                ++taken;
                at += size;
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

    // After the closing brace, the count tells an empty source's stand-in 0 from a real one
    // and shows values lost or added; the rest is the text's own business.
    Failure finishDeclaration()
    {
        if (const Failure failure = finish(); failure != Failure::None) {
            return failure;
        }
        DeclaredCount count;
        if (const Failure failure = findDeclaredCount(input_, count); failure != Failure::None) {
            return failure;
        }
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
        fail(count.at, messages::expectedByteCount(written));
        fault_.found = messages::shownText(count.digits);
        return Failure::Fault;
    }

    Failure finish()
    {
        if (declaration_ && declaration_->appendNul) {
            if (values_ == 0 || last_ != 0) {
                return fail(0, messages::expectedNul());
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
    SeparatedValue separatedValue_;
    ListingFault& fault_;
    bool inDeclaration_ = false; // the values stand in a C array
    After after_ = After::Start;
    std::uint64_t values_ = 0;
    std::uint8_t last_ = 0;
};

} // namespace

std::size_t lenientLookahead(const ListingFormat& format)
{
    return std::max(
        {format.settings.linePrefix.size(), format.settings.lineSuffix.size(),
         SeparatedValue::longest(format.settings.valuePrefix.size()) + ByteOutput::kMaxRoom,
         kCountLookahead});
}

ListingReadResult::Failure readLenient(ListingInput& input, ByteOutput& output,
                                       const ListingFormat& format, ListingFault& fault)
{
    return LenientReader(input, output, format, fault).read();
}

} // namespace octavel::detail
