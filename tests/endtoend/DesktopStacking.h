#pragma once

// The stacking order of the windows that a window manager keeps, as it
// tells its clients (the X server root's _NET_CLIENT_LIST_STACKING): what a
// user sees above what, which the program itself cannot know.

#include <QWidget>

#include <vector>

namespace endtoend {

// The managed windows, bottom first; empty off an X server, or under no
// window manager that keeps the list.
std::vector<WId> DesktopStacking();

// Which of `windows` the desktop shows topmost; null when none of them is
// in the stacking order.
const QWidget* TopmostOf(const std::vector<const QWidget*>& windows);

} // namespace endtoend
