/*
 * Decodes text made of one short piece repeated over and over, with fixed characters and hex
 * digits of either case at set places. Because a piece may be too small to fill a vector, the
 * constructor joins several into a block and lays out masks and shuffles for the block as a whole.
 * decode() takes the block route when such a block was set up and otherwise checks piece by piece.
 * The block route also ends in decodePlain(), which handles leftover pieces and finds the exact
 * piece that fails.
 */
#include "conversion/simd/pattern_decoder.h"

#include "conversion/base/hex_digits.h"
#include "conversion/simd/shuffle_support.h"

#include <cstring>
#include <numeric>
#include <utility>

#if OCTAVEL_SHUFFLES_BUILT
#include <immintrin.h>
#endif

namespace octavel {

namespace {

// A block shorter than this spends more on its checks than on its digits.
constexpr std::size_t kMinBlockSize = 64;

} // namespace

// Every digit place must lie below the piece's size, as it indexes `isDigit` unchecked. The early
// returns leave `piecesPerBlock_` unset, which decode() reads as the sign to go the plain way.
PatternDecoder::PatternDecoder(std::string piece, std::vector<std::size_t> digitPlaces,
                               Shuffles shuffles)
    : piece_(std::move(piece)), digitPlaces_(std::move(digitPlaces))
{
    std::vector<bool> isDigit(piece_.size(), false);
    for (const std::size_t place : digitPlaces_) {
        isDigit[place] = true;
    }
    // Collects the maximal stretches without digits: a piece of 6 characters with digits at 2 and
    // 3 gives {0, 2} and {4, 2}.
    for (std::size_t at = 0; at < piece_.size();) {
        if (isDigit[at]) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < piece_.size() && !isDigit[at]) {
            ++at;
        }
        fixedPieces_.push_back({start, at - start});
    }

    // A block holds whole vectors of sixteen digits, eight values, in as few pieces as reach
    // kMinBlockSize.
    const std::size_t values = valuesPerPiece();
    // Without values the piece could be empty, and the loop below that grows the block would never
    // end.
    if (values == 0 || !mayShuffle(shuffles, ShuffleInstructions::Ssse3Sse41)) {
        return;
    }
    // The smallest number of pieces whose values come in eights: 8 for 3 values, 4 for 6, 1 for
    // 16. A piece of 4 characters with one value starts at 8 pieces, 32 characters, and the loop
    // doubles that to 16 pieces to reach 64.
    const std::size_t fewest = 8 / std::gcd(values, std::size_t{8});
    std::size_t pieces = fewest;
    while (pieces * piece_.size() < kMinBlockSize) {
        pieces += fewest;
    }
    // A longer block would not fit the array of loaded chunks in decodeShuffled().
    if (pieces * piece_.size() > kMaxShuffledLineSize) {
        return;
    }
    piecesPerBlock_ = pieces;
    const std::size_t blockSize = pieces * piece_.size();
    chunks_ = (blockSize + 15) / 16;
    for (std::size_t chunk = 0; chunk < chunks_; ++chunk) {
        Lanes fixed{};
        Lanes mask{};
        bool anyFixed = false;
        for (std::size_t i = 0; i < 16 && 16 * chunk + i < blockSize; ++i) {
            // The block's text is the piece repeated, so the remainder finds the model character
            // even where a chunk begins in the middle of a piece.
            const std::size_t inPiece = (16 * chunk + i) % piece_.size();
            if (!isDigit[inPiece]) {
                fixed.lane[i] = static_cast<std::uint8_t>(piece_[inPiece]);
                mask.lane[i] = 0xFF;
                anyFixed = true;
            }
        }
        // Chunks of nothing but digits are left out, which saves comparing them. The three vectors
        // stay in step: entry f of each belongs to the same chunk.
        if (anyFixed) {
            fixedChunks_.push_back(static_cast<std::uint32_t>(chunk));
            fixed_.push_back(fixed);
            fixedMasks_.push_back(mask);
        }
    }
    const std::size_t digits = pieces * digitPlaces_.size();
    // Walks the digits of the whole block in value order. With 4-character pieces and digits at 2
    // and 3, digit 17 is in piece 8 at place 35, so lane 1 of the second vector reads index 3 of
    // chunk 2.
    for (std::size_t digit = 0; digit < digits; ++digit) {
        const std::size_t place =
            digit / digitPlaces_.size() * piece_.size() + digitPlaces_[digit % digitPlaces_.size()];
        const auto chunk = static_cast<std::uint32_t>(place / 16);
        const bool newVector = digit % 16 == 0;
        // A new vector starts its own gather even when the chunk stays the same, so each vector
        // has at least one. decodeShuffled() relies on this when it does the first shuffle without
        // a test.
        if (newVector || gatherChunks_.back() != chunk) {
            if (newVector && digit > 0) {
                // Records where the previous vector's gathers stop. If the first vector takes 2
                // gathers and the second 3, the ends are 2 and 5; the last end is added after the
                // loop.
                vectorEnds_.push_back(static_cast<std::uint32_t>(gatherChunks_.size()));
            }
            gatherChunks_.push_back(chunk);
            Lanes shuffle;
            std::memset(shuffle.lane, kShuffleZero, sizeof shuffle.lane);
            gatherShuffles_.push_back(shuffle);
        }
        gatherShuffles_.back().lane[digit % 16] = static_cast<std::uint8_t>(place % 16);
    }
    vectorEnds_.push_back(static_cast<std::uint32_t>(gatherChunks_.size()));
}

