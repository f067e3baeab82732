#pragma once

// The three ways a main window shows itself through its full-screen key:
// normal, maximised, and full screen without a frame.
//
// Full screen is asked of the window system as its own full-screen state,
// in one step. Taking the frame away instead recreates the window, and a
// maximise asked for before the window manager has taken the new window
// lands, one time in a few, on the old normal size: a window with no frame
// that the mouse can neither move nor close.

class QWidget;

enum class TWindowShow { Normal, Maximized, FullScreen };

// Asks the window system for `show`; a visible window stays visible.
void ShowWindowAs(QWidget& window, TWindowShow show);
