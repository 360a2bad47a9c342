#pragma once

#include "conversion/run/conversion_run.h"

#include <QString>

namespace octavel::ui {

// Shows the program's messages and waits until the user has dismissed each one. A warning
// carries the exclamation icon and the program's title, an information the information icon
// and an empty title; both have an OK button.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void show(const QString& text, MessageKind kind) = 0;
};

} // namespace octavel::ui
