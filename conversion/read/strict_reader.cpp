/*
 * Reads a hex listing character for character as its format lays it out and turns it back into
 * bytes; the first departure becomes a fault with its place and what was expected there.
 * StrictTexts works out the constant texts once, and StrictReader compares the input with them. It
 * takes single values until a line is full, then hands whole lines to other threads and the line
 * decoder, and goes back to single values near the end or at a line they decline. Both ways must
 * keep the output, the value count and the last byte in step, since the ending is checked against
 * them.
 */
#include "conversion/base/hex_digits.h"
#include "conversion/base/messages.h"
#include "conversion/format/c_array_declaration.h"
#include "conversion/format/line_layout.h"
#include "conversion/read/attempt.h"
#include "conversion/read/byte_output.h"
#include "conversion/read/listing_ending.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/listing_readers.h"
#include "conversion/read/parallel_lines.h"
#include "conversion/simd/line_decoder.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace octavel::detail {

namespace {

using Failure = ListingReadResult::Failure;

// The texts of a strict listing, worked out once from its format.
struct StrictTexts {
    explicit StrictTexts(const ListingFormat& format) : layout(format.settings, format.lineEnd)
    {
        const std::string& valuePrefix = format.settings.valuePrefix;
        firstValue = format.settings.linePrefix + valuePrefix;
        // Nothing is added between the separator and the prefix, so a listing with an extra blank
        // there is a fault in strict reading.
        nextValue = kSeparator + valuePrefix;
        nextLine = layout.lineBreak() + valuePrefix;
        endHead = layout.lineEnd();
        if (format.declaration) {
            opening = cArrayOpening(*format.declaration, layout.lineEnd());
            closing = cArrayClosingParts(*format.declaration, layout.lineEnd());
            // The text up to the count joins the line end, so that tryEnding can compare
            // everything before the count as one piece.
            endHead += closing.beforeCount;
        }
        // An upper bound, not the exact size: the real count may have fewer digits. takeLines
        // relies on no ending being longer than this.
        maxEnding =
            endHead.size() +
            (format.declaration ? kMaxCountDigits + closing.maxTailSize(kMaxCountDigits) : 0);

        // A line as it follows a full one, from the line break on.
        line = nextLine + "00";
        // The zeros in `line` only hold places for digits, and digitPlaces says where they are.
        // With a nextLine of 5 characters, a nextValue of 3 and two values to a line, the places
        // are 5, 6, 10 and 11, and the line is 12 long.
        digitPlaces = {nextLine.size(), nextLine.size() + 1};
        for (std::size_t value = 1; value < layout.bytesPerLine(); ++value) {
            line += nextValue;
            digitPlaces.push_back(line.size());
            digitPlaces.push_back(line.size() + 1);
            line += "00";
        }
        // Every decoded line has its line breaks at the same offsets, so these two numbers let the
        // input keep its position without searching the text again.
        lineNewlines = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n'));
        lastNewline = line.rfind('\n');
    }

    [[nodiscard]] std::size_t lookahead() const
    {
        // The largest single demand on the input: the opening, the first value with its digits, or
        // a whole line with the longest ending and one byte more, which shows whether anything
        // follows. The decoder's slack comes on top.
        return std::max({opening.size(), firstValue.size() + 2, line.size() + maxEnding + 1}) +
               LineDecoder::kSlack;
    }

    LineLayout layout;
    std::string opening;
    std::string firstValue;
    std::string nextValue;
    std::string nextLine;
    std::string endHead;        // the final line end and the closing text up to the count
    CArrayClosingParts closing; // with the closing text after the count
    std::size_t maxEnding;
    std::string line;
    std::vector<std::size_t> digitPlaces;
    std::size_t lineNewlines;
    std::size_t lastNewline;
};

// Keeps references to the input, the output, the fault and the format's declaration, which must
// all outlive it. wholeLines_ holds a lambda that captures `this`, so a copied or moved reader
// would call into the old one.
class StrictReader {
public:
    StrictReader(ListingInput& input, ByteOutput& output, const ListingFormat& format,
                 ListingFault& fault, ReadingThreads threads)
        : input_(input), output_(output), declaration_(format.declaration), texts_(format),
          decoder_(texts_.line, texts_.digitPlaces),
          wholeLines_{decoder_.lineSize(),
                      decoder_.valuesPerLine(),
                      texts_.maxEnding + 1,
                      texts_.lineNewlines,
                      texts_.lastNewline,
                      [this](const char* text, std::size_t lineCount, std::uint8_t* bytes) {
                          return decoder_.decode(text, lineCount, bytes);
                      }},
          parallel_(wholeLines_, threads), fault_(fault)
    {
    }

