/*
 * Scales bitmaps and premultiplies alpha. StretchFrom does a nearest-pixel resize between 8-, 24-
 * and 32-bit formats into the target's existing size, choosing one stretchRows instance per input
 * and output pixel width. ResampleAlphaFrom does a bilinear resize of 32-bit bitmaps, weighting
 * colours by alpha. ResizeFrom gives the target the source's formats and refreshes both caches,
 * which ResampleAlphaFrom reads directly. It then picks one of the two by the source's format.
 */
#include "decode/BitmapEx.h"

#include <algorithm>
#include <vector>

namespace {

// Bytes of a pixel as stored, for the formats the scaler reads and writes;
// 0 for the others.
int scalerBytes(TPixelFormat format)
{
    // pfDevice counts as four bytes and is read and written like pf32bit.
    switch (format) {
    case pf8bit:
        return 1;
    case pf24bit:
        return 3;
    case pf32bit:
    case pfDevice:
        return 4;
    default:
        return 0;
    }
}

template <int In, int Out>
void stretchRows(TBitmapEx& target, const TBitmapEx& source, const std::vector<int>& columns)
{
    const std::vector<uint32_t>& palette = source.Palette();
    const int width = target.Width();
    const int height = target.Height();
    const int sourceHeight = source.Height();
    for (int y = 0; y < height; ++y) {
        // Each target pixel takes the source pixel under its centre.
        const int sy = int((int64_t(2 * y + 1) * sourceHeight) / (int64_t(2) * height));
        const uint8_t* in = source.ScanLine(sy);
        uint8_t* out = target.ScanLine(y);
        for (int x = 0; x < width; ++x, out += Out) {
            const uint8_t* p = in + columns[size_t(x)];
            uint8_t b, g, r, a = 255;
            if constexpr (In == 1) {
                // Palette entries hold blue in the low byte, then green, then red; an index past
                // the palette's end reads as black.
                const uint32_t entry = p[0] < palette.size() ? palette[p[0]] : 0;
                b = uint8_t(entry);
                g = uint8_t(entry >> 8);
                r = uint8_t(entry >> 16);
            } else {
                b = p[0];
                g = p[1];
                r = p[2];
                if constexpr (In == 4)
                    a = p[3];
            }
            if constexpr (Out == 1) {
                // An 8-bit source keeps its index, so the target must carry the same palette;
                // otherwise the grey level is the truncated mean of blue, green and red.
                out[0] = In == 1 ? p[0] : uint8_t((b + g + r) / 3);
            } else {
                out[0] = b;
                out[1] = g;
                out[2] = r;
                if constexpr (Out == 4)
                    out[3] = a;
            }
        }
    }
}

template <int In>
void stretchTo(int out, TBitmapEx& target, const TBitmapEx& source, const std::vector<int>& columns)
{
    switch (out) {
    case 1:
        stretchRows<In, 1>(target, source, columns);
        break;
    case 3:
        stretchRows<In, 3>(target, source, columns);
        break;
    default:
        stretchRows<In, 4>(target, source, columns);
        break;
    }
}

} // namespace

