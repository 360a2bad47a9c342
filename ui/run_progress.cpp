#include "run_progress.h"

#include "conversion/run/resource_shortage.h"
#include "program_info.h"
#include "progress_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

namespace octavel::ui {

namespace {

constexpr int kQuietMilliseconds = 500;
constexpr int kRefreshMilliseconds = 50;
constexpr int kSteps = 1000; // the dialog counts in ints; sources may exceed 2 GiB

struct SharedProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> expected{0};
    std::atomic<bool> finished{false};
};

// As wide as the widest progress text from the start, so that the dialog keeps its width while
// the text changes.
class ProgressLabel : public QLabel {
public:
    ProgressLabel() { setMinimumWidth(fontMetrics().horizontalAdvance(widestProgressText())); }

    [[nodiscard]] QSize sizeHint() const override
    {
        return QLabel::sizeHint().expandedTo(minimumSize());
    }
};

void showProgress(QProgressDialog& dialog, const SharedProgress& progress,
                  const QElapsedTimer& sinceStart, RateEstimator& rate)
{
    const std::uint64_t done = progress.done;
    const std::uint64_t expected = progress.expected;
    rate.add(static_cast<double>(sinceStart.nsecsElapsed()) / 1e9, done);
    dialog.setLabelText(QStringLiteral("Listing wird geschrieben …\n") +
                        progressText(done, expected, rate.pace()));
    if (expected == 0) {
        dialog.setMaximum(0); // a pipe: how much is to come is not known
        return;
    }
    dialog.setMaximum(kSteps);
    dialog.setValue(static_cast<int>(std::min<std::uint64_t>(kSteps, done * kSteps / expected)));
}

// Should making the progress dialog, its timer or its texts run out of memory, the run is
// cancelled and waited for before its thread and what it shares with it go away. Nothing may
// be thrown through Qt's event loops themselves.
class CancelAndJoin {
public:
    CancelAndJoin(CancelFlag& cancel, std::thread& worker) : cancel_(cancel), worker_(worker) {}
    CancelAndJoin(const CancelAndJoin&) = delete;
    CancelAndJoin& operator=(const CancelAndJoin&) = delete;
    ~CancelAndJoin()
    {
        if (worker_.joinable()) {
            cancel_.request();
            worker_.join();
        }
    }

private:
    CancelFlag& cancel_;
    std::thread& worker_;
};

RunOutcome runOnWorker(QWidget* parent, CancelFlag& cancel, const ConversionJob& job)
{
    SharedProgress progress;
    QElapsedTimer sinceStart;
    sinceStart.start();
    RunOutcome outcome{RunOutcome::Result::Failed, {}, 0};
    QEventLoop loop;
    const RunControl control{&cancel, [&progress](std::uint64_t done, std::uint64_t expected) {
                                 progress.done = done;
                                 progress.expected = expected;
                             }};
    std::thread worker([&] {
        outcome = job(control);
        progress.finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    const CancelAndJoin joinOnFailure(cancel, worker);
    // Each wait ends when the job ends, or earlier by its own quit; the flag tells which.
    const auto waitForJob = [&](QEventLoop::ProcessEventsFlags flags) {
        if (!progress.finished) {
            loop.exec(flags);
        }
    };

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(kQuietMilliseconds, &loop, &QEventLoop::quit);
    waitForJob(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();

    if (!progress.finished) {
        QProgressDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("Progress"));
        dialog.setWindowTitle(QStringLiteral(OCTAVEL_PROGRAM_NAME));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        dialog.setMinimumDuration(0);
        dialog.setLabel(new ProgressLabel); // owned by the dialog
        RateEstimator rate;
        showProgress(dialog, progress, sinceStart, rate);
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
            cancel.request();
            loop.quit();
        });
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, &dialog,
                         [&] { showProgress(dialog, progress, sinceStart, rate); });
        refresh.start(kRefreshMilliseconds);
        dialog.show();
        waitForJob(QEventLoop::AllEvents);
    }
    // After a cancel the job needs a moment to clean up; no input is taken meanwhile.
    waitForJob(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return outcome;
}

} // namespace

RunOutcome runWithProgress(QWidget* parent, CancelFlag& cancel, const ConversionJob& job)
{
    return failWhenShortOfResources([&] { return runOnWorker(parent, cancel, job); });
}

} // namespace octavel::ui
