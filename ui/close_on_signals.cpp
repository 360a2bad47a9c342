/*
 * Turns an ending signal into an ordinary close of the windows. The handler writes the signal's
 * number as one byte into a socket pair; the notifier then wakes the event loop, where
 * closeWindows() reads it. So no Qt code runs inside the handler, where only async-signal-safe
 * calls are permitted.
 */
#include "close_on_signals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace octavel::ui {

namespace {

volatile std::sig_atomic_t signalWriteEnd = -1;

extern "C" void passOnSignal(int signal)
{
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &number, 1);
}

} // namespace

CloseOnSignals::CloseOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends_) != 0) {
        return;
    }
    signalWriteEnd = ends_[1];
    notifier_ = new QSocketNotifier(ends_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseOnSignals::closeWindows);
    // The event loop hears of the signal through the socket; nothing else need wake up for it.
    replaced_ = handleEndingSignals(passOnSignal, InterruptedCalls::Restart);
}

CloseOnSignals::~CloseOnSignals()
{
    // Comes before the ends are closed, or a signal could still make the handler write to a closed
    // or reused descriptor.
    restoreEndingSignals(replaced_);
    signalWriteEnd = -1;
    for (const int end : ends_) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

void CloseOnSignals::closeWindows()
{
    unsigned char number = 0;
    if (::read(ends_[0], &number, 1) == 1 && signal_ == 0) {
        signal_ = number;
        QApplication::closeAllWindows();
    }
}

} // namespace octavel::ui
