/*
 * Opens the file dialog under the locale named in LANG and compares its captions with the table
 * row for that locale. Translations are installed before the dialog is made, and a callback
 * registered ahead of showOpen() copies the captions while the dialog is up. The comparisons run
 * on those copies once showOpen() has returned.
 */
#include "modal_helper.h"
#include "ui/qt_file_dialog.h"
#include "ui/qt_translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

using namespace octavel;

namespace {

// What Octavel's open dialog says under each locale the test is run with. The buttons are read
// here, in-process; x11_window_test reads the captions of the real program's dialogs.
struct DialogWords {
    const char* lang;
    const char* accept;
    const char* cancel;
    const char* fileNameLabel;
};
constexpr DialogWords kWords[] = {
    {"de_DE.UTF-8", "Öffnen", "Abbrechen", "Dateiname:"},
    {"C.UTF-8", "Open", "Cancel", "File name:"},
};

QString withoutMnemonic(QString text)
{
    // Qt marks a caption's shortcut letter with '&', so "&Open" must compare equal to "Open".
    return text.remove(QLatin1Char('&'));
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void openDialogSpeaksTheLocalesLanguage()
    {
        const QByteArray lang = qgetenv("LANG");
        const auto* words = std::find_if(std::begin(kWords), std::end(kWords),
                                         [&](const DialogWords& row) { return lang == row.lang; });
        // LANG has to match a row to the letter; an unset or differently spelled one fails here
        // instead of falling back to English.
        if (words == std::end(kWords)) {
            QFAIL(qPrintable(QStringLiteral("no words known for LANG=%1").arg(lang)));
        }
        ui::installQtTranslations(*QCoreApplication::instance());

        QString accept;
        QString cancel;
        QString label;
        // A failed QVERIFY in here leaves only the lambda; the test then goes on with empty
        // strings.
        testing::whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
            dialog->reject(); // first, so that a failed check below leaves no dialog open
            // These object names are those of Qt's own dialog widgets; a native dialog has no such
            // children to find.
            const auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QVERIFY(buttons);
            const QPushButton* open = buttons->button(QDialogButtonBox::Open);
            const QPushButton* cancelButton = buttons->button(QDialogButtonBox::Cancel);
            const auto* fileNameLabel = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
            QVERIFY(open);
            QVERIFY(cancelButton);
            QVERIFY(fileNameLabel);
            accept = withoutMnemonic(open->text());
            cancel = withoutMnemonic(cancelButton->text());
            label = withoutMnemonic(fileNameLabel->text());
        });
        ui::QtFileDialog dialog(nullptr);
        dialog.setFilter(QStringLiteral("Alle Dateien (*.*)|*.*"));
        dialog.showOpen();

        QCOMPARE(accept, QString::fromUtf8(words->accept));
        QCOMPARE(cancel, QString::fromUtf8(words->cancel));
        QCOMPARE(label, QString::fromUtf8(words->fileNameLabel));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
