#include "conversion/simd/shuffle_support.h"

namespace octavel {

bool mayShuffle(Shuffles shuffles, [[maybe_unused]] ShuffleInstructions needs)
{
    if (shuffles == Shuffles::Never) {
        return false;
    }
#if OCTAVEL_SHUFFLES_BUILT
    const bool ssse3 = __builtin_cpu_supports("ssse3");
    return needs == ShuffleInstructions::Ssse3 ? ssse3 : ssse3 && __builtin_cpu_supports("sse4.1");
#else
    return false;
#endif
}

} // namespace octavel
