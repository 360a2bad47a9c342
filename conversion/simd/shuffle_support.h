#pragma once

#include "conversion/simd/shuffles.h"

#include <cstddef>
#include <cstdint>

// The shuffling ways are built for x86 alone, each function for the instructions it names, and
// chosen while running by mayShuffle(), so that one program runs on every x86 processor.
#if defined(__x86_64__) || defined(__i386__)
#define OCTAVEL_SHUFFLES_BUILT 1
#define OCTAVEL_TARGET_SSSE3 __attribute__((target("ssse3")))
#define OCTAVEL_TARGET_SSSE3_SSE41 __attribute__((target("ssse3,sse4.1")))
#define OCTAVEL_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define OCTAVEL_SHUFFLES_BUILT 0
#endif

namespace octavel {

// What a shuffling way needs of the processor: the same as the OCTAVEL_TARGET_ it is built for.
enum class ShuffleInstructions { Ssse3, Ssse3Sse41, Avx2 };

// Whether `shuffles` allows the shuffling way and the processor has what it `needs`.
[[nodiscard]] bool mayShuffle(Shuffles shuffles, ShuffleInstructions needs);

// Past this, a line is mostly fixed text and the masks would outgrow the caches.
inline constexpr std::size_t kMaxShuffledLineSize = 2048;

// A shuffle index with its high bit set yields a zero byte.
inline constexpr std::uint8_t kShuffleZero = 0x80;

} // namespace octavel
