#pragma once

// The full-screen viewer's keys, without a window: which command a key
// runs. Only the arrows look at a modifier (Ctrl scrolls the picture in
// place of a move); the keypad's + and - zoom, and the main keyboard's "+"
// or "=" brings the zoom back to its first level.

#include <Qt>

enum class TViewerCommand {
    None,
    // Stops the playing player, else closes.
    Escape,
    Close,
    FirstGroup,
    LastGroup,
    LastFile,
    FirstFile,
    Left,
    Up,
    Right,
    Down,
    ScrollLeft,
    ScrollUp,
    ScrollRight,
    ScrollDown,
    Play,
    ZoomIn,
    ZoomOut,
    ZoomReset,
};

TViewerCommand MapViewerKey(int key, Qt::KeyboardModifiers modifiers);
