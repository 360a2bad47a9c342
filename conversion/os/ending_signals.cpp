/*
 * Installs and restores the handlers for the ending signals, and sets how the process meets the
 * file size limit and its own end by a signal.
 */
#include "conversion/os/ending_signals.h"

namespace octavel {

ReplacedSignalActions handleEndingSignals(void (*handler)(int), InterruptedCalls calls)
{
    struct sigaction action {};
    action.sa_handler = handler;
    // No further signal is blocked while the handler runs, so a different ending signal can
    // interrupt it.
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    if (calls == InterruptedCalls::Restart) {
        action.sa_flags |= SA_RESTART;
    }
    ReplacedSignalActions replaced;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        struct sigaction current {};
        // The current action is queried before anything is installed, so an ignored signal is
        // never handled, even briefly. Skipped signals keep an empty slot, which
        // restoreEndingSignals() passes over.
        if (sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        if (sigaction(kEndingSignals[i], &action, nullptr) == 0) {
            replaced.actions[i] = current;
        }
    }
    return replaced;
}

void restoreEndingSignals(const ReplacedSignalActions& replaced)
{
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (replaced.actions[i]) {
            sigaction(kEndingSignals[i], &*replaced.actions[i], nullptr);
        }
    }
}

void failWritesBeyondFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void endBySignal(int signal)
{
    // The default action must be back before the raise, or a handler or SIG_IGN would take the
    // signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace octavel
