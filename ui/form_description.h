#pragma once

#include <QWidget>

#include <span>

namespace octavel::ui {

enum class ControlKind { Label, Frame, TextBox, FileNameBox, CommandButton, OptionButton };

// One control of a form as the form's table gives it. Positions and sizes are in twips,
// relative to the frame or form that holds the control.
struct ControlDescription {
    const char* name;
    ControlKind kind;
    const char* parent; // the form's own name, or a frame's
    const char* text;   // caption or initial text
    int left;
    int top;
    int width;
    int height;
    const char* accessibleName = nullptr; // where the caption does not name the control
};

// The forms are laid out at 15 twips to the pixel, the classic 96 dots per inch.
constexpr int twipsToPixels(int twips)
{
    return twips / 15;
}

// A whole form: a fixed-size window without minimise and maximise buttons, its controls in
// the order they are made (a frame before what it holds), and its focus order.
struct FormDescription {
    const char* name;
    const char* caption;
    int width; // inner size, in twips
    int height;
    std::span<const ControlDescription> controls;
    std::span<const char* const> tabOrder;
};

// Gives `form` its name, caption and size, and makes its controls, each with its name as
// object name. A text box is named for a screen reader by its frame's caption.
void buildForm(QWidget* form, const FormDescription& description);

// A control that buildForm() made; one missing is a fault in the form's table, not a case to
// handle.
template <typename Control> Control* control(const QWidget* form, const char* name)
{
    auto* found = form->findChild<Control*>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

} // namespace octavel::ui
