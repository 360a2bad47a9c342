/*
 * Lets a line edit take a dragged local file, whose path replaces the text. The enter, move and
 * drop events share one test, droppedLocalFile(); where it yields nothing, QLineEdit handles the
 * event, so that dragged text works as usual.
 */
#include "file_name_field.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace octavel::ui {

namespace {

// Empty when there is no local file. Only the first URL counts: of three files dropped together,
// two are ignored.
QString droppedLocalFile(const QMimeData* data)
{
    if (!data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile()) {
        return {};
    }
    return data->urls().first().toLocalFile();
}

} // namespace

FileNameField::FileNameField(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setAcceptDrops(true);
}

void FileNameField::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void FileNameField::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void FileNameField::dropEvent(QDropEvent* event)
{
    const QString file = droppedLocalFile(event->mimeData());
    if (file.isEmpty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    setText(file);
    event->acceptProposedAction();
}

} // namespace octavel::ui
