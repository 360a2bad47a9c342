#include "qt_file_dialog.h"

#include <QFileDialog>

namespace octavel::ui {

QStringList qtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("*.*"))) {
            patterns = QStringLiteral("*");
        }
        // The dialog hides the trailing pattern list, so the description shows as it stands.
        nameFilters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return nameFilters;
}

void QtFileDialog::showOpen()
{
    show(Purpose::Open);
}

void QtFileDialog::showSave()
{
    show(Purpose::Save);
}

void QtFileDialog::show(Purpose purpose)
{
    const bool forSaving = purpose == Purpose::Save;
    QFileDialog dialog(parent_);
    // Qt's own dialog, so that the filter shows exactly as the program gives it: the GTK dialog
    // shows only the text before the parenthesis, "Alle Dateien", and given "*.*" itself it
    // hides every file without a dot. Qt's translations give it the desktop's language.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList nameFilters = qtNameFilters(filter_);
    dialog.setNameFilters(nameFilters);
    if (filterIndex_ >= 1 && filterIndex_ <= nameFilters.size()) {
        dialog.selectNameFilter(nameFilters[filterIndex_ - 1]);
    }
    if (!fileName_.isEmpty()) {
        dialog.selectFile(fileName_);
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        fileName_ = dialog.selectedFiles().constFirst();
    }
}

} // namespace octavel::ui
