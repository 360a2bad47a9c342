#pragma once

#include <cstdint>
#include <deque>

namespace octavel::ui {

// What is known of a run's pace at a moment.
struct Pace {
    enum class State {
        Starting, // too little time has passed to tell a rate
        Flowing,  // bytes come: the rate and, from it, the time left can be told
        Stalled,  // no byte came for a while: the rate falls, the time left is not known
    };

    State state = State::Starting;
    double bytesPerSecond = 0;
};

// Tells the rate of a run from the amounts done at given moments, over the last few seconds
// rather than since the start: buffers that fill in a burst at first would otherwise make the
// run look fast for minutes, and a stall would go unseen. Only what it is fed counts, so bytes
// done before the first sample never make a rate.
class RateEstimator {
public:
    // `seconds` since any fixed moment; a sample not later than the last one is ignored.
    void add(double seconds, std::uint64_t done);
    [[nodiscard]] Pace pace() const;

private:
    struct Sample {
        double seconds;
        std::uint64_t done;
    };

    // The oldest sample is the newest one at least the window's length old, so that the
    // rate always spans the whole window once the run is that old.
    std::deque<Sample> window_;
    double firstSeconds_ = 0;
    double lastGrowthSeconds_ = 0;
};

} // namespace octavel::ui
