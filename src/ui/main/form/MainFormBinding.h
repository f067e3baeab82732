#pragma once

#include <QString>

class QObject;
class TfMain;

// The events of the form description that handlers are bound to.
enum class TFormEvent {
    Click,
    DblClick,
    Change,
    Popup,
    MouseEnter,
    MouseLeave,
    MouseMove,
    MouseDown,
    MouseUp,
    Paint,
    KeyPress,
    KeyUp,
    Enter,
    Exit,
    Show,
    Hide,
    Activate,
    Close,
    CloseQuery,
    Resize,
    DrawTab,
    DrawCell,
    LinkClick,
};

// The dynamic property that names the handler bound to the event:
// "OnClick", "OnMouseEnter", ….
const char* FormEventProperty(TFormEvent event);

// Binds the control's event to the form's handler of that name and writes
// the name into the event's property. Throws ExceptionEx when the form has
// no such handler: a description that names a missing handler is a build
// fault, caught by the form's own test. Events drawn through the style or a
// grid (DrawTab, DrawCell) are named here and called by their painter.
void BindFormEvent(TfMain& form, QObject* control, TFormEvent event, const QString& handler);
