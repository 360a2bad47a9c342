#pragma once

#include "conversion/format/line_layout.h"
#include "conversion/simd/shuffles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace octavel {

// Formats whole lines that follow an earlier one (so each begins with the line break) with
// SSSE3 byte shuffles: the hex digits of a batch of lines are made 16 at a time, then every
// 16 bytes of text is one shuffle of those digits over a template of the lines' fixed
// characters. Several times as fast as a table lookup per value.
class LineShuffler {
public:
    // Bytes of room past the text's end that formatLines() may scribble on.
    static constexpr std::size_t kSlack = 16;

    // Null when `shuffles` or the processor rules the shuffles out, or when the layout's lines
    // do not suit them.
    static std::unique_ptr<LineShuffler> create(const LineLayout& layout, Shuffles shuffles);

    explicit LineShuffler(const LineLayout& layout);

    // The lines formatLines() takes together: short lines share a template, so that each
    // shuffle still fills a whole piece of text.
    [[nodiscard]] std::size_t linesPerUnit() const { return linesPerUnit_; }

    // Writes the text of `lineCount` full lines, a multiple of linesPerUnit(), every one
    // starting with the line break that separates it from the line before.
    char* formatLines(const std::uint8_t* bytes, std::size_t lineCount, char* out) const;

private:
    // One 16-byte piece of the text: which of 16 digits, read from `digitOffset` in the unit's
    // digits, go where, and the fixed characters around them.
    struct Chunk {
        alignas(16) std::uint8_t shuffle[16];
        alignas(16) char fixed[16];
        std::size_t digitOffset;
    };
    // `count` chunks from `first`, written `repeats` times, each time `digitStep` digits on: a
    // long line repeats itself every 16 values.
    struct Run {
        std::size_t first;
        std::size_t count;
        std::size_t repeats;
        std::size_t digitStep;
    };

    void keepRuns(const std::vector<Chunk>& chunks, std::size_t period);
    // Writes the text of the chunks from `first` to `last`, their digits read from `digits`.
    static char* placeChunks(const Chunk* first, const Chunk* last, const char* digits, char* at);

    std::size_t bytesPerLine_;
    std::size_t linesPerUnit_;
    std::size_t unitSize_ = 0; // the text of one unit
    std::vector<Chunk> chunks_;
    std::vector<Run> runs_;
};

} // namespace octavel
