// The progress line's text: nothing reads as done before the run is.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace octavel::cli {
namespace {

constexpr std::uint64_t kMebibyte = 1024 * 1024;

TEST(ProgressText, RoundsDownUntilTheEnd)
{
    // Each case is taken at two seconds. Amounts and percentages are cut off, speeds rounded: one
    // byte short of 256 MiB reads 99 % and 255.9, yet 128.0 MiB/s. An expected size of 0 means
    // unknown, so no percentage is shown. Near 2^60 a multiplication by 100 overflows 64 bits, and
    // a double would round the last byte away.
    const struct {
        std::uint64_t done, expected;
        const char* text;
    } cases[] = {
        {0, 256 * kMebibyte, "  0 %  0.0 of 256.0 MiB  0.0 MiB/s"},
        {256 * kMebibyte - 1, 256 * kMebibyte, " 99 %  255.9 of 256.0 MiB  128.0 MiB/s"},
        {999, 1000, " 99 %  0.0 of 0.0 MiB  0.0 MiB/s"},
        {256 * kMebibyte, 256 * kMebibyte, "100 %  256.0 of 256.0 MiB  128.0 MiB/s"},
        {3 * kMebibyte, kMebibyte, "100 %  3.0 of 1.0 MiB  1.5 MiB/s"}, // a source that grew
        {kMebibyte - 1, 0, "0.9 MiB  0.5 MiB/s"},                       // a pipe
        {(std::uint64_t{1} << 60) - 1, std::uint64_t{1} << 60,
         " 99 %  1099511627775.9 of 1099511627776.0 MiB  549755813888.0 MiB/s"},
    };
    for (const auto& progress : cases) {
        EXPECT_EQ(progressText(progress.done, progress.expected, 2.0), progress.text)
            << progress.done << " of " << progress.expected;
    }
}

} // namespace
} // namespace octavel::cli