// Returns false with `bytes` untouched if the fixed text differs, but after writing the values if
// a digit is bad. The final test relies on anyCaseDigitValue() setting some of the upper four bits
// for a character that is no digit.
bool PatternDecoder::decodePlain(const char* text, std::uint8_t* bytes) const
{
    for (const FixedPiece& piece : fixedPieces_) {
        if (std::memcmp(text + piece.offset, piece_.data() + piece.offset, piece.size) != 0) {
            return false;
        }
    }
    std::uint8_t invalid = 0;
    for (std::size_t value = 0; value < valuesPerPiece(); ++value) {
        const std::uint8_t high = hex::anyCaseDigitValue(text[digitPlaces_[2 * value]]);
        const std::uint8_t low = hex::anyCaseDigitValue(text[digitPlaces_[2 * value + 1]]);
        invalid |= high | low;
        bytes[value] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return (invalid & 0xF0) == 0;
}

std::size_t PatternDecoder::decode(const char* text, std::size_t pieceCount,
                                   std::uint8_t* bytes) const
{
    if (piecesPerBlock_ > 0) {
        return decodeShuffled(text, pieceCount, bytes);
    }
    const std::size_t values = valuesPerPiece();
    for (std::size_t piece = 0; piece < pieceCount; ++piece) {
        if (!decodePlain(text + piece * piece_.size(), bytes + piece * values)) {
            return piece;
        }
    }
    return pieceCount;
}

#if OCTAVEL_SHUFFLES_BUILT

// A block at a time: its fixed text compared under the masks, its digits gathered sixteen at a
// time, checked to be 0-9, A-F or a-f and paired into bytes. The block where something differs,
// and the pieces that make no whole block, go the plain way, which finds the piece.
OCTAVEL_TARGET_SSSE3_SSE41 std::size_t
PatternDecoder::decodeShuffled(const char* text, std::size_t pieceCount, std::uint8_t* bytes) const
{
    const std::size_t pieceSize = piece_.size();
    const std::size_t values = valuesPerPiece();
    const __m128i zeroChar = _mm_set1_epi8('0');
    const __m128i letterA = _mm_set1_epi8('a');
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i five = _mm_set1_epi8(5);
    const __m128i ten = _mm_set1_epi8(10);
    const __m128i allSet = _mm_set1_epi8(-1);
    const __m128i pairWeights = _mm_set1_epi16(0x0110); // 16 for the high digit, 1 for the low
    __m128i loaded[kMaxShuffledLineSize / 16 + 1];
    // The tables are read straight as vectors, which needs each Lanes to be exactly 16 bytes and
    // 16-byte aligned.
    const auto* fixed = reinterpret_cast<const __m128i*>(fixed_.data());
    const auto* fixedMasks = reinterpret_cast<const __m128i*>(fixedMasks_.data());
    const auto* shuffles = reinterpret_cast<const __m128i*>(gatherShuffles_.data());
    const std::uint32_t* gatherChunks = gatherChunks_.data();
    std::size_t done = 0;
    // `done` never exceeds `pieceCount`, so the unsigned subtraction cannot wrap.
    for (; pieceCount - done >= piecesPerBlock_; done += piecesPerBlock_) {
        const char* at = text + done * pieceSize;
        std::uint8_t* out = bytes + done * values;
        for (std::size_t c = 0; c < chunks_; ++c) {
            // Whole chunks are loaded, so a block of 72 characters reads 80 bytes. After the last
            // block this can reach up to 15 bytes past the text, which must be readable.
            loaded[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * c));
        }
        __m128i wrong = _mm_setzero_si128();
        for (std::size_t f = 0; f < fixedChunks_.size(); ++f) {
            wrong =
                _mm_or_si128(wrong, _mm_and_si128(_mm_xor_si128(loaded[fixedChunks_[f]], fixed[f]),
                                                  fixedMasks[f]));
        }
        std::size_t g = 0;
        for (std::size_t v = 0; v < vectorEnds_.size(); ++v) {
            __m128i digits = _mm_shuffle_epi8(loaded[gatherChunks[g]], shuffles[g]);
            for (++g; g < vectorEnds_[v]; ++g) {
                digits =
                    _mm_or_si128(digits, _mm_shuffle_epi8(loaded[gatherChunks[g]], shuffles[g]));
            }
            const __m128i decimal = _mm_sub_epi8(digits, zeroChar);
            // Setting the case bit turns 'A' (0x41) into 'a' (0x61), so one range test serves both
            // cases. The decimal test must use the digits as loaded: with the bit set, the control
            // character 0x10 would pass for '0'.
            const __m128i letter = _mm_sub_epi8(_mm_or_si128(digits, caseBit), letterA);
            const __m128i isDecimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, nine), decimal);
            const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, five), letter);
            wrong =
                _mm_or_si128(wrong, _mm_andnot_si128(_mm_or_si128(isDecimal, isLetter), allSet));
            const __m128i nibbles = _mm_blendv_epi8(_mm_add_epi8(letter, ten), decimal, isDecimal);
            const __m128i pairs = _mm_maddubs_epi16(nibbles, pairWeights);
            // Stores eight values per vector before the block is known to match. A failing block
            // may thus leave wrong bytes behind, and only those of the pieces counted in the
            // result are to be used.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * v),
                             _mm_packus_epi16(pairs, pairs));
        }
        // `done` still points at the start of the failing block, so the loop below decodes its
        // good pieces again and overwrites their values.
        if (!_mm_testz_si128(wrong, wrong)) {
            break;
        }
    }
    while (done < pieceCount && decodePlain(text + done * pieceSize, bytes + done * values)) {
        ++done;
    }
    return done;
}

#else

// Unreached: the constructor never chooses the shuffles where none are built.
std::size_t PatternDecoder::decodeShuffled(const char*, std::size_t, std::uint8_t*) const
{
    return 0;
}

#endif

} // namespace octavel
