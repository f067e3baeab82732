#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {
class JpegImage;
class PngImage;
} // namespace platform

// Pixel formats of a bitmap. A new bitmap has the device format, whose
// pixels no pixel loop reads (its cache has BytesPerPixel 0).
enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// What the fourth byte of a 32-bit pixel means.
enum TAlphaFormat : uint8_t { afIgnored, afDefined, afPremultiplied };

// An inclusive pixel rectangle.
struct TRectEx {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    bool operator==(const TRectEx&) const = default;
};

// The program's bitmap: bottom-up rows of blue, green, red (and alpha)
// bytes, each row padded to a multiple of 4 bytes, 8-bit pixels indexing a
// palette. Beside its pixels it keeps a cache of its geometry through which
// pixel loops address any pixel with one multiplication per row: the pixel
// (x, y), rows counted from the top, starts at
//     ScanBase + (MaxY - y) * RowStride + x * BytesPerPixel.
// SetSize, Assign, LoadFromFile and the operations that size or format a
// bitmap refresh the cache; changing the pixel format does not, and whoever
// does so calls UpdateCache before the next pixel loop.
// A bitmap is used by one thread at a time; the canvas lock serialises the
// conversions and drawings that the operations name.
class TBitmapEx {
public:
    TBitmapEx() = default;
    virtual ~TBitmapEx() = default;
    TBitmapEx(const TBitmapEx&) = delete;
    TBitmapEx& operator=(const TBitmapEx&) = delete;

    // The pixel cache.
    uint8_t* ScanBase = nullptr;
    int32_t BytesPerPixel = 0;
    int32_t CacheWidth = 0;
    int32_t CacheHeight = 0;
    int32_t MaxX = 0;
    int32_t MaxY = 0;
    int32_t HalfWidth = 0;
    int32_t HalfHeight = 0;
    int32_t RowStride = 0;

    void UpdateCache();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels to the new format (colours kept where both formats
    // have them). Does not refresh the cache.
    void SetPixelFormat(TPixelFormat format);
    TAlphaFormat AlphaFormat() const { return alpha_; }
    void SetAlphaFormat(TAlphaFormat alpha) { alpha_ = alpha; }
    // 256 entries 0xAARRGGBB for 8-bit pixels; empty when there is none.
    const std::vector<uint32_t>& Palette() const { return palette_; }
    void SetPalette(std::vector<uint32_t> palette) { palette_ = std::move(palette); }

    // The pixel memory: the bottom row first, Stride() bytes a row.
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    int Stride() const { return stride_; }
    // Row y counted from the top.
    uint8_t* ScanLine(int y) { return bits_.data() + size_t(height_ - 1 - y) * size_t(stride_); }
    const uint8_t* ScanLine(int y) const { return bits_.data() + size_t(height_ - 1 - y) * size_t(stride_); }

    // A new size in the present format, the pixels zero; then UpdateCache.
    // Negative sizes count as 0.
    virtual void SetSize(int width, int height);
    // A copy of the source's pixels, format, alpha format and palette.
    virtual void Assign(const TBitmapEx& source);
    // 24-bit, the JPEG's pixels.
    void Assign(const platform::JpegImage& source);
    // 32-bit with straight alpha when the PNG has an alpha channel, else
    // 24-bit.
    void Assign(const platform::PngImage& source);
    // 32-bit for pictures with alpha, 8-bit with the palette for indexed
    // ones, else 24-bit; rows turned bottom-up.
    void Assign(const QImage& source);
    // Loads a BMP file. Throws platform::PlatformError.
    virtual void LoadFromFile(const QString& fileName);
    // Loads a BMP file image held in memory. Throws platform::PlatformError.
    void LoadFromBmp(const uint8_t* data, size_t length);

    // The pixels as a top-down QImage (a row-flipped copy); a null image for
    // formats other than 8, 24 and 32 bits.
    QImage ToQImage() const;

    // Quarter turns of the source into this bitmap.
    void RotateRight(const TBitmapEx& source);
    void RotateLeft(const TBitmapEx& source);
    void Rotate180(const TBitmapEx& source);
    // 90 or -270 right, 180 or -180 half, 270 or -90 left; else nothing.
    void Rotate(const TBitmapEx& source, int angle);
    // The inclusive rectangle of the source; nothing for a rectangle outside
    // the source or inverted, or a source not of 8, 24 or 32 bits.
    void CropFrom(const TBitmapEx& source, int left, int top, int right, int bottom);
    // The source scaled over the whole of this bitmap by nearest neighbours,
    // in this bitmap's format. With `lock` both canvases are locked, the
    // source's first.
    void StretchFrom(const TBitmapEx& source, bool lock);
    // Bilinear resampling weighted by alpha, both bitmaps 32-bit, into this
    // bitmap at its present size.
    void ResampleAlphaFrom(const TBitmapEx& source);
    // The source's formats, then its pixels scaled to this bitmap's size;
    // refreshes both caches.
    void ResizeFrom(TBitmapEx& source);
    void PremultiplyAlpha();
    // The PNG file as a 32-bit bitmap with straight alpha; fully opaque
    // where the file has no alpha. Throws platform::PlatformError.
    void LoadPngFile(const QString& fileName);
    // `height` rows of `width` pixels of 32, 24 or 8 bits, `length` bytes
    // in all, rows from the top, length / height bytes a row (the excess
    // over a row of this bitmap ignored). With `swap` 32- and 24-bit pixels
    // are red, green, blue (alpha) and are turned to blue first. Any other
    // depth, a size of 0, or data shorter than the pixels leave an empty
    // bitmap; answers whether the pixels were taken.
    bool LoadFromRawPixels(int width, int height, int bitsPerPixel, const uint8_t* data, size_t length, bool swap);
    // Points the cache at the pixels of a BMP file image held in memory, of
    // `length` bytes, without copying: 4099 when the header is accepted and
    // the pixels fit in the memory, else 0 with the cache unchanged (0 too,
    // the cache mapped, when the image size does not fit the rows: equal,
    // or with `exact` at least). The bitmap must hold no pixels of its own,
    // and the memory stays valid while the cache is used.
    int MapBmpMemory(const uint8_t* data, size_t length, bool exact);

    // Border analysis: the inclusive rectangle of the picture inside
    // uniform borders; (-1, ...) nothing found, (-2, ...) too small.
    TRectEx DetectContentRect(int low, int high, int tolerance, bool grey, int step, int minPercent) const;

    std::mutex& CanvasLock() const { return canvas_; }

private:
    void allocate(int width, int height, TPixelFormat format);
    // False, with nothing changed, for any BMP that is not an uncompressed
    // 24-bit one wholly inside the data.
    bool loadUncompressedBmp24(const uint8_t* data, size_t length);
    // The five fields that follow from ScanBase, BytesPerPixel, CacheWidth
    // and CacheHeight.
    void updateDerivedCache();

    std::vector<uint8_t> bits_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    TPixelFormat format_ = pfDevice;
    TAlphaFormat alpha_ = afIgnored;
    std::vector<uint32_t> palette_;
    mutable std::mutex canvas_;
};

// Bits a pixel takes in memory, and the bytes a row of `width` such pixels
// takes padded to 4.
int StorageBits(TPixelFormat format);
int RowBytes(int width, TPixelFormat format);

// Format ids of the pictures the loaders take (those of the file kinds).
constexpr int kFormatJpeg = 4097;
constexpr int kFormatPng = 4098;
constexpr int kFormatBmp = 4099;
constexpr int kFormatGif = 4101;
