#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace octavel::cli {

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
