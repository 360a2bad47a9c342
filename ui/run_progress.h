#pragma once

#include "conversion/run/conversion_run.h"

#include <functional>

class QWidget;

namespace octavel::ui {

using ConversionJob = std::function<RunOutcome(const RunControl& control)>;

// Runs `job` on a thread of its own while the windows keep repainting but take no input.
// A job that takes longer than half a second gets a modal progress dialog over `parent`
// with an "Abbrechen" button, which sets `cancel`; so does anyone else who holds the flag.
// Returns when the job has ended. No widget is touched off the user-interface thread. A thread
// that cannot be started, or memory that runs out, fails the run with a message.
RunOutcome runWithProgress(QWidget* parent, CancelFlag& cancel, const ConversionJob& job);

} // namespace octavel::ui
