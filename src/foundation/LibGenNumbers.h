#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Numbers typed by the user or found in texts, read the same way in every
// locale, and interpolation in the small tables of the scan settings.

// The text as a number, with "," read as "." whatever the user's locale.
// A text that is not a number raises ExceptionEx.
float StrToFloatDot(const QString& text);
// As StrToFloatDot, but `fallback` for a text that is not a number.
float StrToFloatDefDot(const QString& text, float fallback);

struct TFloatPair {
    float x;
    float y;
};

struct TIntPair {
    int32_t x;
    int32_t y;
};

// Piecewise-linear y of x in a table of pairs in increasing x (at least one
// pair): the first pair's y below it, the last pair's y beyond it.
float InterpolateFloatTable(float x, std::span<const TFloatPair> table);
double InterpolateIntTable(float x, std::span<const TIntPair> table);

// y0 up to x0, y1 from x1, the straight line between them in between.
double InterpolateLinear(float x, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
