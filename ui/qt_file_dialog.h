#pragma once

#include "file_dialog.h"

#include <QStringList>

class QWidget;

namespace octavel::ui {

// The file dialogs of Qt behind the window's file dialog control.
class QtFileDialog final : public FileDialog {
public:
    explicit QtFileDialog(QWidget* parent) : parent_(parent) {}

    void showOpen() override;
    void showSave() override;

private:
    enum class Purpose { Open, Save };
    void show(Purpose purpose);

    QWidget* parent_;
};

// Turns "Description|pattern|..." into Qt's name filters. "*.*" means every file, with or
// without a dot; Qt would take it literally, so it matches as "*" but is still shown.
QStringList qtNameFilters(const QString& filter);

} // namespace octavel::ui
