#pragma once

#include <QString>

#include <cstdint>

class TfMain;

// How many pixels the three filter labels rise under a script default font,
// whose tall letters would otherwise touch the switches below. Exact case.
int32_t ScriptFontLift(const QString& defaultFontName);

// The theme's looks on the main window: the filter labels' places, the tab
// strips' heights, drawing and fonts, and the mode page's rollover labels.
// Sizes and places start from the design values kept at the first call, so
// a second call with the same theme changes nothing.
void ApplyMainLooks(TfMain& form);