    // Each turn of the loop starts right behind a value. The ending is tried there without
    // consuming anything, and only if it does not match is another value taken.
    Failure read()
    {
        if (const Failure failure = matchOpening(); failure != Failure::None) {
            return failure;
        }
        // Without a declaration an empty input is an empty listing: failure() is None at a plain
        // end and tells of a failed read otherwise. With a declaration at least one value must
        // follow the opening.
        if (!declaration_ && input_.ensure(1) == 0) {
            return input_.failure();
        }
        if (const Failure failure = takeValue(texts_.firstValue); failure != Failure::None) {
            return failure;
        }
        column_ = 1;
        for (;;) {
            // The decoder's line begins with the line break after a full line, so whole lines can
            // be taken only from here. They end at a full line too, which leaves column_ right.
            if (column_ == perLine()) {
                if (const Failure failure = takeLines(); failure != Failure::None) {
                    return failure;
                }
            }
            const Attempt ending = tryEnding();
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (ending.matched) {
                return endWith(ending);
            }
            // The failed ending goes along, so that the fault can name whichever of the two got
            // further into the text.
            const Failure failure =
                takeValue(column_ == perLine() ? texts_.nextLine : texts_.nextValue, &ending);
            if (failure != Failure::None) {
                return failure;
            }
            column_ = column_ == perLine() ? 1 : column_ + 1;
        }
    }

private:
    [[nodiscard]] std::size_t perLine() const { return texts_.layout.bytesPerLine(); }

    Failure fail(std::size_t offset, std::string_view expected)
    {
        fault_ = input_.faultAt(offset, expected);
        return Failure::Fault;
    }

    Failure matchOpening()
    {
        const std::string& opening = texts_.opening;
        const std::size_t inView = input_.ensure(opening.size());
        // Checked before comparing, or a failed read would be reported as a missing character. The
        // same order holds after the other calls of ensure().
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        for (std::size_t i = 0; i < opening.size(); ++i) {
            if (i >= inView || input_.here()[i] != opening[i]) {
                return fail(i, messages::shownCharacter(opening[i]));
            }
        }
        input_.advance(opening.size());
        return Failure::None;
    }

    // The fixed text in front of a value, then its two digits.
    Attempt tryValue(const std::string& lead)
    {
        const std::size_t inView = input_.ensure(lead.size() + 2);
        const char* text = input_.here();
        for (std::size_t i = 0; i < lead.size(); ++i) {
            if (i >= inView || text[i] != lead[i]) {
                return {false, i, messages::shownCharacter(lead[i]), {}};
            }
        }
        for (std::size_t i = lead.size(); i < lead.size() + 2; ++i) {
            // Lower-case digits are refused here, unlike in lenient reading.
            if (i >= inView || hex::uppercaseDigitValue(text[i]) == hex::kNotADigit) {
                return {false, i, std::string(messages::expectedHexDigit()), {}};
            }
        }
        return {true, lead.size() + 2, {}, {}};
    }

    // Takes a value after `lead`, where the listing may instead have ended as `ending` tried.
    Failure takeValue(const std::string& lead, const Attempt* ending = nullptr)
    {
        const Attempt value = tryValue(lead);
        if (input_.failure() != Failure::None) {
            return input_.failure();
        }
        if (!value.matched) {
            fault_ = faultOf(input_, ending == nullptr ? value : furtherOf(value, *ending));
            return Failure::Fault;
        }
        char* byte = output_.room(1);
        if (byte == nullptr) {
            return Failure::Write;
        }
        // tryValue has found both digits sound, so they need no further test: "3F" gives 3 << 4 |
        // 15, which is 63. They are read before the input advances past them.
        const char* digits = input_.here() + lead.size();
        last_ = static_cast<std::uint8_t>(hex::uppercaseDigitValue(digits[0]) << 4 |
                                          hex::uppercaseDigitValue(digits[1]));
        *byte = static_cast<char>(last_);
        output_.grew(1);
        ++values_;
        input_.advance(lead.size() + 2);
        return Failure::None;
    }

