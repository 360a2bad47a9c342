#pragma once

#include "conversion/os/ending_signals.h"

#include <QObject>

class QSocketNotifier;

namespace octavel::ui {

// Closes every window when an ending signal asks the process to end, as their close boxes
// would: a run going on is cancelled and leaves nothing behind. One at a time.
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
    ReplacedSignalActions replaced_;
};

} // namespace octavel::ui
