#pragma once

#include "ui/file_dialog.h"
#include "ui/message_presenter.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace octavel::testing {

using ui::MessageKind;

// A file dialog that answers with a prepared name, or like a cancelled one with none.
class FakeFileDialog final : public ui::FileDialog {
public:
    void answer(const QString& name) { answer_ = name; }
    void cancel() { answer_.clear(); }

    void showOpen() override { shown("open"); }
    void showSave() override { shown("save"); }

    QStringList shows; // "open" or "save", then the filter, index and name it was shown with

private:
    void shown(const QString& kind)
    {
        shows << kind << filter_ << QString::number(filterIndex_) << fileName_;
        if (!answer_.isEmpty()) {
            fileName_ = answer_;
        }
    }
    QString answer_;
};

struct ShownMessage {
    QString text;
    MessageKind kind;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

class RecordingPresenter final : public ui::MessagePresenter {
public:
    void show(const QString& text, MessageKind kind) override { shown.push_back({text, kind}); }
    std::vector<ShownMessage> shown;
};

} // namespace octavel::testing
