/*
 * Converts between the packed red-green-blue TColor and hue, saturation and lightness, each in
 * 0..1. THslColor keeps both forms: each setter recomputes the other form from the one it
 * receives, and the adjusting methods go through SetHsl. The free functions convert, shift the
 * values and convert back, keeping no state.
 */
#include "foundation/LibclassColors.h"

#include <algorithm>

namespace {

struct Hsl {
    double hue = 0;
    double saturation = 0;
    double lightness = 0;
};

Hsl hslOf(TColor color)
{
    // The top byte is ignored; each of the three low bytes is scaled to 0..1.
    const uint32_t bits = uint32_t(color);
    const double r = double(bits & 0xFF) / 255.0;
    const double g = double((bits >> 8) & 0xFF) / 255.0;
    const double b = double((bits >> 16) & 0xFF) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    Hsl hsl;
    hsl.lightness = (max + min) * 0.5;
    if (max == min)
        return hsl;
    // Pure red 0x0000FF: max 1, min 0, lightness 0.5, saturation 1 / 1 = 1, hue 0.
    const double d = max - min;
    hsl.saturation = hsl.lightness > 0.5 ? d / (2.0 - max - min) : d / (max + min);
    double h = 0;
    // The sector offset places h in 0..6 before the division by 6; adding 6 when g < b keeps
    // red-led hues from going negative.
    if (max == r)
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (max == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    hsl.hue = h / 6.0;
    return hsl;
}

// t is wrapped into 0..1 once, then follows the rising, flat, falling and low parts of the channel
// curve.
double channelOf(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6;
    return p;
}

// Truncated toward zero, as the colour is formed; kept to one byte.
uint32_t byteOf(double value)
{
    const double scaled = value * 255;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255 ? 255u : uint32_t(scaled);
}

TColor colorOf(double hue, double saturation, double lightness)
{
    if (saturation == 0) {
        const uint32_t grey = byteOf(lightness);
        return TColor(grey + grey * 256 + grey * 65536);
    }
    // q and p are the highest and lowest channel levels; lightness 0.5 with saturation 1 gives q
    // 1, p 0.
    const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    const uint32_t red = byteOf(channelOf(p, q, hue + 1.0 / 3.0));
    const uint32_t green = byteOf(channelOf(p, q, hue));
    const uint32_t blue = byteOf(channelOf(p, q, hue - 1.0 / 3.0));
    return TColor(red + green * 256 + blue * 65536);
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

void THslColor::SetColor(TColor color)
{
    const Hsl hsl = hslOf(color);
    Color = color;
    Hue = float(hsl.hue);
    Saturation = float(hsl.saturation);
    Lightness = float(hsl.lightness);
}

void THslColor::SetHsl(float hue, float saturation, float lightness)
{
    Hue = hue;
    Saturation = saturation;
    Lightness = lightness;
    Color = colorOf(hue, saturation, lightness);
}

void THslColor::AdjustHsl(float lightnessAmount, float saturationAmount, float hueAmount)
{
    // The hue is clamped, not wrapped: 0.9 + 0.2 gives 1, not 0.1.
    SetHsl(float(clamp01(double(Hue) + hueAmount)), float(clamp01(double(Saturation) + saturationAmount)),
           float(clamp01(double(Lightness) + lightnessAmount)));
}

void THslColor::SetColorKeeping(TColor color, bool keepLightness, bool keepSaturation, bool keepHue)
{
    const Hsl hsl = hslOf(color);
    if (!keepLightness)
        Lightness = float(hsl.lightness);
    if (!keepSaturation)
        Saturation = float(hsl.saturation);
    if (!keepHue)
        Hue = float(hsl.hue);
    // The kept values are the object's current ones, so the colour is rebuilt from a mix of old
    // and new values.
    SetHsl(Hue, Saturation, Lightness);
}

TColor AdjustColorHsl(TColor color, float lightnessAmount, float saturationAmount, float hueAmount)
{
    const Hsl hsl = hslOf(color);
    return colorOf(clamp01(hsl.hue + hueAmount), clamp01(hsl.saturation + saturationAmount),
                   clamp01(hsl.lightness + lightnessAmount));
}

TColor ContrastColorHsl(TColor color, float lightnessAmount, float saturationAmount, float hueAmount)
{
    const Hsl hsl = hslOf(color);
    // Each value moves away from 0.5: with amount 0.2, 0.7 becomes 0.9 and 0.3 becomes 0.1, while
    // exactly 0.5 moves down.
    const auto away = [](double value, double amount) { return clamp01(value > 0.5 ? value + amount : value - amount); };
    return colorOf(away(hsl.hue, hueAmount), away(hsl.saturation, saturationAmount),
                   away(hsl.lightness, lightnessAmount));
}
