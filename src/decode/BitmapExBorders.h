#pragma once

#include "decode/BitmapEx.h"

// Measurements on decoded frames: uniform lines and regions, the picture
// inside uniform borders (the black bars of letter- or pillar-boxed video),
// and the band of grey levels that holds most of the picture. They sample
// rather than visit every pixel, and read through the bitmap's cache, which
// must be current.

// True when at most `tolerance` percent of the samples (columns left,
// left + stepX, ... <= right, rows top, top + stepY, ... <= bottom) lie
// outside low..high: their grey level with `grey`, else each of red, green
// and blue. 24- or 32-bit bitmaps; steps below 1 count as 1; the region is
// clipped to the picture, and an empty one is never uniform.
bool IsUniformRegion(const TBitmapEx& bitmap, int left, int top, int right, int bottom, int low, int high,
                     int tolerance, int stepX, int stepY, bool grey);

// The content rectangle of a 24- or 32-bit, or of an 8-bit bitmap.
TRectEx DetectContentRectColour(const TBitmapEx& bitmap, int low, int high, int tolerance, bool grey, int step,
                                int minPercent);
TRectEx DetectContentRectGrey(const TBitmapEx& bitmap, int low, int high, int tolerance, int step, int minPercent);

struct TGreyBand {
    int32_t Start = 0;
    int32_t End = 0;

    bool operator==(const TGreyBand&) const = default;
};

// The band of bandWidth + 1 grey levels holding the most of about `samples`
// pixels on a square grid over the region (left -1: the centre half of the
// picture), the lowest such band on ties, and its share in percent through
// `percent`. A band width outside 0..254 or an empty region gives
// (-1, -1); a share of nothing sampled is 0.
TGreyBand GetDominantGreyBand(const TBitmapEx& bitmap, int bandWidth, int samples, int left, int top, int right,
                              int bottom, float* percent);
