/*
 * Builds the form from constant tables, then connects its controls and fills them from the given
 * settings. showSettings() writes settings into the controls and settingsFromControls() reads them
 * back, and both rely on an option's index being the index of its value in kBytesPerLineChoices.
 * Reset only refills the controls, so the caller's settings stay untouched until it takes the
 * values back.
 */
#include "settings_dialog.h"

#include "form_description.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace octavel::ui {

namespace {

using Kind = ControlKind;

// The names are the keys for the tab order and for the control() calls in the constructor, so a
// renamed row has to be renamed there too. Controls inside a frame name that frame as their
// parent.
constexpr ControlDescription kControls[] = {
    {"Frame1", Kind::Frame, "Form2", "Bytes pro Zeile", 120, 0, 1455, 2175},
    {"Option1", Kind::OptionButton, "Frame1", "", 240, 360, 255, 255, "8 Bytes"},
    {"Label1", Kind::Label, "Frame1", "8 Bytes", 600, 360, 735, 255},
    {"Option2", Kind::OptionButton, "Frame1", "", 240, 960, 255, 255, "16 Bytes"},
    {"Label2", Kind::Label, "Frame1", "16 Bytes", 600, 960, 735, 255},
    {"Option3", Kind::OptionButton, "Frame1", "", 240, 1560, 255, 255, "32 Bytes"},
    {"Label3", Kind::Label, "Frame1", "32 Bytes", 600, 1560, 735, 255},
    {"Frame2", Kind::Frame, "Form2", "Zeilen Prefix", 1800, 120, 2055, 615},
    {"Text1", Kind::TextBox, "Frame2", "Text1", 120, 240, 1815, 285},
    {"Frame3", Kind::Frame, "Form2", "Werte Prefix", 1800, 840, 2055, 615},
    {"Text2", Kind::TextBox, "Frame3", "Text2", 120, 240, 1815, 285},
    {"Frame4", Kind::Frame, "Form2", "Zeilenend Suffix", 1800, 1560, 2055, 615},
    {"Text3", Kind::TextBox, "Frame4", "Text3", 120, 240, 1815, 285},
    {"Command2", Kind::CommandButton, "Form2", "Reset", 120, 2400, 1455, 375},
    {"Command1", Kind::CommandButton, "Form2", "OK", 2400, 2400, 1455, 375},
};
// Not the order on screen: Text3 comes last, after both buttons.
constexpr const char* kTabOrder[] = {"Option1", "Option2",  "Option3",  "Text1",
                                     "Text2",   "Command1", "Command2", "Text3"};
constexpr FormDescription kForm{"Form2", "Config", 3930, 2970, kControls, kTabOrder};
// Each option offers the choice of values per line at its own place.
constexpr const char* kBytesPerLineOptions[] = {"Option1", "Option2", "Option3"};
// Only the lengths are compared; the matching order of options and choices has to be kept by hand.
static_assert(std::size(kBytesPerLineOptions) == std::size(kBytesPerLineChoices));

} // namespace

SettingsDialog::SettingsDialog(const ListingSettings& current, QWidget* parent) : QDialog(parent)
{
    // The form comes first because control() looks up what it has built, and the pointers must be
    // set before showSettings() writes through them.
    buildForm(this, kForm);
    for (std::size_t i = 0; i < std::size(kBytesPerLineOptions); ++i) {
        bytesPerLineOptions_[i] = control<QRadioButton>(this, kBytesPerLineOptions[i]);
    }
    Text1 = control<QLineEdit>(this, "Text1");
    Text2 = control<QLineEdit>(this, "Text2");
    Text3 = control<QLineEdit>(this, "Text3");

    for (QRadioButton* option : bytesPerLineOptions_) {
        option->installEventFilter(this);
    }

    auto* ok = control<QPushButton>(this, "Command1");
    // Enter in a text field then acts as OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(control<QPushButton>(this, "Command2"), &QPushButton::clicked, this,
            [this] { showSettings(resetSettings()); });
    showSettings(current);
}

// Tabbing into the option group lands on the selected option, as on every desktop.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* option = qobject_cast<QRadioButton*>(watched);
        // Only tabbing is redirected, so a mouse click still focuses the option it hits. The
        // selected option fails the isChecked() test when its own focus event arrives, which keeps
        // setFocus() from looping.
        if (option && !option->isChecked() &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            for (QRadioButton* selected : bytesPerLineOptions_) {
                if (selected->isChecked()) {
                    selected->setFocus(reason);
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::showSettings(const ListingSettings& settings)
{
    // The strings are read as UTF-8 here and written as UTF-8 in settingsFromControls(), so
    // umlauts survive the round trip.
    Text1->setText(QString::fromStdString(settings.linePrefix));
    Text2->setText(QString::fromStdString(settings.valuePrefix));
    Text3->setText(QString::fromStdString(settings.lineSuffix));
    // A value that no option offers shows as the one the program starts with.
    const auto* choice = std::ranges::find(kBytesPerLineChoices, settings.bytesPerLine);
    if (choice == std::end(kBytesPerLineChoices)) {
        choice = std::ranges::find(kBytesPerLineChoices, startupSettings().bytesPerLine);
    }
    // The distance from the start of the choices is the option's index: a match on the second
    // choice gives 1 and checks Option2. The startup value has to be one of the choices, since the
    // second search is not tested again.
    bytesPerLineOptions_[static_cast<std::size_t>(choice - std::begin(kBytesPerLineChoices))]
        ->setChecked(true);
}

ListingSettings SettingsDialog::settingsFromControls(const ListingSettings& current) const
{
    // Starting from a copy keeps the caller's value for any setting that has no control here.
    ListingSettings settings = current;
    settings.linePrefix = Text1->text().toStdString();
    settings.valuePrefix = Text2->text().toStdString();
    settings.lineSuffix = Text3->text().toStdString();
    for (std::size_t i = 0; i < std::size(kBytesPerLineChoices); ++i) {
        if (bytesPerLineOptions_[i]->isChecked()) {
            settings.bytesPerLine = kBytesPerLineChoices[i];
        }
    }
    return settings;
}

} // namespace octavel::ui
