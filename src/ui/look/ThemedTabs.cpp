/*
 * Keeps a page control's themed tab look and caption scale as dynamic properties on the control
 * and paints single tabs from them. The setters write the properties; ThemedTabLookOf returns the
 * look only while "OwnerDraw" is true and "OnDrawTab" is non-empty, which the style checks before
 * it draws. DrawThemedTab fills the tab, writes the caption at the indent that
 * ThemedTabCaptionIndent works out, and draws the picture from the theme image list named by the
 * look. Each offset is read for the tab's state, selected or not.
 */
#include "ui/look/ThemedTabs.h"

#include "ui/look/ThemesApply.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTabWidget>

#include <algorithm>

namespace {

// Where the picture sits from the tab's corner, by the tab style.
QPoint pictureShift(TTabStyle style, bool selected)
{
    // In the Tabs style a selected tab's picture sits at (10, 0) and an unselected one at (6, 1);
    // the button styles use (4, 0) in both states.
    if (style == TTabStyle::Tabs)
        return selected ? QPoint(10, 0) : QPoint(6, 1);
    return QPoint(4, 0);
}

const char* const kLook = "ThemedTab";
const char* const kCaptionScale = "TabCaptionScale";

// The picture's vertical place always follows the main tabs' pictures,
// whichever list it comes from.
int32_t pictureRowHeight()
{
    return ThemeValues().ilMainTabs.Height();
}

} // namespace

void SetThemedTabLook(QTabWidget* pages, const TThemedTabLook& look)
{
    if (pages)
        pages->setProperty(kLook, QVariant::fromValue(look));
}

float ThemedTabCaptionScale(const QTabWidget* pages)
{
    const QVariant scale = pages ? pages->property(kCaptionScale) : QVariant();
    // A control without the property, or a null control, draws at full size.
    return scale.isValid() ? scale.toFloat() : 1.0f;
}

void SetThemedTabCaptionScale(QTabWidget* pages, float scale)
{
    if (pages)
        pages->setProperty(kCaptionScale, scale);
}

QFont ThemedTabCaptionFont(const QFont& base, float scale)
{
    QFont font = base;
    ThemeFont(font, ThemeValues().TabFont, tfAll, 1.0f);
    // For example, a 10 pt tab font at scale 0.8 becomes 8 pt; a scale of 1 leaves the font as the
    // theme sets it.
    if (scale != 1.0f)
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

const TThemedTabLook* ThemedTabLookOf(const QTabWidget* pages, TThemedTabLook& storage)
{
    // Both conditions are needed: turning either off hands the tabs back to the standard drawing
    // at the next paint.
    if (!pages || !pages->property("OwnerDraw").toBool() || pages->property("OnDrawTab").toString().isEmpty())
        return nullptr;
    const QVariant look = pages->property(kLook);
    // A control that was never given a look, or that holds a property of another type, gets
    // nullptr.
    if (!look.canConvert<TThemedTabLook>())
        return nullptr;
    storage = look.value<TThemedTabLook>();
    return &storage;
}

TTabStyle TabStyleOf(const QTabWidget* pages)
{
    const QString style = pages ? pages->property("TabStyle").toString() : QString();
    // A missing or unknown "TabStyle" value is treated as Tabs.
    if (style == QLatin1String("tsButtons"))
        return TTabStyle::Buttons;
    if (style == QLatin1String("tsFlatButtons"))
        return TTabStyle::FlatButtons;
    return TTabStyle::Tabs;
}

int32_t ThemedTabCaptionIndent(const TThemedTabLook& look, bool selected, TTabStyle style)
{
    const int32_t textX = (selected ? look.SelectedText : look.Text).x();
    // Without pictures the caption starts 10 px plus the text offset from the tab's left edge.
    if (!look.Pictures)
        return 10 + textX;
    const int32_t width = (ThemeValues().*look.Pictures).Width();
    const int32_t pictureRight = pictureShift(style, selected).x() + (selected ? look.SelectedPicture : look.Picture).x() + width;
    // For example, with pictures 16 wide, a selected Tabs-style tab, a picture x of 0 and a text x
    // of 4: 16 + 2 + 4 = 22 against 10 + 0 + 16 + 2 = 28, so the caption starts 28 px in.
    return std::max(width + 2 + textX, pictureRight + 2);
}

void DrawThemedTab(QPainter& painter, const QFont& font, const TThemedTabLook& look, const TThemedTab& tab)
{
    const TThemeValues& theme = ThemeValues();
    const QFont tabFont = ThemedTabCaptionFont(font, tab.CaptionScale);
    const QPoint text = tab.Selected ? look.SelectedText : look.Text;
    const QPoint picture = tab.Selected ? look.SelectedPicture : look.Picture;
    // SelectedBack is a member pointer into the theme values, so the colour is read from the theme
    // as it is at this paint.
    const TColor back = tab.Selected ? theme.*look.SelectedBack : theme.ColorTabNotSelectedBack;
    const TColor ink = tab.Selected ? theme.ColorTabSelectedFont : theme.ColorTabNotSelectedFont;
    const QFontMetrics metrics(tabFont);
    const QRect& r = tab.Rect;

    painter.save();
    painter.fillRect(r, ToQColor(back));
    // The caption is clipped to the tab; the picture is not.
    painter.save();
    // The inner save scopes the clip to the caption, and the restore below lifts it before the
    // picture is drawn.
    painter.setClipRect(r, Qt::IntersectClip);
    painter.setFont(tabFont);
    painter.setPen(ToQColor(ink));
    const int32_t x = r.left() + ThemedTabCaptionIndent(look, tab.Selected, tab.Style);
    // The caption is centred vertically, raised by one pixel and moved by the text offset: a tab
    // 24 high with a font 16 high gives top + 3 + offset; drawText then takes the baseline, hence
    // the added ascent.
    const int32_t y = r.top() + (r.height() - metrics.height()) / 2 - 1 + text.y();
    painter.drawText(QPoint(x, y + metrics.ascent()), tab.Caption);
    painter.restore();
    if (look.Pictures) {
        const QPoint shift = pictureShift(tab.Style, tab.Selected);
        const TThemeImageList& list = theme.*look.Pictures;
        // The picture is centred on the height of the main tabs' list, whichever list the look
        // names, so pictures from different lists line up.
        const QPoint at(r.left() + shift.x() + picture.x(),
                        r.top() + shift.y() + (r.height() - pictureRowHeight()) / 2 + picture.y());
        // A picture the theme did not bring is not drawn.
        list.Draw(painter, QRect(at, QSize(list.Width(), list.Height())), tab.ImageIndex);
    }
    painter.restore();
}
