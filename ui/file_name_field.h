#pragma once

#include <QLineEdit>

namespace octavel::ui {

// A text box for a file name that also takes a file dropped from a file manager: the file's
// local path replaces the text, as if the user had typed it.
class FileNameField : public QLineEdit {
    Q_OBJECT

public:
    FileNameField(const QString& text, QWidget* parent);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace octavel::ui
