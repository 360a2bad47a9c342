/*
 * Starts the window program: signal handling is set up first, then the application with its
 * translations, names and icon, then the main window, whose event loop runs until the program is
 * to end.
 */
#include "conversion/os/ending_signals.h"
#include "program_info.h"
#include "ui/close_on_signals.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/window_language.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char* argv[])
{
    // A target that is a pipe whose reader went away must fail the run, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    octavel::failWritesBeyondFileSizeLimit();
    QApplication application(argc, argv);
    octavel::ui::installQtTranslations(application);
    octavel::ui::speakTheWindowsLanguage();
    QApplication::setApplicationName(QStringLiteral(OCTAVEL_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(OCTAVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(OCTAVEL_DESKTOP_ID));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/octavel-%1.png").arg(size));
    }
    QApplication::setWindowIcon(icon);
    octavel::ui::CloseOnSignals closer;
    octavel::ui::MainWindow window;
    window.show();
    const int status = QApplication::exec();
    // A signal number other than 0 decides how the process ends; without one the status of the
    // event loop is returned.
    if (const int signal = closer.signal(); signal != 0) {
        octavel::endBySignal(signal);
    }
    return status;
}
