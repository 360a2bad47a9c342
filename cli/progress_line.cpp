#include "progress_line.h"

#include "output_room.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace octavel::cli {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr int kWipeWaitMilliseconds = 100;
constexpr std::uint64_t kMebibyte = 1024 * 1024;

template <typename... Values> std::string formatted(const char* format, Values... values)
{
    std::array<char, 128> text{};
    const int length = std::snprintf(text.data(), text.size(), format, values...);
    return {text.data(), static_cast<std::size_t>(std::clamp(length, 0, int(text.size()) - 1))};
}

// An amount in MiB with one decimal, rounded down, so that nothing reads as done before it is.
std::string mebibytes(std::uint64_t bytes)
{
    const std::uint64_t whole = bytes / kMebibyte;
    const std::uint64_t tenth = bytes % kMebibyte * 10 / kMebibyte;
    return std::to_string(whole) + "." + std::to_string(tenth);
}

} // namespace

std::string progressText(std::uint64_t bytesDone, std::uint64_t bytesExpected, double seconds)
{
    const double rate = seconds > 0 ? static_cast<double>(bytesDone) / kMebibyte / seconds : 0.0;
    const std::string speed = formatted("  %.1f MiB/s", rate);
    if (bytesExpected == 0) {
        return mebibytes(bytesDone) + " MiB" + speed;
    }
    constexpr std::uint64_t kPercent = 100;
    const std::uint64_t percent =
        bytesDone >= bytesExpected ? kPercent
        : bytesExpected <= UINT64_MAX / kPercent
            ? bytesDone * kPercent / bytesExpected
            : std::min(kPercent - 1, bytesDone / (bytesExpected / kPercent));
    return formatted("%3u %%  ", static_cast<unsigned>(percent)) + mebibytes(bytesDone) + " of " +
           mebibytes(bytesExpected) + " MiB" + speed;
}

ProgressLine::ProgressLine(std::FILE* terminal) : terminal_(terminal) {}

ProgressLine::~ProgressLine()
{
    if (shown_ && takesTextWithin(terminal_, kWipeWaitMilliseconds)) {
        std::fputs("\r\033[K", terminal_);
    }
}

void ProgressLine::update(std::uint64_t bytesDone, std::uint64_t bytesExpected)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    // A terminal that takes nothing now misses this update, not the run's time.
    if (elapsed < kQuietStart || !takesTextWithin(terminal_, 0)) {
        return;
    }
    shown_ = true;
    const std::string text = progressText(bytesDone, bytesExpected, elapsed.count());
    std::fprintf(terminal_, "\r\033[K%s", text.c_str());
    std::fflush(terminal_);
}

} // namespace octavel::cli
