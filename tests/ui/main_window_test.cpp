/*
 * Drives the main window as a user would, by clicks, keys and drops, and checks its fields,
 * messages and the files it leaves. Most tests use Window, whose fakes record what is shown
 * instead of opening boxes; a few open the real dialogs. A click on Start returns only when the
 * run is over, so whatever must happen during a run is armed beforehand with whenModalShows and
 * runs from the event loop inside that click. The expected texts are German, which relies on
 * initTestCase having set the language.
 */
#include "conversion/base/messages.h"
#include "conversion/os/ending_signals.h"
#include "fake_services.h"
#include "modal_helper.h"
#include "support/child_process.h"
#include "support/reference_listing.h"
#include "support/slow_source.h"
#include "support/stalled_output.h"
#include "support/temporary_directory.h"
#include "ui/close_on_signals.h"
#include "ui/main_window.h"
#include "ui/qt_file_dialog.h"
#include "ui/window_language.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace octavel;
using testing::FakeFileDialog;
using testing::RecordingPresenter;
using testing::ShownMessage;
using testing::whenModalShows;
using ui::MessageKind;

namespace {

// A label and its pattern, parted by a bar. The fake dialogs record the filter in this form.
const QString kAllFiles = QStringLiteral("Alle Dateien (*.*)|*.*");

// A main window with fakes for its dialogs and boxes, and handles on what the tests press.
struct Window {
    Window()
    {
        auto open = std::make_unique<FakeFileDialog>();
        auto save = std::make_unique<FakeFileDialog>();
        auto presenter = std::make_unique<RecordingPresenter>();
        // The plain pointers are taken before the services are moved into the form. The form owns
        // the fakes from then on, so these pointers are good only as long as it lives.
        openDialog = open.get();
        saveDialog = save.get();
        messages = presenter.get();
        form = std::make_unique<ui::MainWindow>(
            ui::MainWindow::Services{std::move(open), std::move(save), std::move(presenter)});
    }
    // Both the object name and the type must match a child of the form, otherwise the result is
    // null. The callers here use it unchecked, so name only controls that exist.
    template <typename Control> Control* find(const char* name) const
    {
        return form->findChild<Control*>(QString::fromLatin1(name));
    }
    void click(const char* button) const
    {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
    }
    // Keys add to what the field already holds. To type a different name, clear the field first,
    // as refusesInOrder does with "Save".
    void type(const char* field, const QString& text) const
    {
        QTest::keyClicks(find<QLineEdit>(field), text);
    }

    FakeFileDialog* openDialog;
    FakeFileDialog* saveDialog;
    RecordingPresenter* messages;
    std::unique_ptr<ui::MainWindow> form;
};

QString fileIn(const octavel::testing::TemporaryDirectory& directory, const char* name)
{
    return QString::fromStdString(directory.file(name));
}

// A window set to convert a source that is slow to read into an existing target.
struct SlowRun {
    SlowRun()
    {
        // The known content lets a test tell an untouched target from one that was rewritten.
        octavel::testing::writeFile(directory.file("target.txt"), "old");
        window.form->show();
        window.type("Load", QString::fromStdString(source.path()));
        window.type("Save", fileIn(directory, "target.txt"));
    }
    void expectTheOldTargetAlone() const
    {
        QCOMPARE(octavel::testing::readFile(directory.file("target.txt")), std::string("old"));
        // The names come sorted, so the list can be compared directly. A temporary file left by
        // the run would show up as a third name.
        QCOMPARE(directory.names(), (std::vector<std::string>{"source.fifo", "target.txt"}));
    }

    // The order of these members matters: the source takes its path from the directory, so the
    // directory is built first. Destruction runs the other way, the window going before the source
    // and the directory last.
    octavel::testing::TemporaryDirectory directory;
    octavel::testing::SlowSource source{directory.file("source.fifo")};
    Window window;
};

// Watches the whole application, since the progress dialog is made where no test reaches.
class ProgressDialogCounter : public QObject {
public:
    // A filter on the application object sees the events of the objects in the main thread,
    // whichever window they belong to. QObject takes the filter out again when the counter is
    // destroyed.
    ProgressDialogCounter() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched)) {
            ++shows;
        }
        // False passes the event on to its receiver, so counting changes nothing in the program.
        return false;
    }
    int shows = 0;
};

