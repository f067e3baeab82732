/*
 * Loads JPEG, PNG, GIF and BMP bytes held in memory into a TBitmapEx, and fills or maps a bitmap
 * from raw pixel rows. LoadBitmapFromMemory picks the loader from the format detected in the
 * bytes. Each loader decodes through a platform image and assigns it to the bitmap under the
 * optional canvas lock. It then refreshes the cache and, on a platform error, empties the bitmap
 * and answers 0. MapBmpMemory copies nothing: after checking the BMP headers it points the
 * bitmap's cache at the pixels inside the caller's memory.
 */
#include "decode/BitmapExMemory.h"

#include "filekinds/IdCardsDetect.h"
#include "platform/JpegImage.h"
#include "platform/PictureReader.h"
#include "platform/PlatformError.h"
#include "platform/PngImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

template <typename Image>
int assignLocked(TBitmapEx& bitmap, const Image& image, uint8_t lock, int format)
{
    // The lock is taken only for lock == 1 and is released before UpdateCache, so the cache
    // refresh runs outside it.
    std::unique_lock<std::mutex> guard(bitmap.CanvasLock(), std::defer_lock);
    if (lock == 1)
        guard.lock();
    bitmap.Assign(image);
    if (guard.owns_lock())
        guard.unlock();
    bitmap.UpdateCache();
    return format;
}

int failed(TBitmapEx& bitmap)
{
    bitmap.SetSize(0, 0);
    return 0;
}

// Little-endian reads, which is how BMP headers store their numbers.
uint16_t read16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t read32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

int LoadBitmapFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock)
{
    // Null or empty input is refused before detection, and the bitmap is left unchanged rather
    // than emptied.
    if (data == nullptr || length == 0)
        return 0;
    switch (DetectedFormat(DetectFileFormat(data, length, true))) {
    case kFormatJpeg:
        return LoadJpegFromMemory(bitmap, data, length, lock);
    case kFormatPng:
        return LoadPngFromMemory(bitmap, data, length, lock);
    case kFormatBmp:
        return LoadBmpFromMemory(bitmap, data, length);
    case kFormatGif:
        return LoadGifFromMemory(bitmap, data, length, lock);
    default:
        return 0;
    }
}

int LoadJpegFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock)
{
    try {
        platform::JpegImage jpeg;
        jpeg.LoadFromMemory(data, length);
        return assignLocked(bitmap, jpeg, lock, kFormatJpeg);
    } catch (const platform::PlatformError&) {
        return failed(bitmap);
    }
}

int LoadPngFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock)
{
    try {
        platform::PngImage png;
        png.LoadFromMemory(data, length);
        png.RemoveTransparency();
        return assignLocked(bitmap, png, lock, kFormatPng);
    } catch (const platform::PlatformError&) {
        return failed(bitmap);
    }
}

int LoadGifFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock)
{
    try {
        // qsizetype is signed, so a longer length could not be wrapped; it takes the same failure
        // path as null data.
        if (data == nullptr || length > size_t(std::numeric_limits<qsizetype>::max()))
            throw platform::PlatformError("GIF: no data");
        const QImage frame = platform::ReadGifFirstFrame(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(length)));
        return assignLocked(bitmap, frame, lock, kFormatGif);
    } catch (const platform::PlatformError&) {
        return failed(bitmap);
    }
}

int LoadBmpFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length)
{
    try {
        bitmap.LoadFromBmp(data, length);
        bitmap.UpdateCache();
        return kFormatBmp;
    } catch (const platform::PlatformError&) {
        return failed(bitmap);
    }
}

bool TBitmapEx::LoadFromRawPixels(int width, int height, int bitsPerPixel, const uint8_t* data, size_t length,
                                  bool swap)
{
    // The bitmap is emptied first, so every refusal below leaves it empty.
    SetSize(0, 0);
    const int bytes = bitsPerPixel == 32 ? 4 : bitsPerPixel == 24 ? 3 : bitsPerPixel == 8 ? 1 : 0;
    // A height of 0 would divide by zero; rows shorter than the pixels
    // would be read past the data's end.
    if (bytes == 0 || width <= 0 || height <= 0 || data == nullptr)
        return false;
    // Each input row is length / height bytes, padding included: a 100-pixel 24-bit picture of 50
    // rows in 16000 bytes has 320-byte rows, of which 300 are pixels and 20 are skipped.
    const size_t rowLength = length / size_t(height);
    if (rowLength < size_t(width) * size_t(bytes))
        return false;
    SetPixelFormat(bytes == 4 ? pf32bit : bytes == 3 ? pf24bit : pf8bit);
    SetSize(width, height);
    UpdateCache();
    // Copying at most RowStride bytes keeps a padded input row inside the bitmap's row.
    const size_t copy = std::min(rowLength, size_t(RowStride));
    for (int i = 0; i < CacheHeight; ++i, data += rowLength) {
        // Input rows run top-down, while bitmap row i sits MaxY - i rows above ScanBase.
        uint8_t* out = ScanBase + size_t(MaxY - i) * size_t(RowStride);
        // swap turns RGB order into the bitmap's BGR order; 8-bit indexes have nothing to swap.
        if (!swap || bytes == 1) {
            std::memcpy(out, data, copy);
            continue;
        }
        const uint8_t* in = data;
        for (int x = 0; x < CacheWidth; ++x, in += bytes, out += bytes) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (bytes == 4)
                out[3] = in[3];
        }
    }
    return true;
}

int TBitmapEx::MapBmpMemory(const uint8_t* data, size_t length, bool exact)
{
    // The file header and a BITMAPINFOHEADER: 54 bytes.
    if (data == nullptr || length < 54)
        return 0;
    // The plane count at offset 26 must be 1.
    if (data[0] != 'B' || data[1] != 'M' || read16(data + 26) != 1)
        return 0;
    const uint32_t imageSize = read32(data + 34);
    // The image size at offset 34 may not exceed the file size stated at offset 2.
    if (imageSize > read32(data + 2))
        return 0;
    const uint16_t bitCount = read16(data + 28);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return 0;
    if (int32_t(read32(data + 30)) > 13)
        return 0;
    // The pixels must lie inside the memory given; a top-down (negative)
    // height would give a negative cache.
    const int32_t width = int32_t(read32(data + 18));
    const int32_t height = int32_t(read32(data + 22));
    if (width <= 0 || height <= 0)
        return 0;
    const int bytesPerPixel = bitCount / 8;
    // Rows are padded to multiples of four bytes: a 5-pixel 24-bit row is 15 bytes and is stored
    // as 16.
    const uint64_t rowStride = (uint64_t(width) * uint64_t(bytesPerPixel) + 3) & ~uint64_t(3);
    const uint64_t offset = read32(data + 10);
    // The offset is checked before length - offset is formed, so that subtraction cannot wrap;
    // then every row and the stated image must fit inside the memory.
    if (rowStride > uint64_t(std::numeric_limits<int32_t>::max()) || offset > length ||
        rowStride * uint64_t(height) > length - offset || imageSize > length - offset)
        return 0;
    // From here the bitmap reads the caller's bytes directly, so they must stay valid for as long
    // as the bitmap uses its cache.
    ScanBase = const_cast<uint8_t*>(data) + offset;
    BytesPerPixel = bytesPerPixel;
    CacheWidth = width;
    CacheHeight = height;
    updateDerivedCache();
    const uint64_t rows = uint64_t(CacheHeight) * uint64_t(RowStride);
    // With exact, the stated image may be larger than the rows; otherwise it must equal them.
    if (exact ? imageSize >= rows : imageSize == rows)
        return kFormatBmp;
    return 0;
}
