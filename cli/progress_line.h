#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace octavel::cli {

// How far a run is, `seconds` after its start: "  42 %  10.5 of 25.0 MiB  3.2 MiB/s", or
// without a known length "10.5 MiB  3.2 MiB/s". Nothing is rounded up to look done.
std::string progressText(std::uint64_t bytesDone, std::uint64_t bytesExpected, double seconds);

// A one-line progress report on a terminal, shown only once a run has taken a second, and
// wiped when the run ends so that nothing of it stays behind. A stopped terminal never holds
// the run: updates it cannot take are left out.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* terminal);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine();

    void update(std::uint64_t bytesDone, std::uint64_t bytesExpected);

private:
    std::FILE* terminal_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool shown_ = false;
};

} // namespace octavel::cli
