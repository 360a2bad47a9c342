/*
 * Shows each message in a Qt message box over a parent widget that it does not own.
 */
#pragma once

#include "message_presenter.h"

class QWidget;

namespace octavel::ui {

class QtMessagePresenter final : public MessagePresenter {
public:
    explicit QtMessagePresenter(QWidget* parent) : parent_(parent) {}
    void show(const QString& text, MessageKind kind) override;

private:
    QWidget* parent_;
};

} // namespace octavel::ui
