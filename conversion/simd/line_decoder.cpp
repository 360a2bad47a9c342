/*
 * Checks lines of hex listing text against one model line and turns their digits into bytes. The
 * constructor does the planning: it splits the model into fixed stretches for the plain way and,
 * where the shuffles may be used, into 16-byte chunks with masks and a list of shuffles that
 * collect the digits. decode() then picks one of three routes, which agree on how many leading
 * lines match. The pair route falls back on the single-line shuffle route to settle a mismatch or
 * an odd last line. Decoding only reads the tables, so nothing carries over from one call to the
 * next.
 */
#include "conversion/simd/line_decoder.h"

#include "conversion/base/hex_digits.h"
#include "conversion/simd/shuffle_support.h"

#include <array>
#include <cstring>
#include <utility>

#if OCTAVEL_SHUFFLES_BUILT
#include <immintrin.h>
#endif

namespace octavel {

namespace {

constexpr std::size_t kMaxDigitVectors = 4; // 32 values, the most a line holds

} // namespace

// Each place must lie below the line's size, because it indexes `isDigit` unchecked. The
// characters of `line` at those places are never compared, so any digit may stand there.
LineDecoder::LineDecoder(std::string line, std::vector<std::size_t> digitPlaces, Shuffles shuffles)
    : line_(std::move(line)), digitPlaces_(std::move(digitPlaces))
{
    std::vector<bool> isDigit(line_.size(), false);
    for (const std::size_t place : digitPlaces_) {
        isDigit[place] = true;
    }
    // Collects the maximal stretches without digits. For "0x12, 0x34" with digits at 2, 3, 8 and 9
    // this gives {0, 2} and {4, 4}; the leading "0x" is fixed text although it holds a zero.
    for (std::size_t at = 0; at < line_.size();) {
        if (isDigit[at]) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < line_.size() && !isDigit[at]) {
            ++at;
        }
        fixedPieces_.push_back({start, at - start});
    }

    // Sixteen digits make a vector, so the values must come in eights.
    shuffles_ = mayShuffle(shuffles, ShuffleInstructions::Ssse3Sse41) &&
                line_.size() <= kMaxShuffledLineSize && digitPlaces_.size() % 16 == 0 &&
                digitPlaces_.size() <= 16 * kMaxDigitVectors;
    if (!shuffles_) {
        return;
    }
    // With one vector of digits to a line, pairing lines cost more than it saved.
    pairs_ = digitPlaces_.size() >= 32 && mayShuffle(shuffles, ShuffleInstructions::Avx2);
    for (std::size_t start = 0; start < line_.size(); start += 16) {
        // Starts as all zeros, so digit places and the places past the line's end keep a zero
        // mask. Whatever is loaded there cannot count as a difference.
        Chunk chunk{};
        for (std::size_t i = 0; i < 16 && start + i < line_.size(); ++i) {
            if (!isDigit[start + i]) {
                chunk.fixed[i] = line_[start + i];
                chunk.fixedMask[i] = 0xFF;
            }
        }
        chunks_.push_back(chunk);
    }
    for (std::size_t digit = 0; digit < digitPlaces_.size(); ++digit) {
        const std::size_t chunk = digitPlaces_[digit] / 16;
        const std::size_t vector = digit / 16;
        // A shuffle reads one chunk and fills one vector, so a change of either starts a new one.
        // Digits out of order would only cost more gathers, not change the result.
        if (gathers_.empty() || gathers_.back().chunk != chunk ||
            gathers_.back().digitVector != vector) {
            Gather gather{chunk, vector, {}};
            // Lanes that belong to another gather must come out as zero, since the gathers of one
            // vector are ORed together.
            std::memset(gather.shuffle, kShuffleZero, sizeof gather.shuffle);
            gathers_.push_back(gather);
        }
        // The lane is the digit's index within its vector, the value its place within the chunk.
        // Digit 17 at place 40 is read from chunk 2, and lane 1 of vector 1 gets index 8.
        gathers_.back().shuffle[digit % 16] = static_cast<std::uint8_t>(digitPlaces_[digit] % 16);
    }
}

