#pragma once

#include "conversion/base/run_control.h"

#include <chrono>
#include <cstdint>

namespace octavel {

// Passes progress on no more often than every 40 ms, so that the observer costs nothing
// measurable however small the blocks are.
class ProgressThrottle {
public:
    ProgressThrottle(const ProgressObserver& observer, std::uint64_t expected)
        : observer_(observer), expected_(expected)
    {
    }

    static constexpr auto kInterval = std::chrono::milliseconds(40);

    void report(std::uint64_t done)
    {
        if (!observer_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport_ >= kInterval) {
            lastReport_ = now;
            observer_(done, expected_);
        }
    }

    void reportEnd(std::uint64_t done) const
    {
        if (observer_) {
            observer_(done, expected_);
        }
    }

private:
    const ProgressObserver& observer_;
    std::uint64_t expected_;
    std::chrono::steady_clock::time_point lastReport_{};
};

} // namespace octavel
