/*
 * Paints one menu item in the theme's menu colours and font. ThemedMenuColours picks the back,
 * frame and text colours from the selected and enabled states, and DrawThemedMenuItem draws in
 * layers: the framed background, the optional left gutter with its dividing line, then either the
 * separator line or the caption, and last a picture or a check mark over the gutter. All drawing
 * sits between one save and restore, so the caller's pen, brush, font and render hints come back
 * unchanged.
 */
#include "ui/look/ThemedMenus.h"

#include "foundation/LibclassColors.h"
#include "ui/look/ThemesApply.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The gutter covers the columns left to left + 23; its one-pixel dividing line is drawn at left +
// 24.
constexpr int32_t kGutterRight = 24;
constexpr TColor kSeparatorColour = 0xD7D7D7;
constexpr int32_t kPictureSize = 16;

void fill(QPainter& painter, const QRect& rect, TColor colour)
{
    painter.fillRect(rect, ToQColor(colour));
}

// The caption as the menu shows it: "&" marks the mnemonic, "&&" is an "&".
QString shownCaption(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    // A lone "&" is dropped and the character after it kept: "a&b" gives "ab", "a&&b" gives "a&b",
    // and a trailing "&" vanishes.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        shown += caption[i];
    }
    return shown;
}

} // namespace

TThemedMenuColours ThemedMenuColours(const TThemeValues& theme, bool selected, bool enabled)
{
    // An item that is not selected has its frame in the back colour, so no frame shows.
    if (!selected)
        return {theme.MenuColorBack, theme.MenuColorBack, enabled ? theme.MenuFont.Colour : theme.MenuColorDisabledFont};
    if (enabled)
        return {theme.MenuColorSelectedBack, AdjustColorHsl(theme.MenuColorSelectedBack, -0.3f, 0.2f, 0),
                theme.MenuColorSelectedFont};
    // Selected but disabled: both the back and the frame are derived through AdjustColorHsl, and
    // the text takes the disabled colour.
    return {AdjustColorHsl(ContrastColorHsl(theme.MenuColorBack, -0.1f, 0, 0), 0, -0.6f, 0),
            AdjustColorHsl(theme.MenuColorSelectedBack, 0, -0.7f, 0), theme.MenuColorDisabledFont};
}

void DrawThemedMenuItem(QPainter& painter, const QFont& font, const TThemedMenuItem& item, const QRect& rect)
{
    const TThemeValues& theme = ThemeValues();
    const TThemedMenuColours colours = ThemedMenuColours(theme, item.Selected, item.Enabled);
    const int32_t left = rect.left();
    const int32_t top = rect.top();

    painter.save();
    painter.setPen(QPen(ToQColor(colours.Frame), 1));
    painter.setBrush(ToQColor(colours.Back));
    // A one-pixel pen outlines a QRect one pixel beyond its right and bottom edges, so the
    // rectangle is shrunk to keep the frame inside `rect`.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    if (theme.MenuLeftBorder) {
        QRect gutter(QPoint(left, top), QPoint(left + kGutterRight - 1, rect.bottom()));
        // On a selected item the gutter starts one pixel in from the left, top and bottom, leaving
        // the frame visible around it.
        if (item.Selected)
            gutter.adjust(1, 1, 0, -1);
        const TColor gutterColour = AdjustColorHsl(colours.Back, -0.05f, 0, 0);
        fill(painter, gutter, gutterColour);
        THslColor line(AdjustColorHsl(gutterColour, -0.1f, 0, 0));
        if (item.Selected)
            line.SetColorKeeping(colours.Back, true, false, false);
        fill(painter, QRect(left + kGutterRight, gutter.top(), 1, gutter.height()), line.Color);
    }

    if (item.Separator) {
        // The separator is a one-pixel line at top + 2, running from the caption's indent to three
        // pixels short of the right edge.
        fill(painter, QRect(QPoint(left + kThemedMenuTextIndent, top + 2), QPoint(rect.right() - 3, top + 2)),
             kSeparatorColour);
    } else {
        QFont menuFont = font;
        ThemeFont(menuFont, theme.MenuFont, tfAll, 1.0f);
        // The size as the theme writes it: a sign is not applied here.
        if (!theme.MenuFont.Name.isEmpty())
            menuFont.setFamilies({theme.MenuFont.Name});
        if (theme.MenuFont.Size > 0)
            menuFont.setPointSize(theme.MenuFont.Size);
        painter.setFont(menuFont);
        const QFontMetrics metrics(menuFont);
        const QString caption = shownCaption(item.Caption);
        // The cell is as wide as the shown caption and as high as the font; drawText below takes a
        // baseline point, hence the added ascent.
        const QRect cell(left + kThemedMenuTextIndent, top + 2, metrics.horizontalAdvance(caption), metrics.height());
        fill(painter, cell, colours.Back);
        painter.setPen(ToQColor(colours.Text));
        painter.drawText(cell.topLeft() + QPoint(0, metrics.ascent()), caption);
    }

    // A picture takes the place of the check mark: a checked item that has a picture shows no
    // mark.
    if (!item.Picture.isNull()) {
        item.Picture.paint(&painter, QRect(left + 3, top + 3, kPictureSize, kPictureSize), Qt::AlignLeft | Qt::AlignTop,
                           QIcon::Normal);
    } else if (item.Checked) {
        // The mark takes the colour the caption is written in; a separator
        // writes none and keeps the menu font's.
        const QColor mark = ToQColor(item.Separator ? theme.MenuFont.Colour : colours.Text);
        // The mark is a 5 by 5 square at (9, 8) from the item's corner, inside the gutter.
        const QRect square(left + 9, top + 8, 5, 5);
        if (item.Radio) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(mark);
            painter.setBrush(mark);
            // The ellipse is shrunk by one pixel for the same pen overhang as the frame, so it
            // stays within the 5 by 5 square.
            painter.drawEllipse(square.adjusted(0, 0, -1, -1));
        } else {
            painter.fillRect(square, mark);
        }
    }
    painter.restore();
}
