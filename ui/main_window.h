#pragma once

#include "conversion/base/run_control.h"
#include "conversion/format/listing_settings.h"
#include "file_dialog.h"
#include "message_presenter.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace octavel::ui {

// The main window: holds the source and target names and the listing settings for the life
// of the program, fills the names by typing, dropping or the file dialogs, and runs the
// conversion. Closing it ends the program.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // What the window shows the user through; tests put fakes in its place.
    struct Services {
        std::unique_ptr<FileDialog> openDialog;
        std::unique_ptr<FileDialog> saveDialog;
        std::unique_ptr<MessagePresenter> messages;
    };

    // With Qt's own file dialogs and message boxes.
    MainWindow();
    explicit MainWindow(Services services);
    ~MainWindow() override;

    // Read by the settings dialog; written only by the window itself.
    [[nodiscard]] const ListingSettings& settings() const { return settings_; }

protected:
    // Closing the window during a run cancels the run first.
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void chooseSource();
    void chooseTarget();
    void startConversion();
    void openSetup();

    Services services_;
    QLineEdit* Load;
    QLineEdit* Save;
    QPushButton* Command1; // Start, which has the focus when the window opens

    QString QuellDatei;
    QString ZielDatei;
    ListingSettings settings_;

    CancelFlag* runningCancel_ = nullptr; // while a run goes on
    bool closeWhenRunEnds_ = false;
};

} // namespace octavel::ui
