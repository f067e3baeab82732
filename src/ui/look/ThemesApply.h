#pragma once

#include "ui/look/ThemesParsers.h"

#include <QColor>

class QFont;
class QWidget;

// The colour of a TColor (0x00BBGGRR) and back.
QColor ToQColor(TColor colour);
TColor FromQColor(const QColor& colour);

// Puts the parts of a font spec on a widget's font (and, for the colour
// part, on its text colour), scaled to the screen as ThemeFontState says.
void ThemeFont(QWidget* widget, const TThemeFont& spec, int32_t parts, float scale);
// The same on a bare font (a painter's); the colour part is left out.
void ThemeFont(QFont& font, const TThemeFont& spec, int32_t parts, float scale);

// The control takes the box's place and size scaled to the screen, and its
// colour as background.
void SetThemedBounds(QWidget* control, const TThemeBox& box);
