#pragma once

#include "ui/look/ThemeValues.h"

#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QFont;
class QPainter;
class QTabWidget;

// Page-control tabs drawn in the theme's tab font and colours, for themes
// without a visual style of their own. Each page control says how its tabs
// look (SetThemedTabLook); the program's style draws them so while the
// control's "OwnerDraw" is on and it has a tab-drawing handler
// ("OnDrawTab"), and leaves them to the standard drawing otherwise. The
// tab style is the control's "TabStyle" property ("tsTabs", "tsButtons",
// "tsFlatButtons"); a page's picture is its "ImageIndex" property.

// What a page control's caller passes: offsets of the caption and the
// picture in each state, the selected tab's back colour, and the theme list
// its pictures come from (none: no pictures, the caption 10 px in).
struct TThemedTabLook {
    QPoint SelectedText;
    QPoint SelectedPicture;
    QPoint Text;
    QPoint Picture;
    TColor TThemeValues::*SelectedBack = &TThemeValues::ColorTabSelectedParamsBack;
    TThemeImageList TThemeValues::*Pictures = nullptr;
};
Q_DECLARE_METATYPE(TThemedTabLook)

enum class TTabStyle : uint8_t { Tabs, Buttons, FlatButtons };

// One tab as the drawing sees it.
struct TThemedTab {
    QRect Rect;
    QString Caption;
    bool Selected = false;
    int32_t ImageIndex = -1;
    TTabStyle Style = TTabStyle::Tabs;
    // Of the theme's tab font: below 1 where the captions are fitted to a
    // narrow bar (ThemedTabsFit.h).
    float CaptionScale = 1.0f;
};

void SetThemedTabLook(QTabWidget* pages, const TThemedTabLook& look);
// The share of the theme's tab font that the control's captions are drawn
// at: 1 unless they were fitted to its width.
float ThemedTabCaptionScale(const QTabWidget* pages);
void SetThemedTabCaptionScale(QTabWidget* pages, float scale);
// The font the control's themed captions are drawn with: the theme's tab
// font over `base` (the control's font), at `scale`.
QFont ThemedTabCaptionFont(const QFont& base, float scale);
// The control's look when its tabs are to be drawn themed now.
const TThemedTabLook* ThemedTabLookOf(const QTabWidget* pages, TThemedTabLook& storage);
TTabStyle TabStyleOf(const QTabWidget* pages);

// Draws one tab with `font` (the control's font) as the base of the theme's
// tab font, reading the theme values as they are now.
void DrawThemedTab(QPainter& painter, const QFont& font, const TThemedTabLook& look, const TThemedTab& tab);
// The caption's left edge from the tab's: the gap plus the text offset, but
// never under the tab's picture, which the tab style may push further in.
int32_t ThemedTabCaptionIndent(const TThemedTabLook& look, bool selected, TTabStyle style);
