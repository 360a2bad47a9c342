#pragma once

#include <QObject>

class QSocketNotifier;

namespace octavel::ui {

// Closes every window when the process is asked to end, by SIGTERM, SIGHUP (as at a logout)
// or SIGINT, as their close boxes would: a run going on is cancelled and leaves nothing
// behind. A signal that whoever started the program ignores stays ignored. One at a time.
class CloseOnSignals final : public QObject {
    Q_OBJECT

public:
    CloseOnSignals();
    ~CloseOnSignals() override;
    CloseOnSignals(const CloseOnSignals&) = delete;
    CloseOnSignals& operator=(const CloseOnSignals&) = delete;

    // The signal that closed the windows, or 0.
    [[nodiscard]] int signal() const { return signal_; }

private:
    void closeWindows();

    int ends_[2] = {-1, -1}; // the handler writes the signal, the event loop reads it
    QSocketNotifier* notifier_ = nullptr;
    int signal_ = 0;
};

} // namespace octavel::ui
