#pragma once

#include "decode/BitmapEx.h"

#include <QString>

namespace platform {
class PngImage;
}

// Writing bitmaps as picture files, and the PNG alpha helpers. A save goes
// to a temporary file renamed over the target once complete, so a failure
// leaves no partial file: the answer says whether the file was written.

// A baseline JPEG of the bitmap's colours; `quality` 1 to 100.
bool SaveToJpegFile(const TBitmapEx& bitmap, const QString& fileName, int quality);
// A PNG with the bitmap's colours and, for a 32-bit bitmap, its alpha
// bytes as alpha channel (rows upside down with `alphaMode` 1).
bool SaveToPngFile(const TBitmapEx& bitmap, const QString& fileName, uint8_t alphaMode);

// The bitmap's alpha bytes as the PNG's alpha channel, read upside down
// with `flipped`: 0, or 1 when the bitmap is not 32-bit or the sizes differ.
int CopyAlphaToPng(platform::PngImage& png, TBitmapEx& bitmap, bool flipped);
// The target becomes the source as an 8-bit true-colour PNG, with alpha
// when the source is transparent.
void NormalizePng(const platform::PngImage& source, platform::PngImage& target);