void TBitmapEx::StretchFrom(const TBitmapEx& source, bool lock)
{
    // The locks are deferred so that they are taken only when asked for, and only for two distinct
    // bitmaps, because a std::mutex may not be locked twice by one thread.
    std::unique_lock<std::mutex> sourceLock(source.CanvasLock(), std::defer_lock);
    std::unique_lock<std::mutex> targetLock(CanvasLock(), std::defer_lock);
    if (lock && &source != this) {
        sourceLock.lock();
        targetLock.lock();
    }
    const int in = scalerBytes(source.PixelFormat());
    const int out = scalerBytes(PixelFormat());
    // The target's size is never changed, so an empty target does nothing, as does an unsupported
    // format.
    if (in == 0 || out == 0 || source.Empty() || Empty() || &source == this)
        return;
    std::vector<int> columns(static_cast<size_t>(Width()));
    for (int x = 0; x < Width(); ++x)
        columns[size_t(x)] = int((int64_t(2 * x + 1) * source.Width()) / (int64_t(2) * Width())) * in;
    // An 8-bit target takes the source's palette, or grey levels.
    if (out == 1 && in == 1)
        SetPalette(source.Palette());
    else if (out == 1) {
        // The grey palette maps index i to an opaque colour with i in red, green and blue, which
        // matches the averaged levels stretchRows writes.
        std::vector<uint32_t> grey(256);
        for (uint32_t i = 0; i < 256; ++i)
            grey[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
        SetPalette(std::move(grey));
    }
    switch (in) {
    case 1:
        stretchTo<1>(out, *this, source, columns);
        break;
    case 3:
        stretchTo<3>(out, *this, source, columns);
        break;
    default:
        stretchTo<4>(out, *this, source, columns);
        break;
    }
}

void TBitmapEx::ResampleAlphaFrom(const TBitmapEx& source)
{
    // Each side needs at least two pixels, because the scale divides by width - 1 and height - 1.
    if (CacheWidth < 2 || CacheHeight < 2 || source.CacheWidth < 2 || source.CacheHeight < 2)
        return;
    if (BytesPerPixel != 4 || source.BytesPerPixel != 4 || &source == this)
        return;
    // Corners map to corners: scaling a width of 5 to 3 gives sx = 2, so target columns 0, 1 and 2
    // read source columns 0, 2 and 4.
    const float sx = float(source.CacheWidth - 1) / float(CacheWidth - 1);
    const float sy = float(source.CacheHeight - 1) / float(CacheHeight - 1);
    struct Column {
        int x0, x1;
        float w0, w1;
    };
    std::vector<Column> columns(static_cast<size_t>(CacheWidth));
    for (int x = 0; x < CacheWidth; ++x) {
        const float fx = sx * float(x);
        const int x0 = std::min(int(fx), source.MaxX);
        // At the last column x1 stays on x0, so no pixel past the row's end is read.
        const int x1 = x0 >= source.MaxX ? x0 : x0 + 1;
        const float frac = fx - float(x0);
        columns[size_t(x)] = {x0 * 4, x1 * 4, 1.0f - frac, frac};
    }
    constexpr float kInverse255 = 0.003921569f;
    for (int y = 0; y < CacheHeight; ++y) {
        const float fy = sy * float(y);
        const int y0 = std::min(int(fy), source.MaxY);
        const int y1 = y0 >= source.CacheHeight - 1 ? y0 : y0 + 1;
        const float wy1 = fy - float(y0);
        const float wy0 = 1.0f - wy1;
        const uint8_t* row0 = source.ScanBase + size_t(source.MaxY - y0) * size_t(source.RowStride);
        const uint8_t* row1 = source.ScanBase + size_t(source.MaxY - y1) * size_t(source.RowStride);
        uint8_t* out = ScanBase + size_t(MaxY - y) * size_t(RowStride);
        for (int x = 0; x < CacheWidth; ++x, out += 4) {
            const Column& c = columns[size_t(x)];
            const uint8_t* p00 = row0 + c.x0;
            const uint8_t* p01 = row0 + c.x1;
            const uint8_t* p10 = row1 + c.x0;
            const uint8_t* p11 = row1 + c.x1;
            const float a00 = p00[3], a01 = p01[3], a10 = p10[3], a11 = p11[3];
            const float alpha = wy0 * (c.w0 * a00 + c.w1 * a01) + wy1 * (c.w0 * a10 + c.w1 * a11);
            // Colours are weighted by alpha / 255 and then divided by the blended alpha, so
            // transparent pixels add no colour. Halfway between opaque red 255 and fully
            // transparent black, alpha is 127.5, the red sum is 127.5 and k is 2, giving red 255
            // rather than 127.
            const float k = alpha > 0.0f ? 255.0f / alpha : 0.0f;
            for (int i = 0; i < 3; ++i) {
                const float colour =
                    wy0 * (c.w0 * a00 * float(p00[i]) * kInverse255 + c.w1 * a01 * float(p01[i]) * kInverse255) +
                    wy1 * (c.w0 * a10 * float(p10[i]) * kInverse255 + c.w1 * a11 * float(p11[i]) * kInverse255);
                // Rounding can carry k * C just past 255, which would wrap to 0.
                out[i] = uint8_t(std::min(int(k * colour), 255));
            }
            // The alpha is truncated; a blended alpha of 0 gives k = 0 and so colour 0.
            out[3] = uint8_t(int(alpha));
        }
    }
}

void TBitmapEx::ResizeFrom(TBitmapEx& source)
{
    // After this the target has the source's pixel layout; both caches are then refreshed because
    // ResampleAlphaFrom reads ScanBase, RowStride and the sizes directly.
    SetAlphaFormat(source.AlphaFormat());
    SetPixelFormat(source.PixelFormat());
    UpdateCache();
    source.UpdateCache();
    // Only 32- and 24-bit sources are resized; with any other format the target's pixels stay as
    // they were.
    if (source.PixelFormat() == pf32bit)
        ResampleAlphaFrom(source);
    else if (source.PixelFormat() == pf24bit)
        StretchFrom(source, true);
}

void TBitmapEx::PremultiplyAlpha()
{
    // A bitmap that is not 32-bit is left alone, and its alpha format is not changed.
    if (PixelFormat() != pf32bit)
        return;
    UpdateCache();
    for (int y = 0; y < CacheHeight; ++y) {
        uint8_t* p = ScanBase + size_t(y) * size_t(RowStride);
        for (int x = 0; x < CacheWidth; ++x, p += 4) {
            // Each colour c becomes c * a / 255, rounded: c = 200 at a = 128 gives (25600 + 127) /
            // 255 = 100. The current alpha format is not checked, so each call scales the colours
            // again.
            const unsigned a = p[3];
            if (a == 255)
                continue;
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            p[0] = uint8_t((p[0] * a + 127) / 255);
            p[1] = uint8_t((p[1] * a + 127) / 255);
            p[2] = uint8_t((p[2] * a + 127) / 255);
        }
    }
    SetAlphaFormat(afPremultiplied);
}
