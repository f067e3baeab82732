#pragma once

#include <QString>

#include <cstdint>

class TfMain;

// How many pixels the three filter labels rise under a script default font,
// whose tall letters would otherwise touch the switches below. Exact case.
int32_t ScriptFontLift(const QString& defaultFontName);

// The theme's looks on the main window: fonts by group of controls, the
// colours of panels and labels, the tab strips' heights and drawing, the
// places of the filter and rollover labels, the window icon and whether the
// form shows hints. Fonts and places start from the design values kept at
// the first call, so a second call with the same theme changes nothing.
void ApplyMainLooks(TfMain& form);

// A tab strip keeps the sizes it measured under a former font until a
// caption changes: every caption of the six page controls is set anew. The
// looks and the texts end with it.
void RemeasureTabs(TfMain& form);
