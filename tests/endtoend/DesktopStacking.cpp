/*
 * Reads the window manager's stacking list from the X root window and tells which of some widgets
 * it shows highest. DesktopStacking interns the list's atom and reads the root's property as
 * 32-bit window ids, bottom first. TopmostOf looks up each widget's native id in that list and
 * keeps the one found furthest along.
 */
#include "DesktopStacking.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace endtoend {

std::vector<WId> DesktopStacking()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return {};
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (atom == nullptr)
        return {};
    const xcb_atom_t stacking = atom->atom;
    std::free(atom);
    if (stacking == XCB_ATOM_NONE)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (reply == nullptr)
        return {};
    std::vector<WId> windows;
    if (reply->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // The value length is in bytes: 12 bytes give 3 windows.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
        windows.assign(ids, ids + count);
    }
    std::free(reply);
    return windows;
}

const QWidget* TopmostOf(const std::vector<const QWidget*>& windows)
{
    const std::vector<WId> stacking = DesktopStacking();
    const QWidget* topmost = nullptr;
    auto highest = stacking.end();
    for (const QWidget* window : windows) {
        if (window == nullptr)
            continue;
        const auto at = std::find(stacking.begin(), stacking.end(), window->internalWinId());
        // Bottom first, so a later position is higher: widgets found at positions 1 and 4 give the
        // one at 4.
        if (at != stacking.end() && (highest == stacking.end() || at > highest)) {
            highest = at;
            topmost = window;
        }
    }
    return topmost;
}

} // namespace endtoend
