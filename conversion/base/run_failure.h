#pragma once

#include "conversion/base/run_control.h"

namespace octavel {

// Why a run's streaming from its source into its sink stopped, in either direction.
enum class RunFailure {
    None,
    Read,
    Write,
    Cancelled,
    Fault, // the source is not what it must be: a listing that cannot be read back
};

// A read or write that fails once the run is asked to stop failed for the stop, which
// interrupts waits, reads and writes: the run was cancelled.
[[nodiscard]] inline RunFailure failureOrCancel(RunFailure failure, const CancelFlag* cancel)
{
    const bool streamFailed = failure == RunFailure::Read || failure == RunFailure::Write;
    return streamFailed && isCancelRequested(cancel) ? RunFailure::Cancelled : failure;
}

} // namespace octavel
