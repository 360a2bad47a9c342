#include "program_info.h"
#include "ui/close_on_signals.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char* argv[])
{
    // A target that is a pipe whose reader went away, or a write beyond the file size limit,
    // must fail the run, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    octavel::ui::installQtTranslations(application);
    QApplication::setApplicationName(QStringLiteral(OCTAVEL_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(OCTAVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(OCTAVEL_DESKTOP_ID));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/octavel-%1.png").arg(size));
    }
    QApplication::setWindowIcon(icon);
    octavel::ui::CloseOnSignals closer;
    octavel::ui::Form1 window;
    window.show();
    const int status = QApplication::exec();
    // Asked to end by a signal, the program ends by it, now that nothing is left behind, so
    // that whoever sent it sees it.
    if (const int signal = closer.signal(); signal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return status;
}
