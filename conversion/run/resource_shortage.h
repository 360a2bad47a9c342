#pragma once

#include "conversion/base/messages.h"
#include "conversion/run/run_outcome.h"

#include <new>
#include <system_error>

namespace octavel {

// Runs `run`, which returns a RunOutcome, and turns a lack of memory or of a thread
// into a failed run instead of the end of the program. Whatever the run had opened is closed
// as the failure unwinds it, so an existing target stays as it was and nothing is left beside.
template <typename Run> RunOutcome failWhenShortOfResources(Run&& run)
{
    try {
        return run();
    } catch (const std::bad_alloc&) {
        return {RunOutcome::Result::Failed, std::string(messages::outOfMemory())};
    } catch (const std::system_error&) {
        // In a run, only a thread that cannot be started throws it.
        return {RunOutcome::Result::Failed, std::string(messages::noThread())};
    }
}

} // namespace octavel
