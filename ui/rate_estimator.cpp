/*
 * Divides the bytes gained across a sliding window of samples by the time the window spans. add()
 * trims the window and notes when the amount last grew; pace() only reads both.
 */
#include "rate_estimator.h"

namespace octavel::ui {

namespace {

constexpr double kWindowSeconds = 3.0;
constexpr double kFirstEstimateSeconds = 2.0;
constexpr double kStallSeconds = 2.0;

} // namespace

void RateEstimator::add(double seconds, std::uint64_t done)
{
    if (window_.empty()) {
        firstSeconds_ = seconds;
        lastGrowthSeconds_ = seconds;
    } else {
        if (seconds <= window_.back().seconds) {
            return;
        }
        if (done > window_.back().done) {
            lastGrowthSeconds_ = seconds;
        }
    }
    window_.push_back({seconds, done});
    // The oldest sample goes only once the next is 3 s old: of samples at 0, 1, 3 and 4 s, the one
    // at 0 goes.
    while (window_.size() > 2 && seconds - window_[1].seconds >= kWindowSeconds) {
        window_.pop_front();
    }
}

Pace RateEstimator::pace() const
{
    if (window_.empty() || window_.back().seconds - firstSeconds_ < kFirstEstimateSeconds) {
        return {};
    }
    const Sample& oldest = window_.front();
    const Sample& newest = window_.back();
    const double bytes =
        newest.done > oldest.done ? static_cast<double>(newest.done - oldest.done) : 0.0;
    // At least two samples with rising times are held by now, so the divisor is above zero.
    const double rate = bytes / (newest.seconds - oldest.seconds);
    const bool stalled = newest.seconds - lastGrowthSeconds_ >= kStallSeconds || rate <= 0;
    return {stalled ? Pace::State::Stalled : Pace::State::Flowing, rate};
}

} // namespace octavel::ui
