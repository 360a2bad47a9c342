#include "conversion/simd/line_shuffler.h"

#include "conversion/base/hex_digits.h"
#include "conversion/simd/shuffle_support.h"

#include <algorithm>
#include <string>

#if OCTAVEL_SHUFFLES_BUILT
#include <immintrin.h>
#endif

namespace octavel {

namespace {

constexpr std::size_t kBatchBytes = 4096;

// What stands at each place of a line: a fixed character, or the digit with that index.
struct LinePlace {
    char fixed = 0;
    std::size_t digit = SIZE_MAX;
};

std::vector<LinePlace> lineTemplate(const LineLayout& layout)
{
    const std::size_t entrySize = layout.entrySize();
    const std::string fixedPart = layout.entry(0).substr(0, entrySize - 2);
    std::vector<LinePlace> places;
    places.reserve(layout.followingLineSize());
    for (const char c : layout.lineBreak()) {
        places.push_back({c});
    }
    // The line's first value has no separator, so its entries start one character in.
    for (std::size_t at = 1; at < layout.bytesPerLine() * entrySize; ++at) {
        const std::size_t entry = at / entrySize;
        const std::size_t inEntry = at % entrySize;
        if (inEntry < fixedPart.size()) {
            places.push_back({fixedPart[inEntry]});
        } else {
            places.push_back({0, 2 * entry + (inEntry - fixedPart.size())});
        }
    }
    return places;
}

} // namespace

LineShuffler::LineShuffler(const LineLayout& layout) : bytesPerLine_(layout.bytesPerLine())
{
    const std::vector<LinePlace> places = lineTemplate(layout);
    lineSize_ = places.size();
    for (std::size_t start = 0; start < lineSize_; start += 16) {
        const auto end =
            places.begin() + static_cast<std::ptrdiff_t>(std::min(start + 16, lineSize_));
        const auto first = places.begin() + static_cast<std::ptrdiff_t>(start);
        Chunk chunk{};
        chunk.digitOffset =
            std::min_element(first, end, [](const LinePlace& a, const LinePlace& b) {
                return a.digit < b.digit;
            })->digit;
        if (chunk.digitOffset == SIZE_MAX) {
            chunk.digitOffset = 0;
        }
        for (std::size_t i = 0; i < 16; ++i) {
            chunk.shuffle[i] = kShuffleZero;
            if (start + i < lineSize_) {
                const LinePlace& place = places[start + i];
                chunk.fixed[i] = place.fixed;
                if (place.digit != SIZE_MAX) {
                    chunk.shuffle[i] = static_cast<std::uint8_t>(place.digit - chunk.digitOffset);
                }
            }
        }
        chunks_.push_back(chunk);
    }
}

// The digits are made eight bytes at a time.
std::unique_ptr<LineShuffler> LineShuffler::create(const LineLayout& layout, Shuffles shuffles)
{
    if (!mayShuffle(shuffles, ShuffleInstructions::Ssse3) ||
        layout.followingLineSize() > kMaxShuffledLineSize || layout.bytesPerLine() % 8 != 0) {
        return nullptr;
    }
    return std::make_unique<LineShuffler>(layout);
}

#if OCTAVEL_SHUFFLES_BUILT

namespace {

// Two hex digits per byte, high one first. `count` is a multiple of 8.
OCTAVEL_TARGET_SSSE3 void makeDigits(const std::uint8_t* bytes, std::size_t count, char* digits)
{
    static_assert(hex::kDigits.size() == 16);
    const __m128i hexDigits =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex::kDigits.data()));
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    for (std::size_t i = 0; i < count; i += 16) {
        const __m128i values = count - i >= 16
                                   ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i))
                                   : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i high =
            _mm_shuffle_epi8(hexDigits, _mm_and_si128(_mm_srli_epi16(values, 4), lowNibble));
        const __m128i low = _mm_shuffle_epi8(hexDigits, _mm_and_si128(values, lowNibble));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + 2 * i), _mm_unpacklo_epi8(high, low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + 2 * i + 16),
                         _mm_unpackhi_epi8(high, low));
    }
}

} // namespace

// The digits are made for a whole batch first and read back later, unaligned: read right
// after being written, they would stall on store forwarding.
OCTAVEL_TARGET_SSSE3 char* LineShuffler::formatLines(const std::uint8_t* bytes,
                                                     std::size_t lineCount, char* out) const
{
    alignas(16) char digits[2 * kBatchBytes + 32];
    const std::size_t linesPerBatch = kBatchBytes / bytesPerLine_;
    while (lineCount > 0) {
        const std::size_t lines = std::min(lineCount, linesPerBatch);
        makeDigits(bytes, lines * bytesPerLine_, digits);
        const char* lineDigits = digits;
        for (std::size_t line = 0; line < lines; ++line) {
            char* at = out;
            for (const Chunk& chunk : chunks_) {
                const __m128i source = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(lineDigits + chunk.digitOffset));
                const __m128i placed = _mm_shuffle_epi8(
                    source, _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.shuffle)));
                const __m128i text = _mm_or_si128(
                    placed, _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.fixed)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), text);
                at += 16;
            }
            out += lineSize_;
            lineDigits += 2 * bytesPerLine_;
        }
        bytes += lines * bytesPerLine_;
        lineCount -= lines;
    }
    return out;
}

#else

// Unreached: create() gives no shuffler where none is built.
char* LineShuffler::formatLines(const std::uint8_t*, std::size_t, char* out) const
{
    return out;
}

#endif

} // namespace octavel
