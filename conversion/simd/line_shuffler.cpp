#include "conversion/simd/line_shuffler.h"

#include "conversion/base/hex_digits.h"
#include "conversion/simd/shuffle_support.h"

#include <algorithm>
#include <cstring>
#include <string>

#if OCTAVEL_SHUFFLES_BUILT
#include <immintrin.h>
#endif

namespace octavel {

namespace {

constexpr std::size_t kBatchBytes = 4096;
constexpr std::size_t kVectorBytes = 16;
// Sixteen values are a whole number of pieces, one for each character of an entry, and the
// next sixteen look the same, 32 digits on.
constexpr std::size_t kValuesPerPeriod = 16;
// Past this many masks, the lines are mostly fixed text and the masks would outgrow the caches.
constexpr std::size_t kMaxChunks = 256;
// Up to this many, the masks are kept as they come: the loop over runs of them costs more than
// they take in the caches.
constexpr std::size_t kFlatChunks = 64;

constexpr std::size_t kNoDigit = SIZE_MAX;

// What stands at each place of a unit's text: a fixed character, or the digit with that index.
struct LinePlace {
    char fixed = 0;
    std::size_t digit = kNoDigit;
};

class UnitTemplate {
public:
    UnitTemplate(const LineLayout& layout, std::size_t lines)
        : layout_(layout), fixedPart_(layout.entry(0).substr(0, layout.entrySize() - 2)),
          lineSize_(layout.followingLineSize()), size_(lines * lineSize_)
    {
    }

    [[nodiscard]] std::size_t size() const { return size_; }

    [[nodiscard]] LinePlace at(std::size_t offset) const
    {
        if (offset >= size_) {
            return {};
        }
        const std::size_t line = offset / lineSize_;
        const std::size_t inLine = offset % lineSize_;
        const std::string& lineBreak = layout_.lineBreak();
        if (inLine < lineBreak.size()) {
            return {lineBreak[inLine]};
        }
        // The line's first value has no separator, so its entries start one character in.
        const std::size_t inValues = inLine - lineBreak.size() + 1;
        const std::size_t entry = inValues / layout_.entrySize();
        const std::size_t inEntry = inValues % layout_.entrySize();
        if (inEntry < fixedPart_.size()) {
            return {fixedPart_[inEntry]};
        }
        return {0, 2 * (line * layout_.bytesPerLine() + entry) + inEntry - fixedPart_.size()};
    }

private:
    const LineLayout& layout_;
    std::string fixedPart_;
    std::size_t lineSize_;
    std::size_t size_;
};

} // namespace

LineShuffler::LineShuffler(const LineLayout& layout)
    : bytesPerLine_(layout.bytesPerLine()),
      linesPerUnit_((kVectorBytes + bytesPerLine_ - 1) / bytesPerLine_)
{
    const UnitTemplate unit(layout, linesPerUnit_);
    unitSize_ = unit.size();
    std::vector<Chunk> chunks;
    for (std::size_t start = 0; start < unitSize_; start += kVectorBytes) {
        LinePlace places[kVectorBytes];
        std::size_t digitOffset = kNoDigit;
        for (std::size_t i = 0; i < kVectorBytes; ++i) {
            places[i] = unit.at(start + i);
            digitOffset = std::min(digitOffset, places[i].digit);
        }
        Chunk chunk{};
        chunk.digitOffset = digitOffset == kNoDigit ? 0 : digitOffset;
        for (std::size_t i = 0; i < kVectorBytes; ++i) {
            chunk.fixed[i] = places[i].fixed;
            chunk.shuffle[i] = places[i].digit == kNoDigit
                                   ? kShuffleZero
                                   : static_cast<std::uint8_t>(places[i].digit - chunk.digitOffset);
        }
        chunks.push_back(chunk);
    }
    if (chunks.size() <= kFlatChunks) {
        chunks_ = std::move(chunks);
        runs_.push_back({0, chunks_.size(), 1, 0});
    } else {
        keepRuns(chunks, layout.entrySize());
    }
}

// Keeps each stretch of chunks that repeats once, as a run.
void LineShuffler::keepRuns(const std::vector<Chunk>& chunks, std::size_t period)
{
    constexpr std::size_t kStep = 2 * kValuesPerPeriod;
    const auto hasDigits = [](const Chunk& chunk) {
        return std::any_of(std::begin(chunk.shuffle), std::end(chunk.shuffle),
                           [](std::uint8_t index) { return index != kShuffleZero; });
    };
    // Fixed text alone repeats too, but its digits would be read from past the unit's.
    const auto repeatsAt = [&](std::size_t first, std::size_t repeat) {
        if (std::none_of(chunks.begin() + static_cast<std::ptrdiff_t>(first),
                         chunks.begin() + static_cast<std::ptrdiff_t>(first + period), hasDigits)) {
            return false;
        }
        for (std::size_t i = first; i < first + period; ++i) {
            const Chunk& chunk = chunks[i];
            const Chunk& again = chunks[i + repeat * period];
            if (std::memcmp(chunk.shuffle, again.shuffle, sizeof chunk.shuffle) != 0 ||
                std::memcmp(chunk.fixed, again.fixed, sizeof chunk.fixed) != 0 ||
                (hasDigits(chunk) && again.digitOffset != chunk.digitOffset + repeat * kStep)) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t first = 0; first < chunks.size();) {
        std::size_t repeats = 1;
        while (first + (repeats + 1) * period <= chunks.size() && repeatsAt(first, repeats)) {
            ++repeats;
        }
        const std::size_t count = repeats > 1 ? period : 1;
        if (repeats == 1 && !runs_.empty() && runs_.back().repeats == 1) {
            ++runs_.back().count;
        } else {
            runs_.push_back({chunks_.size(), count, repeats, kStep});
        }
        chunks_.insert(chunks_.end(), chunks.begin() + static_cast<std::ptrdiff_t>(first),
                       chunks.begin() + static_cast<std::ptrdiff_t>(first + count));
        first += count * repeats;
    }
}

std::unique_ptr<LineShuffler> LineShuffler::create(const LineLayout& layout, Shuffles shuffles)
{
    // A long entry's period alone outgrows the masks; its lines are not even built.
    if (!mayShuffle(shuffles, ShuffleInstructions::Ssse3) || layout.entrySize() > kMaxChunks) {
        return nullptr;
    }
    auto shuffler = std::make_unique<LineShuffler>(layout);
    if (shuffler->chunks_.size() > kMaxChunks ||
        shuffler->bytesPerLine_ * shuffler->linesPerUnit_ > kBatchBytes) {
        return nullptr;
    }
    return shuffler;
}

#if OCTAVEL_SHUFFLES_BUILT

namespace {

// Two hex digits for each of 16 bytes, high one first.
OCTAVEL_TARGET_SSSE3 void makeDigits16(__m128i values, char* digits)
{
    static_assert(hex::kDigits.size() == 16);
    const __m128i hexDigits =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex::kDigits.data()));
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i high =
        _mm_shuffle_epi8(hexDigits, _mm_and_si128(_mm_srli_epi16(values, 4), lowNibble));
    const __m128i low = _mm_shuffle_epi8(hexDigits, _mm_and_si128(values, lowNibble));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits), _mm_unpacklo_epi8(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + kVectorBytes),
                     _mm_unpackhi_epi8(high, low));
}

