/*
 * Writes bitmaps to JPEG and PNG files, reads a PNG file into a 32-bit bitmap, and moves alpha
 * bytes between bitmaps and PNG images. Each save holds the bitmap's canvas lock for the whole
 * encode and write. Each save also turns a platform error into false and leaves the file write to
 * platform::replaceFileContents, whose 0 means success. A bitmap in a format the encoders do not
 * take is first converted on a private 24-bit copy, so the caller's bitmap keeps its format.
 * Bitmap rows lie bottom-up in memory: row y sits at ScanBase + (MaxY - y) * RowStride, which is
 * why the JPEG encoder gets the top row and a negative stride.
 */
#include "decode/BitmapExFiles.h"

#include "platform/FileReplace.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"
#include "platform/PngImage.h"

#include <cstring>

namespace {

bool writeFile(const QString& fileName, const QByteArray& bytes)
{
    return platform::replaceFileContents(fileName, bytes.constData(), size_t(bytes.size())) == 0;
}

// The colours of the bitmap as the PNG takes them (alpha stripped).
void colourToPng(const TBitmapEx& bitmap, platform::PngImage& png)
{
    // A 24-bit bitmap is read in place; any other format is converted on this local copy.
    TBitmapEx colour;
    const TBitmapEx* source = &bitmap;
    if (bitmap.PixelFormat() != pf24bit) {
        colour.Assign(bitmap);
        colour.SetPixelFormat(pf24bit);
        source = &colour;
    }
    png.Create(source->Width(), source->Height());
    // PNG colour rows are packed at three bytes a pixel with no padding, so each row's colour
    // bytes are copied whole from the bitmap's scan line.
    const size_t rowBytes = size_t(png.Width) * 3;
    for (int y = 0; y < png.Height; ++y)
        std::memcpy(png.Bgr.data() + rowBytes * size_t(y), source->ScanLine(y), rowBytes);
}

} // namespace

bool SaveToJpegFile(const TBitmapEx& bitmap, const QString& fileName, int quality)
{
    // The lock covers the encode and the file write, so the pixels cannot change while they are
    // read.
    std::lock_guard<std::mutex> lock(bitmap.CanvasLock());
    try {
        QByteArray bytes;
        if (bitmap.PixelFormat() == pf24bit || bitmap.PixelFormat() == pf32bit || bitmap.PixelFormat() == pfDevice) {
            // pf32bit and pfDevice are both passed as four bytes a pixel; an empty bitmap passes a
            // null row instead of a scan line.
            const int bytesPerPixel = bitmap.PixelFormat() == pf24bit ? 3 : 4;
            bytes = platform::JpegImage::Encode(bitmap.Empty() ? nullptr : bitmap.ScanLine(0), -ptrdiff_t(bitmap.Stride()),
                                                bitmap.Width(), bitmap.Height(), bytesPerPixel, quality);
        } else {
            // Any other format goes through a 24-bit copy, made while the lock is still held.
            TBitmapEx colour;
            colour.Assign(bitmap);
            colour.SetPixelFormat(pf24bit);
            bytes = platform::JpegImage::Encode(colour.Empty() ? nullptr : colour.ScanLine(0), -ptrdiff_t(colour.Stride()),
                                                colour.Width(), colour.Height(), 3, quality);
        }
        return writeFile(fileName, bytes);
    } catch (const platform::PlatformError&) {
        return false;
    }
}

bool SaveToPngFile(const TBitmapEx& bitmap, const QString& fileName, uint8_t alphaMode)
{
    std::lock_guard<std::mutex> lock(bitmap.CanvasLock());
    try {
        platform::PngImage png;
        colourToPng(bitmap, png);
        if (bitmap.PixelFormat() == pf32bit) {
            // CopyAlphaToPng's copy, through the rows rather than the cache,
            // which a const bitmap cannot refresh.
            png.CreateAlpha();
            for (int y = 0; y < png.Height; ++y) {
                // The alpha byte is the fourth of each BGRA pixel; a non-zero alphaMode reads the
                // bitmap's rows from the bottom, so the PNG's first alpha row gets the bitmap's
                // last row.
                const uint8_t* pixel = bitmap.ScanLine(alphaMode != 0 ? png.Height - 1 - y : y) + 3;
                uint8_t* alpha = png.Alpha.data() + size_t(png.Width) * size_t(y);
                for (int x = 0; x < png.Width; ++x, pixel += 4)
                    alpha[x] = *pixel;
            }
        }
        return writeFile(fileName, png.Encode());
    } catch (const platform::PlatformError&) {
        return false;
    }
}

int CopyAlphaToPng(platform::PngImage& png, TBitmapEx& bitmap, bool flipped)
{
    // The alpha plane is sized from the PNG, so a bitmap of another size or format is refused with
    // 1 before anything is written.
    if (bitmap.PixelFormat() != pf32bit || bitmap.Width() != png.Width || bitmap.Height() != png.Height)
        return 1;
    png.CreateAlpha();
    // The loop reads ScanBase, MaxY and RowStride, which hold only once the cache is refreshed.
    bitmap.UpdateCache();
    for (int y = 0; y < png.Height; ++y) {
        // With flipped, PNG row 0 takes bitmap row MaxY: for a height of 3 the rows are read in
        // the order 2, 1, 0.
        const int row = flipped ? bitmap.MaxY - y : y;
        const uint8_t* pixel = bitmap.ScanBase + size_t(bitmap.MaxY - row) * size_t(bitmap.RowStride) + 3;
        uint8_t* alpha = png.Alpha.data() + size_t(png.Width) * size_t(y);
        for (int x = 0; x < png.Width; ++x, pixel += 4)
            alpha[x] = *pixel;
    }
    return 0;
}

void NormalizePng(const platform::PngImage& source, platform::PngImage& target)
{
    // Every PNG is held as 8-bit colour rows already; what is left is to
    // say so, and keep alpha only for a transparent source.
    target = source;
    target.BitDepth = 8;
    // Colour type 6 is PNG true colour with alpha, and 2 is true colour alone.
    target.ColorType = source.HasAlpha() ? 6 : 2;
}

void TBitmapEx::LoadPngFile(const QString& fileName)
{
    platform::PngImage png;
    png.LoadFromFile(fileName);
    // Emptying the bitmap before its format changes leaves no old pixels to convert.
    SetSize(0, 0);
    SetPixelFormat(pf32bit);
    SetAlphaFormat(afDefined);
    SetPalette({});
    SetSize(png.Width, png.Height);
    // ScanLine depends on the cache, so it is refreshed after the last size change.
    UpdateCache();
    const size_t width = size_t(png.Width);
    for (int y = 0; y < png.Height; ++y) {
        // Colour rows are packed BGR at three bytes a pixel, which matches the order of the
        // bitmap's first three bytes; alpha rows hold one byte a pixel.
        const uint8_t* colour = png.Bgr.data() + width * 3 * size_t(y);
        const uint8_t* alpha = png.HasAlpha() ? png.Alpha.data() + width * size_t(y) : nullptr;
        uint8_t* out = ScanLine(y);
        for (size_t x = 0; x < width; ++x, out += 4, colour += 3) {
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            // Without an alpha channel the picture is opaque: a 0 here
            // would turn it black once premultiplied.
            out[3] = alpha != nullptr ? alpha[x] : 255;
        }
    }
}
