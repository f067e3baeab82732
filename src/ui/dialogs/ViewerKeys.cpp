#include "ui/dialogs/ViewerKeys.h"

TViewerCommand MapViewerKey(int key, Qt::KeyboardModifiers modifiers)
{
    using C = TViewerCommand;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_Escape:
        return C::Escape;
    case Qt::Key_Space:
        return C::Close;
    case Qt::Key_PageUp:
        return C::FirstGroup;
    case Qt::Key_PageDown:
        return C::LastGroup;
    case Qt::Key_End:
        return C::LastFile;
    case Qt::Key_Home:
        return C::FirstFile;
    case Qt::Key_Left:
        return ctrl ? C::ScrollLeft : C::Left;
    case Qt::Key_Up:
        return ctrl ? C::ScrollUp : C::Up;
    case Qt::Key_Right:
        return ctrl ? C::ScrollRight : C::Right;
    case Qt::Key_Down:
        return ctrl ? C::ScrollDown : C::Down;
    case Qt::Key_P:
        return C::Play;
    case Qt::Key_Plus:
        return keypad ? C::ZoomIn : C::ZoomReset;
    case Qt::Key_Equal:
        return keypad ? C::None : C::ZoomReset;
    case Qt::Key_Minus:
        return keypad ? C::ZoomOut : C::None;
    default:
        return C::None;
    }
}
