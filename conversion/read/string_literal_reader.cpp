/*
 * Reads a C array written as string literals of octal escapes back into bytes and accepts no other
 * layout. The reader matches the opening, then one literal after another, and last the closing
 * text, whose count must equal the number of bytes written. A literal is decoded in one step where
 * all its escapes are sound, and escape by escape otherwise, which finds the exact place of a
 * fault. After a full literal, further full lines may be decoded on other threads. A short literal
 * must be the last.
 */
#include "conversion/base/messages.h"
#include "conversion/format/c_array_declaration.h"
#include "conversion/format/line_layout.h"
#include "conversion/format/string_literal_form.h"
#include "conversion/read/attempt.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_ending.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"
#include "conversion/read/parallel_lines.h"
#include "conversion/simd/escape_decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

constexpr std::size_t kPerLine = string_literal_form::kBytesPerLine;
// The text of kPerLine escapes, without the quotes around them.
constexpr std::size_t kLineText = EscapeDecoder::kTextSize;

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The texts around the literals, worked out once from the format.
struct LiteralTexts {
    // The format must have a declaration; it is used without a test. lineEnd has to stay declared
    // before opening, whose initializer reads it.
    explicit LiteralTexts(const ListingFormat& format)
        : lineEnd(LineLayout(format.settings, format.lineEnd).lineEnd()),
          opening(cArrayOpening(*format.declaration, lineEnd))
    {
        closing = cArrayClosingParts(*format.declaration, lineEnd);
        lineClose = string_literal_form::literalEnd(lineEnd);
    }

    [[nodiscard]] std::size_t lookahead() const
    {
        // The longest of the opening, the escapes of a full line, and the ending with its largest
        // count. The extra byte shows whether text follows the ending.
        return std::max({opening.size(), kPerLine * string_literal_form::kEscapeSize,
                         closing.beforeCount.size() + kMaxCountDigits +
                             closing.maxTailSize(kMaxCountDigits) + 1});
    }

    std::string lineEnd;
    std::string opening;
    std::string lineClose; // a literal's closing quote and its line end
    CArrayClosingParts closing;
};

// Reads exactly what the string-literal form writes: one literal of three-digit octal escapes
// to a line, every line but the last full, an empty literal only for no bytes at all.
class StringLiteralReader {
public:
    // A whole line is a quote, the escapes and lineClose. With 64 characters of escapes and a
    // lineClose of 2, it is 67 long and its line break is at 66, its last character. No text is
    // asked for behind the lines, unlike in strict reading, because an opening quote already tells
    // a literal from the ending.
    StringLiteralReader(ListingInput& input, ByteOutput& output, const ListingFormat& format,
                        ListingFault& fault, ReadingThreads threads)
        : input_(input), output_(output),
          texts_(format), wholeLines_{1 + kLineText + texts_.lineClose.size(),
                                      kPerLine,
                                      0,
                                      1,
                                      kLineText + texts_.lineClose.size(),
                                      [this](const char* text, std::size_t lineCount,
                                             std::uint8_t* bytes) {
                                          return decodeLines(text, lineCount, bytes);
                                      }},
          parallel_(wholeLines_, threads), fault_(fault)
    {
    }

    // Each turn starts at the beginning of a line. `first` matters only for an empty literal,
    // which is allowed in the first turn alone.
    Failure read()
    {
        if (const Failure failure = match(texts_.opening); failure != Failure::None) {
            return failure;
        }
        for (bool first = true;; first = false) {
            if (const Failure failure = match("\""); failure != Failure::None) {
                return failure;
            }
            std::size_t escapes = 0;
            if (const Failure failure = takeEscapes(first, escapes); failure != Failure::None) {
                return failure;
            }
            if (const Failure failure = match(texts_.lineClose); failure != Failure::None) {
                return failure;
            }
            // A literal with fewer escapes than a full line can have no other after it, so a
            // further quote is a fault here.
            if (escapes < kPerLine) {
                return takeEnding(nullptr);
            }
            // A long listing's full lines on other threads, where they can be had.
            if (const Failure failure = parallel_.run(input_, output_).failure;
                failure != Failure::None) {
                // Otherwise the input stands behind the lines taken, possibly none, and again at
                // the start of a line.
                return failure;
            }
            // After a full line: another literal, or the end.
            const std::size_t inView = input_.ensure(1);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            // The end of the input goes to takeEnding as well, which then reports what is missing.
            if (inView == 0 || *input_.here() != '"') {
                return takeEnding("\"");
            }
        }
    }

private:
    // Whole lines as the way escape by escape reads them: the opening quote, sound escapes and
    // the closing quote with the line end.
    std::size_t decodeLines(const char* text, std::size_t lineCount, std::uint8_t* bytes) const
    {
        // Returns how many lines from the front are sound and stops at the first that is not. Only
        // the bytes of those lines count: a line with good escapes but a wrong close has already
        // written its own. It may run on several threads at once, so it must not change the
        // reader.
        const std::string& lineClose = texts_.lineClose;
        const std::size_t lineSize = wholeLines_.lineSize;
        for (std::size_t line = 0; line < lineCount; ++line) {
            const char* at = text + line * lineSize;
            if (at[0] != '"' || !escapes_.decode(at + 1, bytes + line * kPerLine) ||
                std::memcmp(at + 1 + kLineText, lineClose.data(), lineClose.size()) != 0) {
                return line;
            }
        }
        return lineCount;
    }

