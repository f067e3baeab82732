#pragma once

#include <QString>

#include <cstdint>

// Theme values as Theme.ini writes them, and the arithmetic that puts them on
// fonts and controls. QtCore only: the widget side lives in ThemesApply.h.

// A colour as the program stores it: 0x00BBGGRR, red in the lowest byte.
using TColor = int32_t;
// Inside a font spec: keep the font's current colour.
constexpr TColor kKeepFontColour = -1;
// What a missing or unreadable colour becomes: pure red.
constexpr TColor kThemeFallbackColour = 0x0000FF;

// Font sizes and box numbers from a theme are kept within these.
constexpr int32_t kMinThemeFontSize = 1;
constexpr int32_t kMaxThemeFontSize = 200;
constexpr int32_t kMaxThemeBoxNumber = 10000;
// Blanks a theme adds around a caption (the Tab...Trims pairs), each side.
constexpr int32_t kMaxThemeTrim = 64;

enum TThemeFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Which parts of a font spec ThemeFont applies.
enum TThemeFontPart : int32_t { tfName = 1, tfSize = 2, tfColour = 4, tfStyle = 8, tfAll = 15 };

struct TThemeFont {
    QString Name;      // empty keeps the font's name
    char Sign = 0;     // '+' or '-' makes Size relative
    int32_t Size = 0;  // points, or the amount added or taken
    uint8_t Style = 0; // TThemeFontStyle bits
    TColor Colour = 0; // kKeepFontColour keeps the font's colour
    bool operator==(const TThemeFont&) const = default;
};

struct TThemeBox {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    TColor Colour = 0;
    bool operator==(const TThemeBox&) const = default;
};

struct TThemePair {
    int32_t First = 0;
    int32_t Second = 0;
    bool operator==(const TThemePair&) const = default;
};

// A whole number written in decimal or in hexadecimal after "0x" or "$",
// within 64 bits; none for anything else.
bool ParseThemeNumber(const QString& text, int64_t& value);

// A colour written 0xRRGGBB (decimal, "0x" or "$"): bits above 23 are
// dropped; an empty or unreadable text gives pure red.
TColor ThemeColourFromText(const QString& text);
// The 0xRRGGBB number of a colour, as a theme writes it.
uint32_t ThemeColourToWeb(TColor colour);

// The parsers look for the first "(...)" of their form anywhere in the text.
// A text without one gives the fallback (Arial 10 pure red; zero box; zero
// pair). A text of the form whose number cannot be read (an empty size, a
// style "0xZZ", a number beyond 32 bits) gives the fallback too and sets
// `malformed`, so that the caller can tell the user's file is damaged.
TThemeFont ParseFontSpec(const QString& text, bool* malformed = nullptr);
TThemeBox ParseThemeBox(const QString& text, bool* malformed = nullptr);
TThemePair ParseThemePair(const QString& text, bool* malformed = nullptr);
// The fallback of a font spec that does not match its form.
TThemeFont FallbackThemeFont();

// The size correction that a scaled font gets on a screen of `screenScale`.
float ThemeFontScaleFactor(float screenScale);

// A font as ThemeFont sees it, free of any window system.
struct TThemeFontState {
    QString Name;
    int32_t Size = 0; // points
    TColor Colour = 0;
    uint8_t Style = 0;
    bool operator==(const TThemeFontState&) const = default;
};

// Puts the parts of `spec` on `font`. A relative size adds to the current
// one; then, when `scale` and `screenScale` are both other than 1, the size
// becomes round(scale x size x factor) (halves away from zero, single
// precision). The result always lies within 1..200 points.
void ThemeFontState(TThemeFontState& font, const TThemeFont& spec, int32_t parts, float scale, float screenScale);

// One box number on a screen of `screenScale`: round(scale x n), halves away
// from zero, single precision.
int32_t ScaleThemeNumber(int32_t number, float screenScale);

// The tab height a theme's integer gives: its low byte, so 0..255.
int32_t ThemeTabHeight(int32_t value);

// The screen's logical dots per inch divided by 96: 1.0 until the start-up
// sets it, once, before any window exists. Main thread.
float ScreenScale();
void SetScreenScale(float scale);
