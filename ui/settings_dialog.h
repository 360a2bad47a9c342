#pragma once

#include "conversion/format/listing_settings.h"

#include <QDialog>

#include <array>
#include <iterator>

class QLineEdit;
class QRadioButton;

namespace octavel::ui {

// The settings dialog: shows the main window's settings in its controls when it is made,
// lets the user edit or reset them there, and is closed with OK. It never writes the
// settings itself; the main window takes the control values back after OK.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(const ListingSettings& current, QWidget* parent);

    // The settings as the controls hold them; values per line stay as in `current` when no
    // option is selected.
    [[nodiscard]] ListingSettings settingsFromControls(const ListingSettings& current) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSettings(const ListingSettings& settings);

    std::array<QRadioButton*, std::size(kBytesPerLineChoices)> bytesPerLineOptions_{};
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
};

} // namespace octavel::ui
