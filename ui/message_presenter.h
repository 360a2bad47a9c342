#pragma once

#include "conversion/run/run_outcome.h"

#include <QString>

namespace octavel::ui {

// A warning carries the exclamation icon and the program's title, an information the
// information icon and an empty title.
enum class MessageKind { Warning, Information };

// Only a run that is done is good news.
[[nodiscard]] inline MessageKind messageKindOf(RunOutcome::Result result)
{
    return result == RunOutcome::Result::Done ? MessageKind::Information : MessageKind::Warning;
}

// Shows the program's messages, each with an OK button, and waits until the user has dismissed
// each one.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void show(const QString& text, MessageKind kind) = 0;
};

} // namespace octavel::ui
