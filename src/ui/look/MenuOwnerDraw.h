#pragma once

class QMenu;

// Whether the program draws the menu and its items itself: sets the
// "OwnerDraw" property, which the menu drawing reads, on the menu, its items
// and their sub-menus.
void SetMenuOwnerDraw(QMenu* menu, bool on);
