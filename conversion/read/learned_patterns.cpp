/*
 * Speeds up reading of text that keeps its shape and changes only its digits. The reader reports
 * the text between values to passed() and each value to took(), which joins them into pieces and
 * keeps one pattern for a value and one for a line. line() and value() offer a pattern that fits
 * the current state, takeRepeats() decodes as many pieces as match, and repeated() must then bring
 * the learner up to date with what it did not see. forget() breaks the chain, but keeps the
 * learned patterns.
 */
#include "conversion/read/learned_patterns.h"

#include <algorithm>

namespace octavel::detail {

namespace {

// Longer gaps are comments or the like, which rarely repeat; longer lines have values enough
// that the value pattern reads them nearly as fast.
constexpr std::size_t kMaxGap = 256;
constexpr std::size_t kMaxLine = 1024;
constexpr int kMaxUnusedInARow = 8;

std::vector<std::size_t> digitsAtEnd(std::size_t size)
{
    // A piece ends with its value, so the two digits are its last characters. The size must be at
    // least 2, or the subtraction wraps.
    return {size - 2, size - 1};
}

} // namespace

Repeats takeRepeats(const LearnedPattern& pattern, ListingInput& input, ByteOutput& output,
                    std::size_t lookahead)
{
    const std::size_t size = pattern.decoder.piece().size();
    const std::size_t values = pattern.decoder.valuesPerPiece();
    Repeats repeats;
    for (;;) {
        const std::size_t inView = input.ensure(lookahead);
        if (input.failure() != ListingReadResult::Failure::None) {
            repeats.failure = input.failure();
            return repeats;
        }
        // Only whole pieces in view are tried, and no more than fit the output's room. With 100
        // characters in view and pieces of 6 with one value each, that is 16.
        const std::size_t pieces = std::min(inView / size, ByteOutput::kMaxRoom / values);
        if (pieces == 0) {
            return repeats;
        }
        auto* bytes = reinterpret_cast<std::uint8_t*>(output.room(pieces * values));
        if (bytes == nullptr) {
            // room() gives null only after a failed write.
            repeats.failure = ListingReadResult::Failure::Write;
            return repeats;
        }
        const std::size_t decoded = pattern.decoder.decode(input.here(), pieces, bytes);
        if (decoded == 0) {
            return repeats;
        }
        output.grew(decoded * values);
        if (pattern.newlines > 0) {
            // The last line end lies in the last piece decoded: with pieces of 50, lastNewline 0
            // and 3 decoded, it is at 100.
            input.advanceKnown(decoded * size, decoded * pattern.newlines,
                               (decoded - 1) * size + pattern.lastNewline);
        } else {
            input.advanceInLine(decoded * size);
        }
        repeats.pieces += decoded;
        repeats.last = bytes[decoded * values - 1];
        // Taken while the text is still in view.
        repeats.lastValue.assign(input.here() - pattern.lastValueSize, pattern.lastValueSize);
        // A short count means that the next piece differs, so the general rules must go on from
        // there.
        if (decoded < pieces) {
            return repeats;
        }
    }
}

void LearnedPatterns::passed(std::string_view text)
{
    if (!gapKnown_) {
        return;
    }
    // Too long a gap breaks the line as well, since its text would have a hole.
    if (gap_.size() + text.size() > kMaxGap) {
        forget();
        return;
    }
    gap_.append(text);
}

void LearnedPatterns::forget()
{
    gap_.clear();
    gapKnown_ = false;
    lineKnown_ = false;
}

void LearnedPatterns::took(std::string_view value, ValueState before, ValueState after)
{
    // The text before this value is not known in full, so the value only marks where the next gap
    // starts.
    if (!gapKnown_) {
        gapKnown_ = true;
        return;
    }
    const std::string piece = gap_ + std::string(value);
    const std::vector<std::size_t> digits = digitsAtEnd(piece.size());
    gap_.clear();
    if (piece.find('\n') != std::string::npos) {
        // The line before is whole; it repeats only where it ends as it began.
        if (lineKnown_ && lineState_ == before) {
            learn(line_, lineText_, lineDigits_, before, lineLastValueSize_);
        }
        lineText_ = piece;
        lineDigits_ = digits;
        lineState_ = before;
        lineLastValueSize_ = value.size();
        // A line that began in state None is not kept, so it is never learned.
        lineKnown_ = before != ValueState::None;
        return;
    }
    extendLine(piece, digits, value.size());
    if (before == after && before != ValueState::None) {
        learn(value_, piece, digits, before, value.size());
    }
}

void LearnedPatterns::repeated(const LearnedPattern& pattern, std::size_t count)
{
    gap_.clear();
    gapKnown_ = true;
    // The patterns are told apart by address, so the caller must pass the one that line() or
    // value() returned, before anything new is learned.
    if (line_.pattern && &pattern == &*line_.pattern) {
        line_.used = true;
        // With the learned piece as the line so far, learn() finds it unchanged at the next line
        // end and keeps the pattern.
        lineText_ = pattern.decoder.piece();
        lineDigits_ = pattern.digitPlaces;
        lineState_ = pattern.state;
        lineLastValueSize_ = pattern.lastValueSize;
        lineKnown_ = true;
        return;
    }
    value_.used = true;
    const std::string& piece = pattern.decoder.piece();
    // Checked for all pieces together, so that a long run does not build up a line that is given
    // up anyway.
    if (lineText_.size() + count * piece.size() > kMaxLine) {
        lineKnown_ = false;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        extendLine(piece, pattern.digitPlaces, pattern.lastValueSize);
    }
}

void LearnedPatterns::extendLine(std::string_view piece, const std::vector<std::size_t>& digits,
                                 std::size_t lastValueSize)
{
    if (!lineKnown_) {
        return;
    }
    if (lineText_.size() + piece.size() > kMaxLine) {
        lineKnown_ = false;
        return;
    }
    // Places are shifted by the line's size before the piece is added: places 4 and 5 after a line
    // of 10 become 14 and 15.
    for (const std::size_t digit : digits) {
        lineDigits_.push_back(lineText_.size() + digit);
    }
    lineText_.append(piece);
    lineLastValueSize_ = lastValueSize;
}

void LearnedPatterns::learn(Slot& slot, const std::string& piece,
                            const std::vector<std::size_t>& digits, ValueState state,
                            std::size_t lastValueSize)
{
    if (slot.pattern && slot.pattern->state == state && slot.pattern->decoder.piece() == piece) {
        return;
    }
    if (slot.pattern) {
        // Counts patterns replaced without use. After 8 unused ones in a row the ninth piece is
        // refused and the last pattern stays; if that one repeats later, `used` sets the count
        // back to 0.
        slot.unusedInARow = slot.used ? 0 : slot.unusedInARow + 1;
    }
    if (slot.unusedInARow >= kMaxUnusedInARow) {
        return;
    }
    const auto newlines = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    // Without a line end rfind gives npos, which takeRepeats() does not read, as newlines is then
    // 0.
    slot.pattern.emplace(LearnedPattern{PatternDecoder(piece, digits), digits, state, newlines,
                                        piece.rfind('\n'), lastValueSize});
    slot.used = false;
}

// The pointer leads into the slot, so it holds only until learn() replaces the pattern.
const LearnedPattern* LearnedPatterns::line(ValueState state) const
{
    return line_.pattern && line_.pattern->state == state ? &*line_.pattern : nullptr;
}

const LearnedPattern* LearnedPatterns::value(ValueState state) const
{
    return value_.pattern && value_.pattern->state == state ? &*value_.pattern : nullptr;
}

} // namespace octavel::detail
