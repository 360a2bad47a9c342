/*
 * Runs the main window: the user names a source and a target, and Start hands both to a conversion
 * run. The text boxes feed QuellDatei and ZielDatei through textChanged, and the run takes its
 * names from these two, not from the boxes. During a run runningCancel_ points at its cancel flag.
 * By it startConversion() refuses a second run, and closeEvent() turns a close into a cancel
 * request, leaving startConversion() to close the window afterwards.
 */
#include "main_window.h"

#include "conversion/base/messages.h"
#include "conversion/run/conversion_run.h"
#include "form_description.h"
#include "program_info.h"
#include "qt_file_dialog.h"
#include "qt_message_presenter.h"
#include "run_progress.h"
#include "settings_dialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace octavel::ui {

namespace {

using Kind = ControlKind;

// The four numbers are left, top, width and height. Command3, at 3480 and 240 in Frame1, lands 232
// pixels from the frame's left edge and 16 from its top.
constexpr ControlDescription kControls[] = {
    {"Label1", Kind::Label, "Form1", "Bytes als Hex-Listing", 1080, 120, 2655, 255},
    {"Frame1", Kind::Frame, "Form1", "Open File", 120, 360, 4455, 975},
    {"Load", Kind::FileNameBox, "Frame1", "Load File", 120, 360, 3135, 285},
    {"Command3", Kind::CommandButton, "Frame1", "Load", 3480, 240, 855, 615},
    {"Frame2", Kind::Frame, "Form1", "Save  File", 120, 1560, 4455, 975},
    {"Save", Kind::FileNameBox, "Frame2", "Save File As", 120, 480, 3135, 285},
    {"Command4", Kind::CommandButton, "Frame2", "Save As", 3480, 240, 855, 615},
    {"Command1", Kind::CommandButton, "Form1", "Start", 120, 2760, 1335, 375},
    {"Command5", Kind::CommandButton, "Form1", "Setup", 1680, 2760, 1335, 375},
    {"Command2", Kind::CommandButton, "Form1", "Ende", 3240, 2760, 1335, 375},
};
constexpr const char* kTabOrder[] = {"Command1", "Command2", "Load",    "Save",
                                     "Command3", "Command4", "Command5"};
constexpr FormDescription kForm{"Form1", OCTAVEL_PROGRAM_NAME, 4665, 3210, kControls, kTabOrder};

const QString kAllFilesFilter = QStringLiteral("Alle Dateien (*.*)|*.*");

std::string localName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

MainWindow::Services qtServices(QWidget* form)
{
    return {std::make_unique<QtFileDialog>(form), std::make_unique<QtFileDialog>(form),
            std::make_unique<QtMessagePresenter>(form)};
}

} // namespace

MainWindow::MainWindow() : MainWindow(Services{})
{
    // The services need the window as their parent, so it is first built with empty ones. Nothing
    // the other constructor runs, load() included, may therefore use services_.
    services_ = qtServices(this);
}

MainWindow::MainWindow(Services services) : services_(std::move(services))
{
    buildForm(this, kForm);
    Load = control<QLineEdit>(this, "Load");
    Save = control<QLineEdit>(this, "Save");
    Command1 = control<QPushButton>(this, "Command1");

    connect(Load, &QLineEdit::textChanged, this,
            [this](const QString& text) { QuellDatei = text; });
    connect(Save, &QLineEdit::textChanged, this, [this](const QString& text) { ZielDatei = text; });
    connect(Command1, &QPushButton::clicked, this, &MainWindow::startConversion);
    connect(control<QPushButton>(this, "Command2"), &QPushButton::clicked, this, &QWidget::close);
    connect(control<QPushButton>(this, "Command3"), &QPushButton::clicked, this,
            &MainWindow::chooseSource);
    connect(control<QPushButton>(this, "Command4"), &QPushButton::clicked, this,
            &MainWindow::chooseTarget);
    connect(control<QPushButton>(this, "Command5"), &QPushButton::clicked, this,
            &MainWindow::openSetup);
    // Comes after the connections, so that clearing the boxes, which start out with the texts from
    // kControls, also reaches QuellDatei and ZielDatei.
    load();
}

MainWindow::~MainWindow() = default;

void MainWindow::load()
{
    Load->setText(QString());
    Save->setText(QString());
    settings_ = startupSettings();
    Command1->setFocus();
}

void MainWindow::chooseSource()
{
    FileDialog& dialog = *services_.openDialog;
    dialog.setFilter(kAllFilesFilter);
    dialog.setFilterIndex(1);
    dialog.setFileName(QuellDatei); // opens there, and a cancel keeps it
    dialog.showOpen();
    QuellDatei = dialog.fileName();
    Load->setText(QuellDatei);
}

void MainWindow::chooseTarget()
{
    FileDialog& dialog = *services_.saveDialog;
    dialog.setFilter(kAllFilesFilter);
    dialog.setFilterIndex(1);
    dialog.setFileName(ZielDatei);
    dialog.showSave();
    ZielDatei = dialog.fileName();
    // Only a warning: the name goes into the box either way.
    if (QFileInfo(ZielDatei).isFile()) {
        services_.messages->show(QString::fromUtf8(messages::targetExists()), MessageKind::Warning);
    }
    Save->setText(ZielDatei);
}

void MainWindow::startConversion()
{
    if (runningCancel_) {
        return;
    }
    // Names and settings are copied before the run starts, so that a change made in the window
    // meanwhile does not reach it.
    const std::string source = localName(QuellDatei);
    const std::string target = localName(ZielDatei);
    const ListingSettings settings = settings_;
    CancelFlag cancel;
    runningCancel_ = &cancel;
    const RunOutcome outcome = runWithProgress(this, cancel, [&](const RunControl& control) {
        return runConversion(source, target, settings, NameConvention::PlainFiles, control);
    });
    // Must be cleared before close(), or closeEvent() would take the run for still going and
    // refuse again. The flag is also a local, so its address must not outlast this call.
    runningCancel_ = nullptr;
    // Makes good the close that closeEvent() put off; the outcome is then not shown.
    if (closeWhenRunEnds_) {
        close();
        return;
    }
    services_.messages->show(QString::fromStdString(outcome.message),
                             messageKindOf(outcome.result));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window must outlive the run, since startConversion() goes on using its members
    // afterwards. A close therefore only asks the run to stop; repeated ones just ask again.
    if (runningCancel_) {
        runningCancel_->request();
        closeWhenRunEnds_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::openSetup()
{
    // Made afresh for every Setup, so edits that were not taken over are never seen again.
    SettingsDialog dialog(settings_, this);
    // The close box and Escape discard every edit, Reset included.
    if (dialog.exec() == QDialog::Accepted) {
        settings_ = dialog.settingsFromControls(settings_);
    }
}

} // namespace octavel::ui
