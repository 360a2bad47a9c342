/*
 * Combines the caller's choice with what the running processor reports, so that Never wins before
 * any feature is asked for.
 */
#include "conversion/simd/shuffle_support.h"

namespace octavel {

bool mayShuffle(Shuffles shuffles, [[maybe_unused]] ShuffleInstructions needs)
{
    if (shuffles == Shuffles::Never) {
        return false;
    }
#if OCTAVEL_SHUFFLES_BUILT
    const bool ssse3 = __builtin_cpu_supports("ssse3");
    switch (needs) {
    case ShuffleInstructions::Ssse3:
        return ssse3;
    case ShuffleInstructions::Ssse3Sse41:
        return ssse3 && __builtin_cpu_supports("sse4.1");
    case ShuffleInstructions::Avx2:
        return __builtin_cpu_supports("avx2");
    }
    // Reached only by a value outside the enumerators, which counts as unsupported.
    return false;
#else
    return false;
#endif
}

} // namespace octavel
