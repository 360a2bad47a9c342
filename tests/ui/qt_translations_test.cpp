#include "modal_helper.h"
#include "ui/qt_file_dialog.h"
#include "ui/qt_translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace octavel;

namespace {

// What Octavel's open dialog says under each locale the test is run with.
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
        if (words == std::end(kWords)) {
            QFAIL(qPrintable(QStringLiteral("no words known for LANG=%1").arg(lang)));
        }
        ui::installQtTranslations(*QCoreApplication::instance());

        QString accept;
        QString cancel;
        QString label;
        testing::whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QVERIFY(buttons);
            accept = withoutMnemonic(buttons->button(QDialogButtonBox::Open)->text());
            cancel = withoutMnemonic(buttons->button(QDialogButtonBox::Cancel)->text());
            label = withoutMnemonic(
                dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text());
            dialog->reject();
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
