#include "conversion/simd/escape_decoder.h"

#include "conversion/simd/shuffle_support.h"

#if OCTAVEL_SHUFFLES_BUILT
#include <immintrin.h>
#endif

namespace octavel {

namespace {

constexpr std::size_t kEscapeSize = string_literal_form::kEscapeSize;
static_assert(EscapeDecoder::kTextSize % 64 == 0, "the vectors take 64 characters at a time");

} // namespace

EscapeDecoder::EscapeDecoder(Shuffles shuffles)
    : vectors_(mayShuffle(shuffles, ShuffleInstructions::Ssse3Sse41))
{
}

// Tests first, so that digits out of range need not be kept from the arithmetic.
bool EscapeDecoder::decodePlain(const char* text, std::uint8_t* bytes)
{
    const auto* escapes = reinterpret_cast<const unsigned char*>(text);
    unsigned wrong = 0;
    for (std::size_t i = 0; i < kTextSize; i += kEscapeSize) {
        wrong |= (escapes[i] ^ static_cast<unsigned char>('\\')) |
                 (static_cast<unsigned>(escapes[i + 1] - '0') & ~3U) |
                 (static_cast<unsigned>(escapes[i + 2] - '0') & ~7U) |
                 (static_cast<unsigned>(escapes[i + 3] - '0') & ~7U);
    }
    for (std::size_t value = 0; value < kEscapes; ++value) {
        const unsigned char* escape = escapes + value * kEscapeSize;
        bytes[value] = static_cast<std::uint8_t>((escape[1] - '0') << 6 | (escape[2] - '0') << 3 |
                                                 (escape[3] - '0'));
    }
    return wrong == 0;
}

#if OCTAVEL_SHUFFLES_BUILT

// Each escape is a 32-bit lane: less '0', the backslash becomes 44 and the digits their values,
// each at most its limit, and the weights 64, 8 and 1 sum them into the byte.
OCTAVEL_TARGET_SSSE3_SSE41 bool EscapeDecoder::decodeVectors(const char* text, std::uint8_t* bytes)
{
    const __m128i zeroChar = _mm_set1_epi8('0');
    const __m128i backslash = _mm_set1_epi32('\\' - '0');
    const __m128i limits = _mm_set1_epi32(0x07070300);
    const __m128i weights = _mm_set1_epi32(0x01084000);
    const __m128i ones = _mm_set1_epi16(1);
    __m128i wrong = _mm_setzero_si128();
    for (std::size_t group = 0; group < kTextSize / 64; ++group) {
        __m128i sums[4];
        for (std::size_t i = 0; i < 4; ++i) {
            const __m128i values = _mm_sub_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 64 * group + 16 * i)),
                zeroChar);
            const __m128i bounded = _mm_xor_si128(values, backslash);
            wrong = _mm_or_si128(wrong, _mm_xor_si128(_mm_max_epu8(bounded, limits), limits));
            sums[i] = _mm_madd_epi16(_mm_maddubs_epi16(values, weights), ones);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16 * group),
                         _mm_packus_epi16(_mm_packus_epi32(sums[0], sums[1]),
                                          _mm_packus_epi32(sums[2], sums[3])));
    }
    return _mm_testz_si128(wrong, wrong);
}

#else

// Unreached: the constructor never chooses the vectors where none are built.
bool EscapeDecoder::decodeVectors(const char* text, std::uint8_t* bytes)
{
    return decodePlain(text, bytes);
}

#endif

} // namespace octavel
