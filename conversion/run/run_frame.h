#pragma once

#include "conversion/base/byte_stream.h"
#include "conversion/base/run_control.h"
#include "conversion/base/run_failure.h"
#include "conversion/os/standard_streams.h"
#include "conversion/run/run_outcome.h"
#include "conversion/run/unchanged_target.h"

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

namespace octavel {

// What the body of a run reports: how many bytes it took in or gave out, or why it stopped.
struct RunBodyResult {
    using Failure = RunFailure;

    std::uint64_t bytes = 0;
    Failure failure = Failure::None;
    std::error_code error;
    std::string message;          // for Fault: the whole message, the file named in it
    std::string secondTargetText; // all that the run's second target is to hold
};

// The body reads everything from the opened source and writes into the target's sink.
using RunBody = std::function<RunBodyResult(ByteSource& source, ByteSink& target)>;

struct RunNames {
    const std::string& source;
    const std::string& target;
    NameConvention convention;
    // A second target, such as a header beside a declaration, written once the body is done;
    // none where null.
    const std::string* secondTarget = nullptr;
    UnchangedTarget unchangedSecond = UnchangedTarget::Replace;
};

// The frame both directions share: the name checks, the source opened before the target, the
// target replaced safely and only once the body is done and the source was not changed
// meanwhile, the cancel, and the outcome with its message. A second target is replaced with
// the first, neither on a failure or a cancel.
RunOutcome runInFrame(const RunNames& names, const RunControl& control, const RunBody& body);

} // namespace octavel
