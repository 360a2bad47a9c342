#pragma once

#include <array>
#include <csignal>
#include <optional>

namespace octavel {

// The signals by which a user asks a run to end: Ctrl-C, kill, and a closed terminal or a
// logout. Each cancels the run, which leaves the target as it was.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What becomes of a system call that an ending signal interrupts.
enum class InterruptedCalls {
    Fail,    // with EINTR, so that a wait wakes up and sees the cancel
    Restart, // for a program that learns of the signal another way
};

// The dispositions that handleEndingSignals() replaced.
struct ReplacedSignalActions {
    std::array<std::optional<struct sigaction>, std::size(kEndingSignals)> actions;
};

// Lets `handler` take each ending signal, but not one that whoever started the process ignores
// (nohup, a shell's background job): that stays ignored. The handler takes one signal of a
// kind; the second ends the process at once, should the run not end by itself.
ReplacedSignalActions handleEndingSignals(void (*handler)(int), InterruptedCalls calls);

void restoreEndingSignals(const ReplacedSignalActions& replaced);

// A write beyond the file size limit fails with EFBIG, and the run reports it like a full disk,
// instead of the process ending without a word.
void failWritesBeyondFileSizeLimit();

// Ends the process by `signal`, now that the cancelled run has left nothing behind, so that
// whoever started it sees the signal and not a plain exit. Returns should the signal be blocked.
void endBySignal(int signal);

} // namespace octavel
