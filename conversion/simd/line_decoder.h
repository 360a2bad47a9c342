#pragma once

#include "conversion/simd/shuffles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace octavel {

// Reads back whole lines of a strict listing, all alike: fixed text with the values' uppercase
// hex digits at known places. Where the processor has byte shuffles, sixteen characters at a
// time, and two lines of 16 values or more at once where it has AVX2; otherwise one fixed piece
// and one digit pair at a time.
class LineDecoder {
public:
    // `line` is the text of one line with any digits at `digitPlaces`, two for each value in
    // order, high digit first.
    LineDecoder(std::string line, std::vector<std::size_t> digitPlaces,
                Shuffles shuffles = Shuffles::WhereAvailable);

    [[nodiscard]] std::size_t lineSize() const { return line_.size(); }
    [[nodiscard]] std::size_t valuesPerLine() const { return digitPlaces_.size() / 2; }

    // Decodes up to `lineCount` lines at `text` into `bytes` and returns how many matched; it
    // stops at the first that does not. It may load up to 16 bytes past the lines' end.
    std::size_t decode(const char* text, std::size_t lineCount, std::uint8_t* bytes) const;

    static constexpr std::size_t kSlack = 16;

private:
    struct FixedPiece {
        std::size_t offset;
        std::size_t size;
    };
    // One shuffle that gathers some of a chunk's digits into one vector of sixteen digits.
    struct Gather {
        std::size_t chunk;
        std::size_t digitVector;
        alignas(16) std::uint8_t shuffle[16];
    };
    struct Chunk {
        alignas(16) char fixed[16];
        alignas(16) std::uint8_t fixedMask[16];
    };

    [[nodiscard]] bool decodePlain(const char* text, std::uint8_t* bytes) const;
    std::size_t decodeShuffled(const char* text, std::size_t lineCount, std::uint8_t* bytes) const;
    std::size_t decodeInPairs(const char* text, std::size_t lineCount, std::uint8_t* bytes) const;

    std::string line_;
    std::vector<std::size_t> digitPlaces_;
    std::vector<FixedPiece> fixedPieces_;
    bool shuffles_ = false;
    bool pairs_ = false;
    std::vector<Chunk> chunks_;
    std::vector<Gather> gathers_;
};

} // namespace octavel
