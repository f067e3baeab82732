/*
 * Turns bitmaps by quarter and half turns and crops them, for 8-, 24- and 32-bit pixels. Each turn
 * passes a lambda that maps a target pixel to its source pixel. turn sizes the target and gives it
 * the source's formats, and copyPixels then copies one pixel for each target position through the
 * bottom-up rows. The source's ScanBase, MaxX, MaxY and RowStride are read directly, so its cache
 * must be current, and the target must be a different bitmap.
 */
#include "decode/BitmapEx.h"

#include <cstring>

namespace {

int turnableBytes(TPixelFormat format)
{
    switch (format) {
    case pf8bit:
        return 1;
    case pf24bit:
        return 3;
    case pf32bit:
        return 4;
    default:
        return 0;
    }
}

// Every target pixel (x, y) from the source pixel that `from` names.
template <int Bytes, typename From>
void copyPixels(TBitmapEx& target, const TBitmapEx& source, From from)
{
    for (int y = 0; y <= target.MaxY; ++y) {
        uint8_t* out = target.ScanBase + size_t(target.MaxY - y) * size_t(target.RowStride);
        for (int x = 0; x <= target.MaxX; ++x, out += Bytes) {
            int sx, sy;
            from(x, y, sx, sy);
            // Row sy sits MaxY - sy rows above ScanBase, so both bitmaps are indexed top-down by
            // row.
            const uint8_t* in = source.ScanBase + size_t(source.MaxY - sy) * size_t(source.RowStride) + size_t(sx) * Bytes;
            std::memcpy(out, in, Bytes);
        }
    }
}

template <typename From>
void turn(TBitmapEx& target, const TBitmapEx& source, bool quarter, From from)
{
    if (&target == &source)
        return;
    const int bytes = turnableBytes(source.PixelFormat());
    if (bytes == 0) {
        // An unsupported source leaves the target's pixels untouched and only sets its bytes per
        // pixel to 0.
        target.BytesPerPixel = 0;
        return;
    }
    target.BytesPerPixel = bytes;
    target.SetSize(0, 0); // nothing to convert
    target.SetPixelFormat(source.PixelFormat());
    target.SetAlphaFormat(source.AlphaFormat());
    // A quarter turn swaps width and height.
    if (quarter)
        target.SetSize(source.CacheHeight, source.CacheWidth);
    else
        target.SetSize(source.CacheWidth, source.CacheHeight);
    target.SetPalette(source.Palette());
    target.UpdateCache();
    // A zero-sized source gives an empty target and nothing to copy.
    if (target.Empty())
        return;
    switch (bytes) {
    case 1:
        copyPixels<1>(target, source, from);
        break;
    case 3:
        copyPixels<3>(target, source, from);
        break;
    default:
        copyPixels<4>(target, source, from);
        break;
    }
}

} // namespace

void TBitmapEx::RotateRight(const TBitmapEx& source)
{
    const int maxY = source.MaxY;
    // Target (x, y) takes source (y, maxY - x): for a 2 x 3 source, target (0, 0) is source (0,
    // 2), its bottom-left pixel, so the picture turns clockwise.
    turn(*this, source, true, [maxY](int x, int y, int& sx, int& sy) {
        sx = y;
        sy = maxY - x;
    });
}

void TBitmapEx::RotateLeft(const TBitmapEx& source)
{
    const int maxX = source.MaxX;
    // Target (0, 0) takes source (maxX, 0), its top-right pixel, so the picture turns
    // anticlockwise.
    turn(*this, source, true, [maxX](int x, int y, int& sx, int& sy) {
        sx = maxX - y;
        sy = x;
    });
}

void TBitmapEx::Rotate180(const TBitmapEx& source)
{
    const int maxX = source.MaxX;
    const int maxY = source.MaxY;
    turn(*this, source, false, [maxX, maxY](int x, int y, int& sx, int& sy) {
        sx = maxX - x;
        sy = maxY - y;
    });
}

void TBitmapEx::Rotate(const TBitmapEx& source, int angle)
{
    // Any other angle, 0 included, leaves this bitmap unchanged rather than copying the source.
    switch (angle) {
    case 90:
    case -270:
        RotateRight(source);
        break;
    case 180:
    case -180:
        Rotate180(source);
        break;
    case 270:
    case -90:
        RotateLeft(source);
        break;
    default:
        break;
    }
}

void TBitmapEx::CropFrom(const TBitmapEx& source, int left, int top, int right, int bottom)
{
    // An inverted rectangle would size the bitmap negatively: it is ignored
    // like one reaching outside the source.
    if (top < 0 || left < 0 || right >= source.CacheWidth || bottom >= source.CacheHeight || left > right ||
        top > bottom || &source == this)
        return;
    // Edges are inclusive: (10, 20, 109, 69) crops to 100 x 50. pfDevice and other unsupported
    // formats are refused, and the bitmap is left as it was.
    const int bytes = turnableBytes(source.PixelFormat());
    if (bytes == 0)
        return;
    SetSize(0, 0); // nothing to convert
    SetPixelFormat(source.PixelFormat());
    SetAlphaFormat(source.AlphaFormat());
    SetSize(right - left + 1, bottom - top + 1);
    SetPalette(source.Palette());
    UpdateCache();
    const size_t rowBytes = size_t(CacheWidth) * size_t(bytes);
    for (int i = 0; i < CacheHeight; ++i) {
        // Source row top + i becomes target row i, read from left * bytes into the row.
        const uint8_t* in = source.ScanBase + size_t(source.MaxY - (top + i)) * size_t(source.RowStride) +
                            size_t(left) * size_t(bytes);
        std::memcpy(ScanBase + size_t(MaxY - i) * size_t(RowStride), in, rowBytes);
    }
}
