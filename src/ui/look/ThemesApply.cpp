#include "ui/look/ThemesApply.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace {

TThemeFontState stateOf(const QFont& font, TColor colour)
{
    TThemeFontState state;
    state.Name = font.family();
    state.Size = font.pointSize() > 0 ? font.pointSize() : int32_t(std::lround(font.pixelSize() * 72.0 / 96.0));
    state.Colour = colour;
    state.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                  (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
    return state;
}

void putOn(QFont& font, const TThemeFontState& state)
{
    font.setFamilies({state.Name});
    font.setPointSize(state.Size);
    font.setBold(state.Style & fsBold);
    font.setItalic(state.Style & fsItalic);
    font.setUnderline(state.Style & fsUnderline);
    font.setStrikeOut(state.Style & fsStrikeOut);
}

} // namespace

QColor ToQColor(TColor colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

TColor FromQColor(const QColor& colour)
{
    return TColor(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

void ThemeFont(QFont& font, const TThemeFont& spec, int32_t parts, float scale)
{
    TThemeFontState state = stateOf(font, 0);
    ThemeFontState(state, spec, parts & ~tfColour, scale, ScreenScale());
    putOn(font, state);
}

void ThemeFont(QWidget* widget, const TThemeFont& spec, int32_t parts, float scale)
{
    if (!widget)
        return;
    QFont font = widget->font();
    TThemeFontState state = stateOf(font, FromQColor(widget->palette().color(QPalette::WindowText)));
    ThemeFontState(state, spec, parts, scale, ScreenScale());
    putOn(font, state);
    widget->setFont(font);
    if ((parts & tfColour) && spec.Colour != kKeepFontColour) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, ToQColor(state.Colour));
        palette.setColor(QPalette::Text, ToQColor(state.Colour));
        palette.setColor(QPalette::ButtonText, ToQColor(state.Colour));
        widget->setPalette(palette);
    }
}

void SetThemedBounds(QWidget* control, const TThemeBox& box)
{
    if (!control)
        return;
    const float scale = ScreenScale();
    control->setGeometry(ScaleThemeNumber(box.Left, scale), ScaleThemeNumber(box.Top, scale),
                         ScaleThemeNumber(box.Width, scale), ScaleThemeNumber(box.Height, scale));
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, ToQColor(box.Colour));
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}