// While it lives, this process can start no thread: its user's limit of processes is 0. Root,
// whom the limit does not bind, is the user nobody meanwhile, and can be root again after.
class NoNewThreads {
public:
    NoNewThreads()
    {
        ::getrlimit(RLIMIT_NPROC, &previous_);
        asRoot_ = ::geteuid() == 0;
        // Only the soft limit drops to 0. The hard limit stays as it was, so that the destructor
        // may raise the soft one again without being root.
        const rlimit none{0, previous_.rlim_max};
        // Real and effective user become nobody while the saved user stays 0, which is what
        // permits the way back. The chain stops at the first failure: if the user cannot be
        // changed, the limit is not set and holds_ stays false.
        holds_ = (!asRoot_ ||
                  ::setresuid(octavel::testing::kNobody, octavel::testing::kNobody, 0) == 0) &&
                 ::setrlimit(RLIMIT_NPROC, &none) == 0;
    }
    ~NoNewThreads()
    {
        ::setrlimit(RLIMIT_NPROC, &previous_);
        // Allowed because the saved user is still 0. Afterwards all three ids are root's again.
        if (asRoot_) {
            ::setresuid(0, 0, 0);
        }
    }
    // A copy would put the limit and the user back a second time, perhaps while the original still
    // needs them changed.
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

    // To be checked before relying on the limit: if it is not in force, a thread could start and
    // the test would show nothing.
    [[nodiscard]] bool holds() const { return holds_; }

private:
    rlimit previous_{};
    bool asRoot_ = false;
    bool holds_ = false;
};

} // namespace