bool LineDecoder::decodePlain(const char* text, std::uint8_t* bytes) const
{
    // The fixed text comes first, so a line that fails here leaves `bytes` untouched, whereas one
    // that fails on a digit has already written its values.
    for (const FixedPiece& piece : fixedPieces_) {
        if (std::memcmp(text + piece.offset, line_.data() + piece.offset, piece.size) != 0) {
            return false;
        }
    }
    // Gathers the bits of all digit values so that one test at the end covers the line. This
    // relies on uppercaseDigitValue() setting some of the upper four bits for anything that is no
    // digit, as a real digit is at most 15.
    std::uint8_t invalid = 0;
    for (std::size_t value = 0; value < digitPlaces_.size() / 2; ++value) {
        const std::uint8_t high = hex::uppercaseDigitValue(text[digitPlaces_[2 * value]]);
        const std::uint8_t low = hex::uppercaseDigitValue(text[digitPlaces_[2 * value + 1]]);
        invalid |= high | low;
        bytes[value] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return (invalid & 0xF0) == 0;
}

std::size_t LineDecoder::decode(const char* text, std::size_t lineCount, std::uint8_t* bytes) const
{
    // `pairs_` has to be asked first: it is set only when `shuffles_` is set as well, so the other
    // order would never reach the pairs.
    if (pairs_) {
        return decodeInPairs(text, lineCount, bytes);
    }
    if (shuffles_) {
        return decodeShuffled(text, lineCount, bytes);
    }
    const std::size_t perLine = valuesPerLine();
    for (std::size_t line = 0; line < lineCount; ++line) {
        if (!decodePlain(text + line * line_.size(), bytes + line * perLine)) {
            return line;
        }
    }
    return lineCount;
}

#if OCTAVEL_SHUFFLES_BUILT

// The fixed text is checked by comparing all of a chunk under its mask; the digits are gathered
// into vectors of sixteen, checked to be 0-9 or A-F, and paired into bytes.
OCTAVEL_TARGET_SSSE3_SSE41 std::size_t
LineDecoder::decodeShuffled(const char* text, std::size_t lineCount, std::uint8_t* bytes) const
{
    const std::size_t digitVectors = digitPlaces_.size() / 16;
    const std::size_t perLine = valuesPerLine();
    const __m128i zeroChar = _mm_set1_epi8('0');
    const __m128i letterA = _mm_set1_epi8('A');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i five = _mm_set1_epi8(5);
    const __m128i ten = _mm_set1_epi8(10);
    const __m128i pairWeights = _mm_set1_epi16(0x0110); // 16 for the high digit, 1 for the low
    // One more than the whole chunks of the longest line, for a last chunk that is only partly
    // filled.
    __m128i loaded[kMaxShuffledLineSize / 16 + 1];
    for (std::size_t line = 0; line < lineCount; ++line) {
        const char* at = text + line * line_.size();
        __m128i wrong = _mm_setzero_si128();
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            // The last chunk is loaded whole even if the line ends inside it: a line of 70
            // characters takes 5 chunks, 80 bytes, so 10 lie past its end. This is why the caller
            // must leave kSlack bytes after the text.
            loaded[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * c));
            const __m128i differs = _mm_xor_si128(
                loaded[c], _mm_load_si128(reinterpret_cast<const __m128i*>(chunks_[c].fixed)));
            // XOR leaves nonzero bits where the text differs, and the mask drops those at digit
            // places. `wrong` only ever gains bits, here and in the digit check, so it is tested
            // once per line.
            wrong = _mm_or_si128(
                wrong, _mm_and_si128(differs, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                  chunks_[c].fixedMask))));
        }
        __m128i digits[kMaxDigitVectors] = {};
        for (const Gather& gather : gathers_) {
            digits[gather.digitVector] = _mm_or_si128(
                digits[gather.digitVector],
                _mm_shuffle_epi8(loaded[gather.chunk],
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(gather.shuffle))));
        }
        __m128i values[kMaxDigitVectors];
        for (std::size_t v = 0; v < digitVectors; ++v) {
            const __m128i decimal = _mm_sub_epi8(digits[v], zeroChar);
            const __m128i letter = _mm_sub_epi8(digits[v], letterA);
            // An unsigned "at most 9", built from a minimum because SSE compares bytes only as
            // signed. Characters below '0' wrap round to large values and fail: '/' gives 255. 'A'
            // gives 17 here and fails, but gives 0 as a letter and passes that test.
            const __m128i isDecimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, nine), decimal);
            const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, five), letter);
            wrong = _mm_or_si128(
                wrong, _mm_andnot_si128(_mm_or_si128(isDecimal, isLetter), _mm_set1_epi8(-1)));
            // Takes the decimal value where that test held and the letter's plus ten elsewhere, so
            // 'F' becomes 5 + 10 = 15. Lanes that are neither hold nonsense, but `wrong` already
            // marks them.
            values[v] = _mm_blendv_epi8(_mm_add_epi8(letter, ten), decimal, isDecimal);
        }
        // Tested before anything is stored, so the line that does not match leaves its part of
        // `bytes` unwritten.
        if (!_mm_testz_si128(wrong, wrong)) {
            return line;
        }
        std::uint8_t* out = bytes + line * perLine;
        for (std::size_t v = 0; v < digitVectors; v += 2) {
            // Multiplies neighbouring digits by 16 and 1 and adds them into a 16-bit lane: 3 and
            // 15 give 63, or 0x3F. The sum is at most 255, so packing to bytes never saturates.
            const __m128i low = _mm_maddubs_epi16(values[v], pairWeights);
            if (v + 1 < digitVectors) {
                const __m128i high = _mm_maddubs_epi16(values[v + 1], pairWeights);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * v),
                                 _mm_packus_epi16(low, high));
            } else {
                // An odd last vector holds just eight values, and only eight bytes are stored, so
                // the write never runs past the line's share of `bytes`.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * v),
                                 _mm_packus_epi16(low, low));
            }
        }
    }
    return lineCount;
}

