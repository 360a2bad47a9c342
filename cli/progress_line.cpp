#include "progress_line.h"

#include "output_room.h"

namespace octavel::cli {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr int kWipeWaitMilliseconds = 100;
constexpr double kMebibyte = 1024.0 * 1024.0;

} // namespace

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
    const double done = static_cast<double>(bytesDone) / kMebibyte;
    const double rate = done / elapsed.count();
    if (bytesExpected > 0) {
        const double percent =
            100.0 * static_cast<double>(bytesDone) / static_cast<double>(bytesExpected);
        std::fprintf(terminal_, "\r\033[K%3.0f %%  %.1f of %.1f MiB  %.1f MiB/s", percent, done,
                     static_cast<double>(bytesExpected) / kMebibyte, rate);
    } else {
        std::fprintf(terminal_, "\r\033[K%.1f MiB  %.1f MiB/s", done, rate);
    }
    std::fflush(terminal_);
}

} // namespace octavel::cli