// Qt Test runs the private slots in the order they stand, with initTestCase before the others. The
// tests share no window; those that need one build their own, so messages do not carry over from
// one to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // As the window program starts.
    void initTestCase() { octavel::ui::speakTheWindowsLanguage(); }

    void startsEmptyAndRefusesTheFirstStart()
    {
        Window window;
        QCOMPARE(window.find<QLineEdit>("Load")->text(), QString());
        QCOMPARE(window.find<QLineEdit>("Save")->text(), QString());
        QCOMPARE(window.form->settings(), startupSettings());
        window.click("Command1");
        // Both fields are empty, yet there is one message: the missing source is reported first
        // and ends the attempt.
        QCOMPARE(window.messages->shown, (std::vector<ShownMessage>{{"Keine Quell Datei angegeben",
                                                                     MessageKind::Warning}}));
    }

    void refusesInOrder()
    {
        octavel::testing::TemporaryDirectory directory;
        Window window;
        window.type("Save", fileIn(directory, "target.txt"));
        window.click("Command1");
        // Leaves both fields empty, so that the second attempt has a source and no target. The
        // third then has the same name in both.
        window.find<QLineEdit>("Save")->clear();
        window.type("Load", fileIn(directory, "source.bin"));
        window.click("Command1");
        window.type("Save", fileIn(directory, "source.bin"));
        window.click("Command1");
        QCOMPARE(window.messages->shown,
                 (std::vector<ShownMessage>{
                     {"Keine Quell Datei angegeben", MessageKind::Warning},
                     {"Keine Ziel Datei angegeben", MessageKind::Warning},
                     {"Quell und Ziel Datei identisch", MessageKind::Warning},
                 }));
        // No source file was ever made, yet the third attempt complained of equal names: the names
        // are compared before the source is opened. None of the attempts created a target.
        QCOMPARE(directory.names(), std::vector<std::string>{});
    }

    void convertsTypedNames()
    {
        octavel::testing::TemporaryDirectory directory;
        octavel::testing::writeFile(directory.file("source.bin"),
                                    octavel::testing::countingBytes(65536));
        // Has to exist before the click, since it counts only the dialogs shown while it lives.
        ProgressDialogCounter counter;
        Window window;
        window.type("Load", fileIn(directory, "source.bin"));
        window.type("Save", fileIn(directory, "target.txt"));
        window.click("Command1");
        QCOMPARE(window.messages->shown,
                 (std::vector<ShownMessage>{{"Fertig!", MessageKind::Information}}));
        // The expected listing is worked out from the same 65536 bytes and the settings the window
        // starts with, as no test step changes them.
        QCOMPARE(octavel::testing::readFile(directory.file("target.txt")),
                 octavel::testing::referenceListing(octavel::testing::countingBytes(65536),
                                                    startupSettings()));
        QCOMPARE(counter.shows, 0);                  // a short run shows no progress
        QVERIFY(window.saveDialog->shows.isEmpty()); // typing gives no existence warning
    }

    void choosesNamesThroughTheFileDialogs()
    {
        octavel::testing::TemporaryDirectory directory;
        octavel::testing::writeFile(directory.file("source.bin"), "MZ");
        Window window;
        window.openDialog->answer(fileIn(directory, "source.bin"));
        window.click("Command3");
        // The fake notes four strings for each showing: kind, filter, index and name. It notes the
        // name before putting in its answer, so the last one is empty here although the field ends
        // up with the chosen file.
        QCOMPARE(window.openDialog->shows, QStringList({"open", kAllFiles, "1", ""}));
        QCOMPARE(window.find<QLineEdit>("Load")->text(), fileIn(directory, "source.bin"));

        // A cancelled dialog, opened at the typed name, keeps it.
        window.type("Save", fileIn(directory, "typed.txt"));
        // Without a prepared answer the fake leaves its file name alone. The window had set it to
        // the typed name before showing the dialog, as the fourth recorded string proves, and so
        // the same name comes back.
        window.saveDialog->cancel();
        window.click("Command4");
        QCOMPARE(window.saveDialog->shows,
                 QStringList({"save", kAllFiles, "1", fileIn(directory, "typed.txt")}));
        QCOMPARE(window.find<QLineEdit>("Save")->text(), fileIn(directory, "typed.txt"));
        QVERIFY(window.messages->shown.empty());

        window.click("Command1");
        QCOMPARE(window.messages->shown.back(),
                 (ShownMessage{"Fertig!", MessageKind::Information}));
        // "M" is 0x4D and "Z" is 0x5A, so the two bytes make one line, with a comma between them
        // and CR LF at its end.
        QCOMPARE(octavel::testing::readFile(directory.file("typed.txt")),
                 std::string("0x4D,0x5A\r\n"));
    }

    void warnsOnlyOfAnExistingFile()
    {
        octavel::testing::TemporaryDirectory directory;
        octavel::testing::writeFile(directory.file(".hidden"), "old");
        std::filesystem::create_directory(directory.file("folder"));
        Window window;
        // A name not yet there, a directory and a hidden regular file. All three are taken into
        // the field, whether or not a warning comes.
        for (const char* name : {"new.txt", "folder", ".hidden"}) {
            window.saveDialog->answer(fileIn(directory, name));
            window.click("Command4");
            QCOMPARE(window.find<QLineEdit>("Save")->text(), fileIn(directory, name));
        }
        // The messages gather over the three rounds, so a second warning, for the new name or the
        // folder, would make this list too long.
        QCOMPARE(window.messages->shown,
                 (std::vector<ShownMessage>{{"File ist schon vorhanden", MessageKind::Warning}}));
    }

    void takesADroppedFile()
    {
        Window window;
        auto* field = window.find<QLineEdit>("Save");
        // Text already in the field shows that a drop replaces it instead of being inserted into
        // it.
        field->setText(QStringLiteral("old"));
        QMimeData data;
        // The %20 has to be decoded: the field must hold a path, not a piece of the URL.
        data.setUrls({QUrl(QStringLiteral("file:///tmp/with%20space.bin"))});
        const QPoint middle = field->rect().center();
        // The events are made by hand and sent straight to the field, without a real drag. They
        // keep only a pointer to the data, which therefore has to outlive both.
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
        QCOMPARE(field->text(), QStringLiteral("/tmp/with space.bin"));

        // What a dropped file name feeds is the name Start converts.
        window.find<QLineEdit>("Load")->setText(QStringLiteral("/tmp/with space.bin"));
        window.click("Command1");
        QCOMPARE(window.messages->shown.back().text,
                 QStringLiteral("Quell und Ziel Datei identisch"));
    }

    void focusesStartAndTabsInOrder()
    {
        Window window;
        window.form->show();
        // focusWidget() is null until the window is active, and the next line uses it unchecked.
        QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
        QStringList order{QApplication::focusWidget()->objectName()};
        // The first name and seven steps make eight entries. The last is "Command1" again, which
        // shows that the tab order is a closed ring of seven controls.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, QStringList({"Command1", "Command2", "Load", "Save", "Command3", "Command4",
                                     "Command5", "Command1"}));
    }

    void isAFixedWindowOfItsSize()
    {
        Window window;
        window.form->show();
        QCOMPARE(window.form->objectName(), QStringLiteral("Form1"));
        QCOMPARE(window.form->windowTitle(), QStringLiteral("Octavel"));
        QCOMPARE(window.form->size(), QSize(311, 214));
        // Equal smallest and largest sizes are what keep the user from resizing the window.
        QCOMPARE(window.form->minimumSize(), window.form->maximumSize());
        const Qt::WindowFlags flags = window.form->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
    }

    void namesEveryControlForScreenReaders()
    {
        Window window;
        // Asks for the name that a screen reader would be given. The interface belongs to Qt's own
        // cache and must not be deleted here.
        const auto name = [&](const char* control) {
            return QAccessible::queryAccessibleInterface(window.find<QWidget>(control))
                ->text(QAccessible::Name);
        };
        QCOMPARE(name("Load"), QStringLiteral("Open File"));
        QCOMPARE(name("Save"), QStringLiteral("Save File"));
        QCOMPARE(name("Command4"), QStringLiteral("Save As"));
        QCOMPARE(name("Command2"), QStringLiteral("Ende"));
    }

    void endeClosesTheWindowWithoutAQuestion()
    {
        Window window;
        window.form->show();
        window.click("Command2");
        // Closing hides the window but does not destroy it, since Window still owns the form; so
        // it can be asked afterwards.
        QVERIFY(!window.form->isVisible());
        QVERIFY(window.messages->shown.empty());
    }

    void showsRealMessageBoxes()
    {
        octavel::testing::TemporaryDirectory directory;
        octavel::testing::writeFile(directory.file("source.bin"), "MZ");
        // Built without services, so the window brings its own dialogs and message boxes instead
        // of the fakes.
        ui::MainWindow form;
        form.show();
        QStringList seen;
        // Notes four strings for each box, so three boxes give twelve, and then presses OK.
        // Without that press the box would stay up and the click that brought it would not return.
        const auto record = [&seen](QMessageBox* box) {
            seen << box->text() << box->windowTitle() << QString::number(box->icon())
                 << QString::number(box->textFormat());
            box->button(QMessageBox::Ok)->click();
        };
        // Must be set up before the click, which does not return while the box is up. It acts on
        // one box only, so it is set up anew for each of the three.
        whenModalShows<QMessageBox>(record);
        QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        form.findChild<QLineEdit*>("Load")->setText(fileIn(directory, "source.bin"));
        form.findChild<QLineEdit*>("Save")->setText(fileIn(directory, "target.txt"));
        whenModalShows<QMessageBox>(record);
        QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        // A name in a message is text, never markup: "<h1>…" shows as typed.
        form.findChild<QLineEdit*>("Load")->setText(fileIn(directory, "<h1>x</h1>"));
        whenModalShows<QMessageBox>(record);
        QTest::mouseClick(form.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        const QString plain = QString::number(Qt::PlainText);
        // The system's part of the last message is fetched through std::make_error_code rather
        // than written out, since its wording depends on the C library.
        QCOMPARE(
            seen,
            QStringList({"Keine Quell Datei angegeben", "Octavel",
                         QString::number(QMessageBox::Warning), plain, "Fertig!", "",
                         QString::number(QMessageBox::Information), plain,
                         QString::fromStdString(
                             "Quell Datei \"" + directory.file("<h1>x</h1>") +
                             "\" kann nicht geöffnet werden: " +
                             std::make_error_code(std::errc::no_such_file_or_directory).message()),
                         "Octavel", QString::number(QMessageBox::Warning), plain}));
    }

    // The all-files filter shows as the program words it, but lets every file through.
    void offersAllFilesInTheRealDialog()
    {
        // Qt takes the patterns from the last brackets. There "*.*" would match only names with a
        // dot, so "(*)" is added behind the label, which keeps its own "(*.*)".
        QCOMPARE(ui::qtNameFilters(kAllFiles), QStringList({"Alle Dateien (*.*) (*)"}));
        QWidget parent;
        ui::QtFileDialog dialog(&parent);
        dialog.setFilter(kAllFiles);
        dialog.setFileName(QStringLiteral("/tmp/kept.txt"));
        QString shownFilter;
        whenModalShows<QFileDialog>([&shownFilter](QFileDialog* fileDialog) {
            // "fileTypeCombo" is the object name inside Qt's own file dialog, so this works only
            // while that one is used and not the platform's.
            shownFilter =
                fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
            fileDialog->reject();
        });
        dialog.showSave();
        QCOMPARE(shownFilter, QStringLiteral("Alle Dateien (*.*)"));
        // The dialog was rejected, so the name set before it was shown must still be there.
        QCOMPARE(dialog.fileName(), QStringLiteral("/tmp/kept.txt"));
    }

    void cancelsThroughTheProgressDialog()
    {
        SlowRun run;
        Window& window = run.window;
        QString shownTitle;
        // Runs inside the click below, while the run is going on. The title is stored in a local
        // of the test, which is still alive then, and compared after the click returns.
        whenModalShows<QProgressDialog>([&shownTitle](QProgressDialog* dialog) {
            shownTitle = dialog->windowTitle();
            auto* button = dialog->findChild<QPushButton*>();
            QCOMPARE(button->text(), QStringLiteral("Abbrechen"));
            button->click();
        });
        window.click("Command1");
        QCOMPARE(shownTitle, QStringLiteral("Octavel"));
        QCOMPARE(window.messages->shown,
                 (std::vector<ShownMessage>{
                     {"Abgebrochen: Ziel Datei nicht geschrieben", MessageKind::Warning}}));
        run.expectTheOldTargetAlone();
    }

    // A reader who never reads must not make Abbrechen powerless. Should the cancel not reach
    // the run, the reader goes away after a while, so that the run ends, and the test fails.
    void cancelsARunWhoseOutputTakesNoMore()
    {
        octavel::testing::TemporaryDirectory directory;
        // 1 << 20 is 1048576 bytes. At no less than four characters for each, the listing passes 4
        // MiB, far more than a FIFO holds by default, so the run cannot finish unless someone
        // reads.
        octavel::testing::writeFile(directory.file("source.bin"),
                                    octavel::testing::countingBytes(1 << 20));
        octavel::testing::StalledOutput output(octavel::testing::OutputKind::NamedFifo, directory);
        QVERIFY(output.isReady());
        Window window;
        window.form->show();
        window.type("Load", fileIn(directory, "source.bin"));
        window.type("Save", QString::fromStdString(output.fifoPath()));
        whenModalShows<QProgressDialog>([&output](QProgressDialog* dialog) {
            // Cancelling earlier could catch the run before it is stuck in writing, which is the
            // case meant here.
            output.waitUntilFull();
            dialog->findChild<QPushButton*>()->click();
        });
        bool readerGone = false;
        // The form is the timer's context, so the lambda, which holds references to locals, is not
        // called once the form is gone.
        QTimer::singleShot(octavel::testing::kModalDeadlineMilliseconds, window.form.get(),
                           [&output, &readerGone] {
                               output.closeReader();
                               readerGone = true;
                           });
        window.click("Command1");
        QVERIFY2(!readerGone, "the cancel did not reach the run");
        // Part of the listing went into the FIFO.
        QCOMPARE(window.messages->shown,
                 (std::vector<ShownMessage>{
                     {"Abgebrochen: Ziel nicht vollständig geschrieben", MessageKind::Warning}}));
    }

    // A source cut short while it is listed, into /dev/null so that no disk fills.
    void reportsASourceThatChangesWhileItIsRead()
    {
        octavel::testing::TemporaryDirectory directory;
        const std::string source = directory.file("source.bin");
        octavel::testing::writeFile(source, "");
        // 8 << 30 is 8 GiB, which keeps the run busy until its progress dialog shows. Growing the
        // file writes no data, so where sparse files are supported it takes hardly any disk space.
        // The 64-bit type is needed because the number does not fit in 32 bits.
        std::filesystem::resize_file(source, std::uint64_t{8} << 30);
        Window window;
        window.form->show();
        window.type("Load", QString::fromStdString(source));
        window.type("Save", QStringLiteral("/dev/null"));
        // The dialog being up shows that the run has started; only then is the source cut to 1000
        // bytes, far below the size it had at the start.
        whenModalShows<QProgressDialog>(
            [&source](QProgressDialog*) { std::filesystem::resize_file(source, 1000); });
        window.click("Command1");
        QCOMPARE(window.messages->shown,
                 (std::vector<ShownMessage>{
                     {QString::fromStdString("Quell Datei \"" + source +
                                             "\" hat sich während des Lesens geändert"),
                      MessageKind::Warning}}));
    }

    // With no thread to be had, the run cannot start: a box says so, and nothing is touched.
    void reportsARunWhoseThreadCannotStart()
    {
        octavel::testing::TemporaryDirectory directory;
        octavel::testing::writeFile(directory.file("source.bin"), "MZ");
        octavel::testing::writeFile(directory.file("target.txt"), "old");
        Window window;
        window.type("Load", fileIn(directory, "source.bin"));
        window.type("Save", fileIn(directory, "target.txt"));
        {
            // The block keeps the limit to the click alone. The files are written before it and
            // read after it, under the user the test started as.
            const NoNewThreads limit;
            QVERIFY(limit.holds());
            window.click("Command1");
        }
        QCOMPARE(window.messages->shown,
                 (std::vector<ShownMessage>{
                     {QStringLiteral("Kein Thread startbar: Ziel Datei nicht geschrieben"),
                      MessageKind::Warning}}));
        QCOMPARE(octavel::testing::readFile(directory.file("target.txt")), std::string("old"));
        QCOMPARE(directory.names(), (std::vector<std::string>{"source.bin", "target.txt"}));
    }

    void closingTheWindowCancelsTheRun()
    {
        SlowRun run;
        Window& window = run.window;
        ui::MainWindow* form = window.form.get();
        whenModalShows<QProgressDialog>([form](QProgressDialog*) { form->close(); });
        window.click("Command1");
        QVERIFY(!window.form->isVisible());
        // Cancelling with the button brings a message; closing the window must end the run without
        // one.
        QVERIFY(window.messages->shown.empty());
        run.expectTheOldTargetAlone();
    }

    // Asked to end by a signal, as at a logout, the program closes its windows as their close
    // boxes would: the run going on is cancelled and leaves the old target alone.
    void closesOnASignalAndCancelsTheRun()
    {
        SlowRun run;
        Window& window = run.window;
        // Must be in place before the signal is raised, since the default action of SIGTERM would
        // end the test program itself.
        const ui::CloseOnSignals closer;
        whenModalShows<QProgressDialog>([](QProgressDialog*) { std::raise(SIGTERM); });
        window.click("Command1");
        QVERIFY(!window.form->isVisible());
        QVERIFY(window.messages->shown.empty());
        QCOMPARE(closer.signal(), SIGTERM);
        run.expectTheOldTargetAlone();
    }

    // A signal that whoever started the program ignores, as nohup does, stays ignored. The
    // others are the closer's while it lives, a second of a kind ending the program at once,
    // and as they were after.
    void takesOnlySignalsThatAreNotIgnored()
    {
        // With a null new action sigaction only reads the present one, so looking changes nothing.
        const auto actionOf = [](int signal) {
            struct sigaction action {};
            sigaction(signal, nullptr, &action);
            return action;
        };
        for (const int signal : kEndingSignals) {
            // Each signal is tried with both starting states. The closer is made only after the
            // state is set, since it has to go by what it finds.
            for (void (*const atStart)(int) : {SIG_DFL, SIG_IGN}) {
                std::signal(signal, atStart);
                {
                    const ui::CloseOnSignals closer;
                    const struct sigaction action = actionOf(signal);
                    // An ignored signal must still be ignored. A default one must have a handler
                    // with SA_RESETHAND, which puts the default action back at the first delivery;
                    // that is how a second signal of the same kind ends the program.
                    QVERIFY2(atStart == SIG_IGN
                                 ? action.sa_handler == SIG_IGN
                                 : action.sa_handler != SIG_DFL &&
                                       (action.sa_flags & static_cast<int>(SA_RESETHAND)) != 0,
                             strsignal(signal));
                }
                // The closer is gone by now, so the state from before it must be back.
                QVERIFY2(actionOf(signal).sa_handler == atStart, strsignal(signal));
            }
            // The second round left the signal ignored; the default is set again so that it can
            // end the test program as usual.
            std::signal(signal, SIG_DFL);
        }
    }
};

// Makes the QApplication before any test runs; the widgets, the event filter and the polling
// timers all need it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