// The last bytes are copied first, so that nothing past `count` is read.
OCTAVEL_TARGET_SSSE3 void makeDigits(const std::uint8_t* bytes, std::size_t count, char* digits)
{
    std::size_t i = 0;
    for (; i + kVectorBytes <= count; i += kVectorBytes) {
        makeDigits16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), digits + 2 * i);
    }
    if (i < count) {
        alignas(16) std::uint8_t rest[kVectorBytes] = {};
        std::memcpy(rest, bytes + i, count - i);
        makeDigits16(_mm_load_si128(reinterpret_cast<const __m128i*>(rest)), digits + 2 * i);
    }
}

} // namespace

OCTAVEL_TARGET_SSSE3 inline char* LineShuffler::placeChunks(const Chunk* first, const Chunk* last,
                                                            const char* digits, char* at)
{
    for (const Chunk* chunk = first; chunk != last; ++chunk) {
        const __m128i source =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + chunk->digitOffset));
        const __m128i placed = _mm_shuffle_epi8(
            source, _mm_load_si128(reinterpret_cast<const __m128i*>(chunk->shuffle)));
        const __m128i text =
            _mm_or_si128(placed, _mm_load_si128(reinterpret_cast<const __m128i*>(chunk->fixed)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), text);
        at += kVectorBytes;
    }
    return at;
}

// The digits are made for a whole batch first and read back later, unaligned: read right
// after being written, they would stall on store forwarding. The members are copied to locals
// because the stores through `out` could alias them.
OCTAVEL_TARGET_SSSE3 char* LineShuffler::formatLines(const std::uint8_t* bytes,
                                                     std::size_t lineCount, char* out) const
{
    alignas(16) char digits[2 * kBatchBytes + 2 * kVectorBytes];
    const std::size_t unitBytes = bytesPerLine_ * linesPerUnit_;
    const std::size_t unitsPerBatch = kBatchBytes / unitBytes;
    const std::size_t unitSize = unitSize_;
    const Chunk* const chunks = chunks_.data();
    const Run* const runs = runs_.data();
    const Run* const runsEnd = runs + runs_.size();
    const bool flat = runs_.size() == 1 && runs->repeats == 1;
    const Chunk* const chunksEnd = chunks + chunks_.size();
    std::size_t units = lineCount / linesPerUnit_;
    while (units > 0) {
        const std::size_t batch = std::min(units, unitsPerBatch);
        makeDigits(bytes, batch * unitBytes, digits);
        const char* unitDigits = digits;
        for (std::size_t unit = 0; unit < batch; ++unit) {
            if (flat) {
                placeChunks(chunks, chunksEnd, unitDigits, out);
            } else {
                char* at = out;
                for (const Run* run = runs; run != runsEnd; ++run) {
                    const Chunk* const first = chunks + run->first;
                    const Chunk* const last = first + run->count;
                    const std::size_t repeats = run->repeats;
                    const std::size_t digitStep = run->digitStep;
                    const char* runDigits = unitDigits;
                    for (std::size_t repeat = 0; repeat < repeats; ++repeat) {
                        at = placeChunks(first, last, runDigits, at);
                        runDigits += digitStep;
                    }
                }
            }
            out += unitSize;
            unitDigits += 2 * unitBytes;
        }
        bytes += batch * unitBytes;
        units -= batch;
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
