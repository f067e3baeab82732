#pragma once

#include <memory>

class TMainOwned;
class TfMain;

// The process's theme with its private fonts, owned by the main window and
// current while it lives.
std::unique_ptr<TMainOwned> MakeMainTheme(TfMain& form);
// Fills cbThemes and selects the stored theme (the first one when it is gone).
void ThemesInit(TfMain& form);

// Tab and menu drawing after a theme is loaded. A theme with a visual style
// draws the tabs of the six page controls itself, so their draw handlers go
// and their owner drawing ends; without one the handlers come back and the
// owner drawing is left to the looks. Every popup menu and its items follow
// the theme's MenuOwnerDraw. The drawing reads the "OwnerDraw" and
// "OnDrawTab" properties these set.
void ApplyThemeDrawing(TfMain& form, bool hasVclStyle, bool menuOwnerDraw);

// Loads the theme chosen in cbThemes and applies its drawing; with
// `looksAndTexts` the looks and texts follow. The creation calls it
// without, as it applies both later itself.
void ApplyThemeAndTexts(TfMain& form, bool looksAndTexts);
