/*
 * Builds a window from a constant table: one pass makes the controls, a second chains the focus
 * order. Parents are looked up by object name among the controls already made, so a frame must
 * stand before what it holds, and the focus order has to wait until the controls it names exist.
 */
#include "form_description.h"

#include "file_name_field.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace octavel::ui {

namespace {

QWidget* createControl(ControlKind kind, const QString& text, QWidget* parent)
{
    switch (kind) {
    case ControlKind::Label:
        return new QLabel(text, parent);
    case ControlKind::Frame:
        return new QGroupBox(text, parent);
    case ControlKind::TextBox:
        return new QLineEdit(text, parent);
    case ControlKind::FileNameBox:
        return new FileNameField(text, parent);
    case ControlKind::CommandButton:
        return new QPushButton(text, parent);
    case ControlKind::OptionButton:
        return new QRadioButton(text, parent);
    }
    return nullptr;
}

} // namespace

void buildForm(QWidget* form, const FormDescription& formDescription)
{
    form->setObjectName(QString::fromLatin1(formDescription.name));
    form->setWindowTitle(QString::fromUtf8(formDescription.caption));
    // A dialog stays one, so that the window manager keeps it over the window it belongs to.
    const Qt::WindowType type = qobject_cast<QDialog*>(form) ? Qt::Dialog : Qt::Window;
    // CustomizeWindowHint drops the default hints, so that the title bar gets just those named
    // here.
    form->setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form->setFixedSize(twipsToPixels(formDescription.width), twipsToPixels(formDescription.height));
    for (const ControlDescription& description : formDescription.controls) {
        const QString parentName = QString::fromLatin1(description.parent);
        // findChild() searches below the form and does not return the form itself, hence the
        // separate case for its own name.
        QWidget* parent =
            parentName == form->objectName() ? form : form->findChild<QWidget*>(parentName);
        Q_ASSERT(parent);
        QWidget* widget =
            createControl(description.kind, QString::fromUtf8(description.text), parent);
        widget->setObjectName(QString::fromLatin1(description.name));
        widget->setGeometry(twipsToPixels(description.left), twipsToPixels(description.top),
                            twipsToPixels(description.width), twipsToPixels(description.height));
        // Fonts differ from desktop to desktop; a label may grow to show its whole text.
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->sizeHint().width() > label->width()) {
            // Grows no further than the parent's right edge: a label at x 72 in a form 311 pixels
            // wide gets at most 239.
            label->resize(std::min(label->sizeHint().width(), parent->width() - label->x()),
                          label->height());
        }
        if (description.accessibleName) {
            widget->setAccessibleName(QString::fromUtf8(description.accessibleName));
        } else if (auto* frame = qobject_cast<QGroupBox*>(parent);
                   frame && qobject_cast<QLineEdit*>(widget)) {
            // simplified() folds runs of spaces, so that "Save  File" is read out as "Save File".
            widget->setAccessibleName(frame->title().simplified());
        }
    }
    const auto tabOrder = formDescription.tabOrder;
    // Each step links a name to the one before it; an empty list or a single name links nothing.
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        QWidget::setTabOrder(control<QWidget>(form, tabOrder[i - 1]),
                             control<QWidget>(form, tabOrder[i]));
    }
}

} // namespace octavel::ui
