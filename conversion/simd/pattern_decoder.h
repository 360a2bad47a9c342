#pragma once

#include "conversion/simd/shuffles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace octavel {

// Reads back text in which one piece repeats: fixed characters with values of two hex digits, of
// either case, at known places. Where the processor has byte shuffles, sixteen characters at a
// time over as many pieces as make whole vectors of digits; otherwise one piece at a time.
class PatternDecoder {
public:
    // `piece` is the text of one piece with any digits at `digitPlaces`, two for each value in
    // order, high digit first.
    PatternDecoder(std::string piece, std::vector<std::size_t> digitPlaces,
                   Shuffles shuffles = Shuffles::WhereAvailable);

    [[nodiscard]] const std::string& piece() const { return piece_; }
    [[nodiscard]] std::size_t valuesPerPiece() const { return digitPlaces_.size() / 2; }

    // Decodes up to `pieceCount` pieces at `text` into `bytes` and returns how many matched; it
    // stops at the first that does not. It may load up to kSlack bytes past the pieces' end.
    std::size_t decode(const char* text, std::size_t pieceCount, std::uint8_t* bytes) const;

    static constexpr std::size_t kSlack = 16;

private:
    struct FixedPiece {
        std::size_t offset;
        std::size_t size;
    };
    struct alignas(16) Lanes {
        std::uint8_t lane[16];
    };

    [[nodiscard]] bool decodePlain(const char* text, std::uint8_t* bytes) const;
    std::size_t decodeShuffled(const char* text, std::size_t pieceCount, std::uint8_t* bytes) const;

    std::string piece_;
    std::vector<std::size_t> digitPlaces_;
    std::vector<FixedPiece> fixedPieces_;
    std::size_t piecesPerBlock_ = 0; // 0 where the shuffles are not used
    // A block of piecesPerBlock_ pieces, sixteen characters to a chunk: the fixed text of each
    // chunk that has any, under its mask, and for each vector of sixteen digits the shuffles
    // that gather them from the chunks, vectorEnds_ saying where the next vector's begin.
    std::size_t chunks_ = 0;
    std::vector<std::uint32_t> fixedChunks_;
    std::vector<Lanes> fixed_;
    std::vector<Lanes> fixedMasks_;
    std::vector<std::uint32_t> gatherChunks_;
    std::vector<Lanes> gatherShuffles_;
    std::vector<std::uint32_t> vectorEnds_;
};

} // namespace octavel