    // Whole lines as long as the listing cannot end within them.
    Failure takeLines()
    {
        // A long listing's lines on other threads first, where they can be had.
        const ParallelLines::Outcome spread = parallel_.run(input_, output_);
        // Lines taken before a failure count as well, and last_ stays as it was if there were
        // none.
        values_ += spread.lines * perLine();
        if (spread.lines > 0) {
            last_ = spread.lastByte;
        }
        if (spread.failure != Failure::None) {
            return spread.failure;
        }
        const std::size_t lineSize = decoder_.lineSize();
        // An ending that began here would fill at most maxEnding bytes with nothing behind it. One
        // more byte in view than that proves the listing goes on.
        const std::size_t needed = lineSize + texts_.maxEnding + 1;
        const std::size_t maxLines = ByteOutput::kMaxRoom / perLine();
        for (;;) {
            const std::size_t inView = input_.ensure(needed);
            if (input_.failure() != Failure::None) {
                return input_.failure();
            }
            if (inView < needed) {
                return Failure::None;
            }
            // Keeps room for the longest ending behind the last line taken. With lines of 74, a
            // maxEnding of 50 and 1000 bytes in view, (1000 - 51) / 74 gives 12 lines. The test
            // above ensures at least one.
            const std::size_t lines =
                std::min((inView - texts_.maxEnding - 1) / lineSize, maxLines);
            auto* bytes = reinterpret_cast<std::uint8_t*>(output_.room(lines * perLine()));
            if (bytes == nullptr) {
                return Failure::Write;
            }
            const std::size_t decoded = decoder_.decode(input_.here(), lines, bytes);
            // The line in front differs from the expected form. Nothing has been consumed, so the
            // value by value way meets it again and names the character.
            if (decoded == 0) {
                return Failure::None;
            }
            output_.grew(decoded * perLine());
            values_ += decoded * perLine();
            last_ = bytes[decoded * perLine() - 1];
            // The last line break lies in the last decoded line: for 3 lines of 74 with the break
            // at 1, its offset is 2 * 74 + 1 = 149.
            input_.advanceKnown(decoded * lineSize, decoded * texts_.lineNewlines,
                                (decoded - 1) * lineSize + texts_.lastNewline);
            if (decoded < lines) {
                return Failure::None;
            }
        }
    }

    // The final line end and the closing text, with nothing after them. NAME_len is the count
    // of the bytes; with --nul the last value is the 0 behind them, and a single 0 without it
    // may stand for no bytes.
    Attempt tryEnding()
    {
        const std::size_t inView = input_.ensure(texts_.maxEnding + 1);
        if (!declaration_) {
            return matchEnding({input_.here(), inView}, texts_.endHead, nullptr, 0, false, count_);
        }
        const bool appendNul = declaration_->appendNul;
        // Cannot wrap below 0, since read() takes a value before it first comes here. Five values
        // with --nul make a count of 4.
        const std::uint64_t expectedCount = appendNul ? values_ - 1 : values_;
        const bool zeroFits = !appendNul && values_ == 1 && last_ == 0;
        // Every value listed is an element of the array, a 0 after the bytes too.
        const std::string tail = texts_.closing.tail(values_);
        return matchEnding({input_.here(), inView}, texts_.endHead, &tail, expectedCount, zeroFits,
                           count_, appendNul ? std::optional(values_) : std::nullopt);
    }

    Failure endWith(const Attempt& ending)
    {
        // Must come before the input advances, because failNotNul counts back from the end of the
        // last value.
        if (declaration_ && declaration_->appendNul && last_ != 0) {
            return failNotNul();
        }
        // The dropped byte is either the 0 that --nul added or the single 0 that stood for an
        // empty array; neither belongs to the data.
        if (declaration_ && (declaration_->appendNul || count_ == 0)) {
            output_.dropLast();
        }
        input_.advance(ending.reach);
        return Failure::None;
    }

    // The value before the ending is not the 00 of --nul. Its digits may have left the view,
    // but strict digits stand as hex::kDigits writes them, so the value names the first that
    // is not 0.
    Failure failNotNul()
    {
        // For 0A the first digit that is not 0 is A, one character back; for 41 it is 4, two back.
        const bool highIsZero = last_ >> 4 == 0;
        const std::uint8_t digit = highIsZero ? last_ & 15 : last_ >> 4;
        fault_ = input_.faultBehind(highIsZero ? 1 : 2, messages::expectedNul(),
                                    messages::shownCharacter(hex::kDigits[digit]));
        return Failure::Fault;
    }

    ListingInput& input_;
    ByteOutput& output_;
    const std::optional<CArrayDeclaration>& declaration_;
    // The order of these members matters: decoder_ is built from texts_, wholeLines_ from both,
    // and parallel_ from wholeLines_.
    StrictTexts texts_;
    LineDecoder decoder_;
    WholeLines wholeLines_;
    ParallelLines parallel_;
    ListingFault& fault_;
    std::size_t column_ = 0; // values on the line so far
    std::uint64_t values_ = 0;
    std::uint8_t last_ = 0;
    std::uint64_t count_ = 0;
};

} // namespace

std::size_t strictLookahead(const ListingFormat& format)
{
    return StrictTexts(format).lookahead();
}

ListingReadResult::Failure readStrict(ListingInput& input, ByteOutput& output,
                                      const ListingFormat& format, ListingFault& fault,
                                      ReadingThreads threads)
{
    return StrictReader(input, output, format, fault, threads).read();
}

} // namespace octavel::detail
