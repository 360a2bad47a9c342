// The progress line's text: nothing reads as done before the run is.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

namespace octavel::cli {
namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

// Amounts and the rate in the unit they call for, rounded down; never "100 %", since the line
// is wiped once the run is done.
TEST(ProgressLine, RoundsDownAndNeverReadsDone)
{
    const struct {
        std::uint64_t done, expected;
        const char* text;
    } cases[] = {
        {0, 256 * kMebibyte, "  0 %  0.0 of 256.0 MiB  0 B/s"},
        {256 * kMebibyte - 1, 256 * kMebibyte, " 99 %  255.9 of 256.0 MiB  127.9 MiB/s"},
        {256 * kMebibyte, 256 * kMebibyte, " 99 %  256.0 of 256.0 MiB  128.0 MiB/s"},
        {999, 1000, " 99 %  999 of 1000 B  499 B/s"},
        {3 * kMebibyte, kMebibyte, " 99 %  3.0 of 1.0 MiB  1.5 MiB/s"}, // a source that grew
        {kMebibyte - 1, 0, "1023.9 KiB  511.9 KiB/s"},                  // a pipe
        {(std::uint64_t{1} << 60) - 1, std::uint64_t{1} << 60,
         " 99 %  1073741823.9 of 1073741824.0 GiB  931322.5 GiB/s"},
    };
    for (const auto& progress : cases) {
        EXPECT_EQ(progressText(progress.done, progress.expected, 2.0), progress.text)
            << progress.done << " of " << progress.expected;
    }
}

} // namespace
} // namespace octavel::cli
