#include "close_on_signals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace octavel::ui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t signalWriteEnd = -1;
struct sigaction replaced[std::size(kSignals)] = {};
bool handled[std::size(kSignals)] = {};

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
    struct sigaction action {};
    action.sa_handler = passOnSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the program at once, should closing take too long.
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (sigaction(kSignals[i], nullptr, &replaced[i]) != 0 ||
            replaced[i].sa_handler == SIG_IGN) {
            continue;
        }
        handled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

CloseOnSignals::~CloseOnSignals()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (handled[i]) {
            sigaction(kSignals[i], &replaced[i], nullptr);
            handled[i] = false;
        }
    }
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
