#include "program_info.h"
#include "ui/main_window.h"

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
    QApplication::setApplicationName(QStringLiteral(OCTAVEL_PROGRAM_NAME));
    QApplication::setApplicationVersion(QStringLiteral(OCTAVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(OCTAVEL_DESKTOP_ID));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/octavel-%1.png").arg(size));
    }
    QApplication::setWindowIcon(icon);
    octavel::ui::Form1 window;
    window.show();
    return QApplication::exec();
}