    Failure fail(std::size_t offset, std::string_view expected)
    {
        fault_ = input_.faultAt(offset, expected);
        return Failure::Fault;
    }

    // Consumes the text only when all of it matches. A view that ends early counts as a difference
    // at the first character it lacks.
    Failure match(const std::string& text)
    {
        const std::size_t inView = input_.ensure(text.size());
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i >= inView || input_.here()[i] != text[i]) {
                return fail(i, messages::shownCharacter(text[i]));
            }
        }
        input_.advance(text.size());
        return Failure::None;
    }

    // A whole line's escapes at once where they are all sound; anything else is left to the
    // escape by escape way, which names what is wrong.
    Failure takeFullLine(std::size_t& escapes)
    {
        // At a plain end of the input failure() is None, so the caller carries on escape by escape
        // with none taken yet.
        if (input_.ensure(kLineText) < kLineText) {
            return input_.failure();
        }
        // Decoded aside first, so that a line with a bad escape takes no room in the output before
        // the slower way reads it again.
        std::uint8_t decoded[kPerLine];
        if (!escapes_.decode(input_.here(), decoded)) {
            return Failure::None;
        }
        char* bytes = output_.room(kPerLine);
        if (bytes == nullptr) {
            return Failure::Write;
        }
        std::memcpy(bytes, decoded, kPerLine);
        output_.grew(kPerLine);
        // Sound escapes contain no line break, so only the place within the line moves.
        input_.advanceInLine(kLineText);
        escapes = kPerLine;
        return Failure::None;
    }

    // The escapes of one literal, up to its closing quote; only the first may hold none.
    Failure takeEscapes(bool first, std::size_t& escapes)
    {
        if (const Failure failure = takeFullLine(escapes); failure != Failure::None) {
            return failure;
        }
        // Goes on from what takeFullLine took: after a full line there is nothing left to do,
        // otherwise it starts at 0.
        for (; escapes < kPerLine; ++escapes) {
            const std::size_t inView = input_.ensure(string_literal_form::kEscapeSize);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            const char* text = input_.here();
            // A quote ends the literal only after an escape or in the first literal, so a later
            // empty one gets a fault that asks for a backslash.
            if (inView > 0 && text[0] == '"' && (escapes > 0 || first)) {
                return Failure::None;
            }
            if (inView == 0 || text[0] != '\\') {
                const std::string backslash = messages::shownCharacter('\\');
                return fail(0, escapes > 0 || first
                                   ? messages::either(backslash, messages::shownCharacter('"'))
                                   : backslash);
            }
            // The first digit stops at 3 because three octal digits must fit a byte: 377 is 255,
            // while 400 would be 256.
            if (inView < 2 || text[1] < '0' || text[1] > '3') {
                return fail(1, messages::expectedLeadingOctalDigit());
            }
            for (std::size_t i = 2; i < string_literal_form::kEscapeSize; ++i) {
                if (i >= inView || !isOctalDigit(text[i])) {
                    return fail(i, messages::expectedOctalDigit());
                }
            }
            // The digits carry 2, 3 and 3 bits: \101 gives 1 << 6 | 0 << 3 | 1, which is 65.
            char* byte = output_.room(1);
            if (byte == nullptr) {
                return Failure::Write;
            }
            *byte =
                static_cast<char>((text[1] - '0') << 6 | (text[2] - '0') << 3 | (text[3] - '0'));
            output_.grew(1);
            input_.advanceInLine(string_literal_form::kEscapeSize);
        }
        // The closing quote is still unread. The caller matches it with lineClose, so an escape
        // too many in a line is a fault at the place of the quote.
        return Failure::None;
    }

    // The closing text with the count of the bytes, and nothing after it. `alternative` is what
    // might have stood here instead.
    Failure takeEnding(const char* alternative)
    {
        const std::size_t inView = input_.ensure(texts_.lookahead());
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        std::uint64_t count = 0;
        // The literal's own 0 is an element of the array.
        const std::string tail = texts_.closing.tail(output_.written() + 1);
        // The two numbers differ by one: after 5 bytes the count must be 5, while the tail is made
        // for an array of 6.
        const Attempt ending = matchEnding({input_.here(), inView}, texts_.closing.beforeCount,
                                           &tail, output_.written(), false, count);
        if (ending.matched) {
            input_.advance(ending.reach);
            return Failure::None;
        }
        if (alternative == nullptr) {
            fault_ = faultOf(input_, ending);
        } else {
            // The other literal would have failed at the very first character, so it shapes the
            // fault only as far as furtherOf lets an attempt with reach 0 do so.
            const Attempt instead = {false, 0, messages::shownCharacter(*alternative), {}};
            fault_ = faultOf(input_, furtherOf(instead, ending));
        }
        return Failure::Fault;
    }

    ListingInput& input_;
    ByteOutput& output_;
    // decodeLines uses texts_, escapes_ and wholeLines_ through the captured `this`, and parallel_
    // is built from wholeLines_, so it stays declared behind them.
    LiteralTexts texts_;
    EscapeDecoder escapes_;
    WholeLines wholeLines_;
    ParallelLines parallel_;
    ListingFault& fault_;
};

} // namespace

std::size_t stringLiteralLookahead(const ListingFormat& format)
{
    return LiteralTexts(format).lookahead();
}

ListingReadResult::Failure readStringLiterals(ListingInput& input, ByteOutput& output,
                                              const ListingFormat& format, ListingFault& fault,
                                              ReadingThreads threads)
{
    return StringLiteralReader(input, output, format, fault, threads).read();
}

} // namespace octavel::detail
