#pragma once

#include "conversion/read/byte_output.h"
#include "conversion/read/listing_input.h"
#include "conversion/read/read_listing.h"
#include "conversion/simd/pattern_decoder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace octavel::detail {

// What the rules between values need to know of the value before: whether it had the value
// prefix, and of plain hex whether its two digits began their line, so that a run may go on, or
// the run already went on.
enum class ValueState : std::uint8_t { None, Prefixed, Pair, LineStartPair, LongRun };

// Text that the general rules read from just after one value to just after a later one, and
// that left them in the state it found them in, so that it may repeat with other digits.
struct LearnedPattern {
    PatternDecoder decoder;
    std::vector<std::size_t> digitPlaces;
    ValueState state;
    std::size_t newlines;
    std::size_t lastNewline;
    std::size_t lastValueSize; // the piece's last value: the prefix as it stands and two digits
};

// What a run of pieces that repeat a pattern took.
struct Repeats {
    ListingReadResult::Failure failure = ListingReadResult::Failure::None;
    std::size_t pieces = 0;
    std::uint8_t last = 0; // the last byte
    std::string lastValue; // the last value as it stands
};

// Takes pieces of `pattern` from `input` into `output` as long as they repeat it, asking to see
// at most `lookahead` characters at once.
Repeats takeRepeats(const LearnedPattern& pattern, ListingInput& input, ByteOutput& output,
                    std::size_t lookahead);

// Learns from what lenient reading's general rules pass and take the pieces that repeat: a
// value with the text before it, and a whole line. The reader hands over only text whose reading
// depends on nothing but its own characters and the state before it, so that any text matching a
// piece, whatever its digits, reads as the rules would read it.
class LearnedPatterns {
public:
    // What the rules passed after a value.
    void passed(std::string_view text);
    // A value of two digits as it stands, with the state before the text passed and after it.
    void took(std::string_view value, ValueState before, ValueState after);
    // Something that is not learned since the last value.
    void forget();
    // After `count` pieces of `pattern` were read at full speed.
    void repeated(const LearnedPattern& pattern, std::size_t count);

    // The learned line, or value, that may go on from `state`; none where none may.
    [[nodiscard]] const LearnedPattern* line(ValueState state) const;
    [[nodiscard]] const LearnedPattern* value(ValueState state) const;

private:
    // A pattern learned, unless too many in a row never repeated: then text whose lines or
    // values keep changing, such as comments that count, would only be learned again and again.
    struct Slot {
        std::optional<LearnedPattern> pattern;
        bool used = false;
        int unusedInARow = 0;
    };

    static void learn(Slot& slot, const std::string& piece, const std::vector<std::size_t>& digits,
                      ValueState state, std::size_t lastValueSize);
    void extendLine(std::string_view piece, const std::vector<std::size_t>& digits,
                    std::size_t lastValueSize);

    std::string gap_;
    bool gapKnown_ = false;
    // The line so far, from the text before its first value, with the line end, on.
    std::string lineText_;
    std::vector<std::size_t> lineDigits_;
    ValueState lineState_ = ValueState::None;
    std::size_t lineLastValueSize_ = 0;
    bool lineKnown_ = false;
    Slot line_;
    Slot value_;
};

} // namespace octavel::detail
