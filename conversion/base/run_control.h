#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <system_error>

namespace octavel {

// A request to stop a run early, made from another thread or from a signal handler.
class CancelFlag {
public:
    void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool isRequested() const noexcept
    {
        return requested_.load(std::memory_order_relaxed);
    }

private:
    static_assert(std::atomic<bool>::is_always_lock_free,
                  "a signal handler must be able to set it");
    std::atomic<bool> requested_{false};
};

// Whether a run that may have no flag at all is asked to stop.
[[nodiscard]] inline bool isCancelRequested(const CancelFlag* cancel) noexcept
{
    return cancel != nullptr && cancel->isRequested();
}

// The reason a step gives up once the run is asked to stop.
[[nodiscard]] inline std::error_code cancelError(const CancelFlag* cancel)
{
    return isCancelRequested(cancel) ? std::make_error_code(std::errc::operation_canceled)
                                     : std::error_code();
}

// How far a run is: the source bytes listed so far and the source's measured length, 0 when
// it cannot be known in advance (a pipe). The length is only a hint: a file may grow or
// shrink while it is read.
using ProgressObserver = std::function<void(std::uint64_t bytesDone, std::uint64_t bytesExpected)>;

// What a caller may do to a run while it goes on. The observer is called on the run's own
// thread, at most a few dozen times a second, and once more when the whole source is listed.
struct RunControl {
    const CancelFlag* cancel = nullptr;
    ProgressObserver progress;
};

} // namespace octavel
