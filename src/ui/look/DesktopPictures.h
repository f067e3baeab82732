#pragma once

#include "ui/look/ThemeImageList.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <span>

class QWidget;
struct TThemeValues;

// The program's pictures on Linux come from the desktop's icon theme, by
// freedesktop icon name, wherever a picture has a natural icon; the others
// stay empty rather than show a made-up mark. The one table of names is in
// DesktopPictures.cpp.

// The lists and buttons whose pictures the table names.
enum class TPictureList : int32_t {
    PopupMenuGrid, // the results grid's and the scan tab's popup menus
    CellHint,      // the details panel's state icons
    HelpIcons,     // the help page
    TreeExDirs,    // the folder tree's node icons
    PopupDirs,     // the folder tree's popup menu
    Clouds,        // the cloud settings' rows
    IconGP,        // the comparison kinds of the results grid's groups
    Column0,       // the results grid's group column
    IconCells,     // the results grid's cell marks
    Glyphs,        // the speed buttons, by their index in ThemeGlyphButtons()
    MainTabs,      // the main and configuration tab strips, by page
    MsgIcons,      // the message dialog, by kind of message
};

struct TDesktopPicture {
    TPictureList List;
    int32_t Index;
    const char* IconName;
    // Drawn as the icon theme draws a disabled icon: the grey variant.
    bool Grey;
};

// Every row of the table.
std::span<const TDesktopPicture> DesktopPictureTable();
// The speed buttons a theme gives glyphs to, in TPictureList::Glyphs order.
std::span<const char* const> ThemeGlyphButtons();
// The icon theme's picture for the index at that size; null when the table
// names none or the icon theme has none.
QImage DesktopPicture(TPictureList list, int32_t index, QSize size);
// Appends the one picture, or an empty one.
void AddDesktopPictureAt(TThemeImageList& target, TPictureList list, int32_t index);
// Appends pictures 0 to count - 1 of the list, empty ones included, so that
// every picture keeps its index.
void AddDesktopPictures(TThemeImageList& target, TPictureList list, int32_t count);

// The message dialog's picture for that kind of message (mkWarning…);
// null for a kind without one.
QImage MessagePicture(int32_t kind, QSize size);

// What a theme left empty takes the desktop's pictures: lists the theme
// brought no file for, and speed buttons without a glyph.
void FillEmptyThemePictures(TThemeValues& values, QWidget* form);
