#pragma once

#include <cstdint>

// Colours as the themes store them, and their hue, saturation and lightness,
// to derive lighter, darker or contrasting shades.

// Red in bits 0-7, green in 8-15, blue in 16-23; the top byte marks system
// colours, whose three low bytes are read as red, green and blue here.
using TColor = int32_t;

class THslColor {
public:
    THslColor() = default;
    explicit THslColor(TColor color) { SetColor(color); }

    // Keeps the colour as it is given and computes its hue, saturation and
    // lightness.
    void SetColor(TColor color);
    // Keeps the three values as given (each meant to lie in 0..1) and
    // computes the colour; the top byte of the colour is 0.
    void SetHsl(float hue, float saturation, float lightness);
    // Adds each amount to its value, keeps each in 0..1 (no wrap-around of
    // the hue), then SetHsl.
    void AdjustHsl(float lightnessAmount, float saturationAmount, float hueAmount);
    // Takes the hue, saturation and lightness of `color` except those whose
    // keep flag is set, then SetHsl.
    void SetColorKeeping(TColor color, bool keepLightness, bool keepSaturation, bool keepHue);

    float Hue = 0;        // a fraction of the colour circle: 0 red, 1/3 green, 2/3 blue
    float Saturation = 0; // 0..1
    float Lightness = 0;  // 0..1
    TColor Color = 0;
};

// The colour with each amount added to its value, each kept in 0..1.
TColor AdjustColorHsl(TColor color, float lightnessAmount, float saturationAmount, float hueAmount);
// The same, but a value of 0.5 or less has its amount subtracted, so that
// light colours get lighter and dark ones darker.
TColor ContrastColorHsl(TColor color, float lightnessAmount, float saturationAmount, float hueAmount);
