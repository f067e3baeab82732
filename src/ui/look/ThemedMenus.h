#pragma once

#include "ui/look/ThemeValues.h"

#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;

// Menu items drawn in the theme's menu font and colours, for the menus
// whose "OwnerDraw" is on (SetMenuOwnerDraw); the program's style draws
// them so, reading the theme values at each paint.

// The three colours of an item in its state.
struct TThemedMenuColours {
    TColor Back = 0;
    TColor Frame = 0;
    TColor Text = 0;
};
TThemedMenuColours ThemedMenuColours(const TThemeValues& theme, bool selected, bool enabled);

// One item as the drawing sees it. A separator is the caption "-".
struct TThemedMenuItem {
    QString Caption; // without its shortcut
    bool Separator = false;
    bool Selected = false;
    bool Enabled = true;
    bool Checked = false;
    bool Radio = false;
    QIcon Picture; // null: none
};

// The left edge of the caption within the item.
constexpr int32_t kThemedMenuTextIndent = 28;

// Draws the item into `rect` with `font` as the base of the menu font.
void DrawThemedMenuItem(QPainter& painter, const QFont& font, const TThemedMenuItem& item, const QRect& rect);
