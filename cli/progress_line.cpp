#include "progress_line.h"

#include "conversion/base/byte_amount.h"
#include "conversion/base/translation.h"
#include "output_room.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace octavel::cli {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr int kWipeWaitMilliseconds = 100;

// Whole bytes, or tenths of the larger units, rounded down.
std::string number(std::uint64_t bytes, const ByteUnit& unit)
{
    if (unit.bytes == 1) {
        return std::to_string(bytes);
    }
    const std::uint64_t tenths = tenthsOf(bytes, unit);
    // TRANSLATORS: a number with one decimal place, such as 1.5 in "1.5 MiB".
    return translated("%s.%s", {std::to_string(tenths / 10), std::to_string(tenths % 10)});
}

} // namespace

std::string progressText(std::uint64_t bytesDone, std::uint64_t bytesExpected, double seconds)
{
    const std::uint64_t perSecond =
        wholeBytesPerSecond(seconds > 0 ? static_cast<double>(bytesDone) / seconds : 0.0);
    const ByteUnit& rateUnit = unitFor(perSecond);
    const std::string rate = "  " + number(perSecond, rateUnit) + " " + rateUnit.symbol + "/s";
    if (bytesExpected == 0) {
        const ByteUnit& unit = unitFor(bytesDone);
        return number(bytesDone, unit) + " " + unit.symbol + rate;
    }
    // Never 100 %: the last text is still being written then, and the line goes at the end.
    constexpr std::uint64_t kMostPercent = 99;
    const std::uint64_t done = std::min(bytesDone, bytesExpected);
    const std::uint64_t percent = bytesExpected <= UINT64_MAX / 100 ? done * 100 / bytesExpected
                                                                    : done / (bytesExpected / 100);
    std::array<char, 16> percentText{};
    std::snprintf(percentText.data(), percentText.size(), "%3u %%  ",
                  static_cast<unsigned>(std::min(kMostPercent, percent)));
    const ByteUnit& unit = unitFor(bytesExpected);
    return percentText.data() +
           translated("%s of %s %s",
                      {number(bytesDone, unit), number(bytesExpected, unit), unit.symbol}) +
           rate;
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
