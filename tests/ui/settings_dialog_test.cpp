/*
 * Works the settings dialog through a main window with simulated clicks and keys, and checks which
 * settings the window holds afterwards. Most tests take the same path: build a window on fake
 * services, press Setup with a callback waiting for the modal dialog, let it edit the controls and
 * end the dialog, then read window->settings() or the listing that Start writes. Controls are
 * found by object name, so the tests break when a name changes. The last test makes the dialog
 * alone, for its fixed size and accessible names.
 */
#include "fake_services.h"
#include "modal_helper.h"
#include "support/reference_listing.h"
#include "support/temporary_directory.h"
#include "ui/main_window.h"
#include "ui/settings_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace octavel;

namespace {

// The window takes ownership of the presenter; the bare pointer left in *messages is good only as
// long as the window lives.
std::unique_ptr<ui::MainWindow> makeWindow(testing::RecordingPresenter** messages)
{
    auto presenter = std::make_unique<testing::RecordingPresenter>();
    *messages = presenter.get();
    return std::make_unique<ui::MainWindow>(ui::MainWindow::Services{
        std::make_unique<testing::FakeFileDialog>(), std::make_unique<testing::FakeFileDialog>(),
        std::move(presenter)});
}

// Ends the run on a missing name, since the callers use the result unchecked. Window and dialog
// both have a Command1 (Start in one, OK in the other), so `form` decides which is meant.
template <typename Control> Control* find(QWidget* form, const char* name)
{
    auto* found = form->findChild<Control*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no control %s", name);
    }
    return found;
}

// Presses Setup, and while the modal dialog is up, lets `act` work on it; `act` must end it.
void runSetup(ui::MainWindow& window, const std::function<void(ui::SettingsDialog*)>& act)
{
    // Must come before the click, which opens the modal dialog and returns only after it has
    // closed.
    testing::whenModalShows<ui::SettingsDialog>(act);
    QTest::mouseClick(find<QPushButton>(&window, "Command5"), Qt::LeftButton);
}

void click(QWidget* dialog, const char* button)
{
    // Looked up as QAbstractButton, so that push buttons and radio buttons both match.
    QTest::mouseClick(find<QAbstractButton>(dialog, button), Qt::LeftButton);
}

void replaceText(QWidget* dialog, const char* box, const QString& text)
{
    auto* field = find<QLineEdit>(dialog, box);
    // Typing would add to the old text, so that goes first. With an empty `text` nothing is typed
    // afterwards and the box stays empty.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // Key clicks only know ASCII; other characters come as an input method would give them.
    bool ascii = true;
    for (const QChar c : text) {
        // One character beyond ASCII sends the whole text through insert(): "€ " holds U+20AC and
        // is not typed key by key.
        ascii = ascii && c.unicode() < 128;
    }
    if (ascii) {
        QTest::keyClicks(field, text);
    } else {
        field->insert(text);
    }
}

// Presses Start for source.bin in `directory` and gives what it wrote to target.txt.
std::string listingOfStart(ui::MainWindow& window, const testing::TemporaryDirectory& directory)
{
    find<QLineEdit>(&window, "Load")->setText(QString::fromStdString(directory.file("source.bin")));
    find<QLineEdit>(&window, "Save")->setText(QString::fromStdString(directory.file("target.txt")));
    click(&window, "Command1");
    // Read straight after the click, so this counts on Start having written the file before the
    // click returns.
    return testing::readFile(directory.file("target.txt"));
}

