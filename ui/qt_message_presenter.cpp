#include "qt_message_presenter.h"

#include "program_info.h"

#include <QMessageBox>

namespace octavel::ui {

void QtMessagePresenter::show(const QString& text, MessageKind kind)
{
    const bool warning = kind == MessageKind::Warning;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                    warning ? QStringLiteral(OCTAVEL_PROGRAM_NAME) : QString(), text,
                    QMessageBox::Ok, parent_);
    // A file name is shown as it is, never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace octavel::ui
