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

// Gives `form` a fixed inner size and no minimise or maximise button.
void makeFixedForm(QWidget* form, int widthTwips, int heightTwips);

// Creates the controls, each with its name as object name, in the order given (so a frame
// comes before what it holds). A text box is named for a screen reader by its frame's caption.
void buildControls(QWidget* form, std::span<const ControlDescription> controls);

// Finds a control that buildControls() made.
template <typename Control> Control* control(const QWidget* form, const char* name)
{
    auto* found = form->findChild<Control*>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

} // namespace octavel::ui