// Puts every setting away from its start-up value, through the dialog.
void changeEverything(ui::MainWindow& window)
{
    runSetup(window, [](ui::SettingsDialog* dialog) {
        // The blanks around "db" are there to show that the dialog does not trim its texts.
        replaceText(dialog, "Text1", "  db ");
        replaceText(dialog, "Text2", "$");
        replaceText(dialog, "Text3", "|");
        click(dialog, "Option1");
        click(dialog, "Command1");
    });
}

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void okWithoutEditsChangesNothing()
    {
        testing::RecordingPresenter* messages = nullptr;
        auto window = makeWindow(&messages);
        changeEverything(*window);
        const ListingSettings before = window->settings();
        // Checks changeEverything() itself; had it changed nothing, the comparison at the end
        // would prove little.
        QCOMPARE(before, (ListingSettings{8, "  db ", "$", "|"}));
        // Collected in the callback and compared after it: a failing QCOMPARE in there would
        // return before the click that closes the dialog.
        QStringList shown;
        runSetup(*window, [&shown](ui::SettingsDialog* dialog) {
            shown << dialog->windowTitle() << find<QLineEdit>(dialog, "Text1")->text()
                  << find<QLineEdit>(dialog, "Text2")->text()
                  << find<QLineEdit>(dialog, "Text3")->text()
                  << QString::number(find<QRadioButton>(dialog, "Option1")->isChecked());
            click(dialog, "Command1");
        });
        QCOMPARE(shown, QStringList({"Config", "  db ", "$", "|", "1"}));
        QCOMPARE(window->settings(), before);
    }

    void resetThenOkGivesTheResetValues()
    {
        testing::RecordingPresenter* messages = nullptr;
        auto window = makeWindow(&messages);
        // Start from changed values, so that each of the four settings has to move for the reset
        // to show.
        changeEverything(*window);
        runSetup(*window, [](ui::SettingsDialog* dialog) {
            click(dialog, "Command2");
            click(dialog, "Command1");
        });
        QCOMPARE(window->settings(), resetSettings());
    }

    void closingDiscardsEveryEdit()
    {
        testing::RecordingPresenter* messages = nullptr;
        auto window = makeWindow(&messages);
        changeEverything(*window);
        const ListingSettings before = window->settings();
        runSetup(*window, [](ui::SettingsDialog* dialog) {
            // Puts the reset values into the controls, so that there are edits to lose when the
            // dialog closes without OK.
            click(dialog, "Command2");
            dialog->close(); // the close box
        });
        QCOMPARE(window->settings(), before);
        // The second way out, Escape, this time with a typed edit on top of the reset.
        runSetup(*window, [](ui::SettingsDialog* dialog) {
            click(dialog, "Command2");
            replaceText(dialog, "Text1", "edited");
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(window->settings(), before);
    }

    void emptyTextsGiveBareValues()
    {
        testing::TemporaryDirectory directory;
        testing::writeFile(directory.file("source.bin"), testing::countingBytes(20));
        testing::RecordingPresenter* messages = nullptr;
        auto window = makeWindow(&messages);
        runSetup(*window, [](ui::SettingsDialog* dialog) {
            for (const char* box : {"Text1", "Text2", "Text3"}) {
                replaceText(dialog, box, "");
            }
            click(dialog, "Option1");
            click(dialog, "Command1");
        });
        // The commas inside a line do not come from the suffix: they stay when it is empty, while
        // nothing follows 07 at the line's end. 20 bytes at 8 per line make lines of 8, 8 and 4.
        QCOMPARE(window->settings(), (ListingSettings{8, "", "", ""}));
        QCOMPARE(
            listingOfStart(*window, directory),
            std::string("00,01,02,03,04,05,06,07\r\n08,09,0A,0B,0C,0D,0E,0F\r\n10,11,12,13\r\n"));
    }

    void thirtyTwoPerLineAndNonAsciiTextsReachTheListing()
    {
        testing::TemporaryDirectory directory;
        // 70 bytes at 32 per line give two full lines and a rest of 6.
        testing::writeFile(directory.file("source.bin"), testing::countingBytes(70));
        testing::RecordingPresenter* messages = nullptr;
        auto window = makeWindow(&messages);
        runSetup(*window, [](ui::SettingsDialog* dialog) {
            click(dialog, "Option3");
            replaceText(dialog, "Text1", QStringLiteral("€ "));
            click(dialog, "Command1");
        });
        // The settings hold UTF-8, in which the euro sign is these three bytes. "0x" and "," are
        // the start-up values, left alone in the dialog.
        const ListingSettings expected{32, "\xE2\x82\xAC ", "0x", ","};
        QCOMPARE(listingOfStart(*window, directory),
                 testing::referenceListing(testing::countingBytes(70), expected));
    }

    void tabsInOrderWithTheSuffixLast()
    {
        testing::RecordingPresenter* messages = nullptr;
        auto window = makeWindow(&messages);
        window->show();
        QStringList order;
        runSetup(*window, [&order](ui::SettingsDialog* dialog) {
            // Focus is followed only in an active window. qFatal rather than QVERIFY, which would
            // leave the lambda with the modal dialog still open.
            if (!QTest::qWaitForWindowActive(dialog)) {
                qFatal("the settings dialog did not become active");
            }
            // setFocus() does not check the button, so the start-up choice, Option2, stays
            // selected.
            find<QRadioButton>(dialog, "Option1")->setFocus();
            order << dialog->focusWidget()->objectName();
            // Six Tabs pass the five other stops and come back round to the options.
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
                order << dialog->focusWidget()->objectName();
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The option group is one stop: the selected option.
        QCOMPARE(order, QStringList({"Option1", "Text1", "Text2", "Command1", "Command2", "Text3",
                                     "Option2"}));
    }

    void isAFixedDialogWithNamedOptions()
    {
        ui::SettingsDialog dialog(startupSettings(), nullptr);
        dialog.show();
        QCOMPARE(dialog.objectName(), QStringLiteral("Form2"));
        QCOMPARE(dialog.size(), QSize(262, 198));
        // Equal limits are what keeps the user from resizing the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(find<QRadioButton>(&dialog, "Option2")->accessibleName(),
                 QStringLiteral("16 Bytes"));
        QCOMPARE(find<QLineEdit>(&dialog, "Text3")->accessibleName(),
                 QStringLiteral("Zeilenend Suffix"));
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