namespace {

// Copies one 16-byte table into both halves, so that each line of a pair meets the same fixed
// text, mask and shuffle. `half` must be 16-byte aligned.
OCTAVEL_TARGET_AVX2 __m256i both(const void* half)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(static_cast<const __m128i*>(half)));
}

} // namespace

// The same, for two lines at once, one in each half of the vectors, as the shuffles work within
// halves. A pair that does not match, and a last line alone, are left to decodeShuffled(), which
// finds the line.
OCTAVEL_TARGET_AVX2 std::size_t LineDecoder::decodeInPairs(const char* text, std::size_t lineCount,
                                                           std::uint8_t* bytes) const
{
    const std::size_t digitVectors = digitPlaces_.size() / 16;
    const std::size_t perLine = valuesPerLine();
    const std::size_t lineSize = line_.size();
    const __m256i zeroChar = _mm256_set1_epi8('0');
    const __m256i letterA = _mm256_set1_epi8('A');
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i five = _mm256_set1_epi8(5);
    const __m256i ten = _mm256_set1_epi8(10);
    const __m256i pairWeights = _mm256_set1_epi16(0x0110);
    __m256i loaded[kMaxShuffledLineSize / 16 + 1];
    std::size_t line = 0;
    for (; line + 2 <= lineCount; line += 2) {
        const char* first = text + line * lineSize;
        __m256i wrong = _mm256_setzero_si256();
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            // The first line goes into the low half and the second into the high half; the stores
            // below depend on that order.
            loaded[c] =
                _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(first + lineSize + 16 * c),
                                    reinterpret_cast<const __m128i*>(first + 16 * c));
            const __m256i differs = _mm256_xor_si256(loaded[c], both(chunks_[c].fixed));
            wrong = _mm256_or_si256(wrong, _mm256_and_si256(differs, both(chunks_[c].fixedMask)));
        }
        __m256i digits[kMaxDigitVectors] = {};
        for (const Gather& gather : gathers_) {
            digits[gather.digitVector] =
                _mm256_or_si256(digits[gather.digitVector],
                                _mm256_shuffle_epi8(loaded[gather.chunk], both(gather.shuffle)));
        }
        __m256i values[kMaxDigitVectors];
        for (std::size_t v = 0; v < digitVectors; ++v) {
            const __m256i decimal = _mm256_sub_epi8(digits[v], zeroChar);
            const __m256i letter = _mm256_sub_epi8(digits[v], letterA);
            const __m256i isDecimal = _mm256_cmpeq_epi8(_mm256_min_epu8(decimal, nine), decimal);
            const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, five), letter);
            wrong = _mm256_or_si256(wrong, _mm256_andnot_si256(_mm256_or_si256(isDecimal, isLetter),
                                                               _mm256_set1_epi8(-1)));
            values[v] = _mm256_blendv_epi8(_mm256_add_epi8(letter, ten), decimal, isDecimal);
        }
        if (!_mm256_testz_si256(wrong, wrong)) {
            // At least one of the two lines fails, so decodeShuffled() returns 0 or 1 here, after
            // writing the first line's values if that one matched.
            return line + decodeShuffled(first, 2, bytes + line * perLine);
        }
        std::uint8_t* out = bytes + line * perLine;
        for (std::size_t v = 0; v < digitVectors; v += 2) {
            const __m256i low = _mm256_maddubs_epi16(values[v], pairWeights);
            if (v + 1 < digitVectors) {
                const __m256i high = _mm256_maddubs_epi16(values[v + 1], pairWeights);
                // Packing works within halves as well, so each half is already one line's 16
                // values in order and goes to that line's own place.
                _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(out + perLine + 8 * v),
                                     reinterpret_cast<__m128i*>(out + 8 * v),
                                     _mm256_packus_epi16(low, high));
            } else {
                const __m256i packed = _mm256_packus_epi16(low, low);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 8 * v),
                                 _mm256_castsi256_si128(packed));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + perLine + 8 * v),
                                 _mm256_extracti128_si256(packed, 1));
            }
        }
    }
    // Zero or one line is left at this point; with none, the call returns 0 without reading any
    // text.
    return line + decodeShuffled(text + line * lineSize, lineCount - line, bytes + line * perLine);
}

#else

// Unreached: the constructor never chooses the shuffles where none are built.
std::size_t LineDecoder::decodeShuffled(const char*, std::size_t, std::uint8_t*) const
{
    return 0;
}

std::size_t LineDecoder::decodeInPairs(const char*, std::size_t, std::uint8_t*) const
{
    return 0;
}

#endif

} // namespace octavel
