/*
 * Implements the program's bitmap: bottom-up pixel rows padded to 4 bytes, filled from JPEG, PNG,
 * QImage and BMP sources, converted between pixel formats and exported to QImage. Each loader
 * sizes the buffer through allocate, writes rows through ScanLine, which counts from the top, and
 * then calls UpdateCache so pixel loops see the new geometry. BMP input first tries a direct copy
 * of uncompressed 24-bit files and otherwise goes through Qt's reader, the file's bit depth
 * choosing the final format.
 */
#include "decode/BitmapEx.h"

#include "platform/ImageFileBytes.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"
#include "platform/PngImage.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>

// 15-bit pixels take 16 bits of storage and the device format counts as 32; the return after the
// switch covers values outside the enumeration.
int StorageBits(TPixelFormat format)
{
    switch (format) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    case pf32bit:
    case pfDevice:
        return 32;
    }
    return 32;
}

int RowBytes(int width, TPixelFormat format)
{
    // Bits are rounded up to a whole 32-bit word and turned into bytes, in 64 bits so wide rows
    // cannot overflow: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes.
    return int((int64_t(width) * StorageBits(format) + 31) / 32 * 4);
}

namespace {

// Bytes per pixel as the cache sees them; 0 for the device, 1-, 4-, 15- and 16-bit formats, whose
// pixels no cached loop addresses.
int cacheBytesPerPixel(TPixelFormat format)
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

// The reader's allocation limit of 1 GiB at 32 bits a pixel.
constexpr int64_t kMaxBmpPixels = int64_t(1) << 28;

std::vector<uint32_t> greyPalette()
{
    // Entry i is the opaque grey with red, green and blue all equal to i, in the 0xAARRGGBB
    // layout.
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
    return palette;
}

} // namespace

void TBitmapEx::allocate(int width, int height, TPixelFormat format)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Either dimension at 0 makes both 0, so Empty and the cache agree on an empty bitmap.
    if (width_ == 0 || height_ == 0)
        width_ = height_ = 0;
    format_ = format;
    stride_ = RowBytes(width_, format_);
    // New pixels are zero; palette and alpha format keep their earlier values.
    bits_.assign(size_t(stride_) * size_t(height_), 0);
}

void TBitmapEx::updateDerivedCache()
{
    MaxX = CacheWidth - 1;
    MaxY = CacheHeight - 1;
    HalfWidth = CacheWidth >> 1;
    HalfHeight = CacheHeight >> 1;
    // The row length is rounded up to 4 bytes, as in RowBytes: 5 pixels at 3 bytes give (15 + 3) &
    // ~3 = 16.
    RowStride = int32_t((int64_t(CacheWidth) * BytesPerPixel + 3) & ~int64_t(3));
}

void TBitmapEx::UpdateCache()
{
    // For an empty bitmap the four base fields keep their earlier values and only the derived
    // fields are recomputed from them.
    if (width_ != 0 && height_ != 0) {
        CacheWidth = width_;
        CacheHeight = height_;
        ScanBase = bits_.data();
        BytesPerPixel = cacheBytesPerPixel(format_);
    }
    updateDerivedCache();
}

void TBitmapEx::SetSize(int width, int height)
{
    allocate(width, height, format_);
    UpdateCache();
}

void TBitmapEx::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    const TPixelFormat from = format_;
    // The old pixels are moved out first because allocate replaces bits_ with a zeroed buffer.
    const std::vector<uint8_t> old = std::move(bits_);
    const int oldStride = stride_;
    allocate(width_, height_, format);
    // Device pixels are read and written as 4 bytes; formats with no cache size give 0 and stop
    // the copy below.
    const int fromBytes = from == pfDevice ? 4 : cacheBytesPerPixel(from);
    const int toBytes = format == pfDevice ? 4 : cacheBytesPerPixel(format);
    // The new 8-bit pixels index a fresh grey ramp, which matches the averaged levels written
    // below.
    if (format == pf8bit)
        palette_ = greyPalette();
    // Converting from or to a 1-, 4-, 15- or 16-bit format, or from an empty bitmap, leaves the
    // new pixels zero.
    if (fromBytes == 0 || toBytes == 0 || old.empty())
        return;
    for (int row = 0; row < height_; ++row) {
        const uint8_t* source = old.data() + size_t(row) * size_t(oldStride);
        uint8_t* target = bits_.data() + size_t(row) * size_t(stride_);
        for (int x = 0; x < width_; ++x, source += fromBytes, target += toBytes) {
            // Sources without an alpha byte give fully opaque pixels when widened to 32 bits.
            uint8_t b, g, r, a = 255;
            if (fromBytes == 1) {
                // An index past the palette's end reads as 0, black.
                const uint32_t entry = source[0] < palette_.size() ? palette_[source[0]] : 0;
                b = uint8_t(entry);
                g = uint8_t(entry >> 8);
                r = uint8_t(entry >> 16);
            } else {
                b = source[0];
                g = source[1];
                r = source[2];
                if (fromBytes == 4)
                    a = source[3];
            }
            if (toBytes == 1) {
                // Grey is the plain mean of the three channels, so (30, 60, 90) gives 60; any
                // alpha is dropped.
                target[0] = uint8_t((b + g + r) / 3);
            } else {
                target[0] = b;
                target[1] = g;
                target[2] = r;
                if (toBytes == 4)
                    target[3] = a;
            }
        }
    }
}

void TBitmapEx::Assign(const TBitmapEx& source)
{
    if (&source == this)
        return;
    // UpdateCache below points the cache at this bitmap's own copy of the pixels, not at the
    // source's.
    bits_ = source.bits_;
    width_ = source.width_;
    height_ = source.height_;
    stride_ = source.stride_;
    format_ = source.format_;
    alpha_ = source.alpha_;
    palette_ = source.palette_;
    UpdateCache();
}

void TBitmapEx::Assign(const platform::JpegImage& source)
{
    palette_.clear();
    alpha_ = afIgnored;
    allocate(source.Width, source.Height, pf24bit);
    // The JPEG's rows are packed at width * 3 bytes; each is copied into a padded row, flipped
    // through ScanLine.
    const size_t rowBytes = size_t(width_) * 3;
    for (int y = 0; y < height_; ++y)
        std::memcpy(ScanLine(y), source.Bgr.data() + rowBytes * size_t(y), rowBytes);
    UpdateCache();
}

void TBitmapEx::Assign(const platform::PngImage& source)
{
    palette_.clear();
    const bool alpha = source.HasAlpha();
    alpha_ = alpha ? afDefined : afIgnored;
    allocate(source.Width, source.Height, alpha ? pf32bit : pf24bit);
    const size_t width = size_t(width_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* target = ScanLine(y);
        const uint8_t* colour = source.Bgr.data() + width * 3 * size_t(y);
        if (!alpha) {
            std::memcpy(target, colour, width * 3);
            continue;
        }
        // Alpha comes from a separate plane of one byte a pixel and is interleaved here as the
        // fourth byte.
        const uint8_t* a = source.Alpha.data() + width * size_t(y);
        for (size_t x = 0; x < width; ++x, target += 4, colour += 3) {
            target[0] = colour[0];
            target[1] = colour[1];
            target[2] = colour[2];
            target[3] = a[x];
        }
    }
    UpdateCache();
}

void TBitmapEx::Assign(const QImage& source)
{
    QImage image;
    TPixelFormat format = pf24bit;
    palette_.clear();
    alpha_ = afIgnored;
    if (source.format() == QImage::Format_Indexed8) {
        image = source;
        format = pf8bit;
        // Entries the colour table does not supply stay opaque black; entries past 256 are
        // dropped.
        palette_.assign(256, 0xFF000000u);
        const QList<QRgb> table = source.colorTable();
        std::copy_n(table.begin(), std::min<qsizetype>(table.size(), 256), palette_.begin());
    } else if (source.hasAlphaChannel()) {
        image = source.convertToFormat(QImage::Format_ARGB32);
        format = pf32bit;
        alpha_ = afDefined;
    } else {
        image = source.convertToFormat(QImage::Format_BGR888);
    }
    allocate(image.width(), image.height(), format);
    const size_t rowBytes = size_t(width_) * size_t(cacheBytesPerPixel(format));
    for (int y = 0; y < height_; ++y)
        std::memcpy(ScanLine(y), image.constScanLine(y), rowBytes); // ARGB32 is B, G, R, A in memory
    UpdateCache();
}

QImage TBitmapEx::ToQImage() const
{
    QImage image;
    switch (format_) {
    case pf8bit: {
        image = QImage(width_, height_, QImage::Format_Indexed8);
        QList<QRgb> table(palette_.begin(), palette_.end());
        // Missing palette entries are padded with 0, so Qt always gets 256 colours.
        table.resize(256);
        image.setColorTable(table);
        break;
    }
    case pf24bit:
        image = QImage(width_, height_, QImage::Format_BGR888);
        break;
    case pf32bit:
        // The alpha format picks the Qt format, so the fourth byte means the same on both sides.
        image = QImage(width_, height_,
                       alpha_ == afDefined         ? QImage::Format_ARGB32
                       : alpha_ == afPremultiplied ? QImage::Format_ARGB32_Premultiplied
                                                   : QImage::Format_RGB32);
        break;
    default:
        return QImage();
    }
    const size_t rowBytes = size_t(width_) * size_t(cacheBytesPerPixel(format_));
    for (int y = 0; y < height_; ++y)
        std::memcpy(image.scanLine(y), ScanLine(y), rowBytes);
    return image;
}

bool TBitmapEx::loadUncompressedBmp24(const uint8_t* data, size_t length)
{
    // Every decoded video frame and still picture passes through an
    // uncompressed 24-bit BMP; its rows already have this bitmap's layout,
    // so they are copied as they stand instead of going through Qt's reader,
    // which widens them to 32 bits and back.
    const auto u16 = [data](size_t at) { return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8; };
    const auto u32 = [&u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (length < 54)
        return false;
    const uint32_t pixelsAt = u32(10);
    const uint32_t headerSize = u32(14);
    const int32_t width = int32_t(u32(18));
    const int32_t height = int32_t(u32(22));
    // Only one plane, 24 bits and no compression, with an info header of at least 40 bytes, are
    // accepted; INT32_MIN is refused because its row count cannot be negated.
    if (headerSize < 40 || u16(26) != 1 || u16(28) != 24 || u32(30) != 0 || width <= 0 || height == 0 ||
        height == INT32_MIN)
        return false;
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    if (int64_t(width) * rows > kMaxBmpPixels)
        return false;
    // File rows are padded to 4 bytes: width 5 gives (15 + 3) & ~3 = 16.
    const uint64_t fileStride = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
    // The pixels must start after the 14-byte file header and the info header, and every row must
    // lie within the data.
    if (pixelsAt < 14 + headerSize || uint64_t(pixelsAt) + fileStride * uint64_t(rows) > length)
        return false;
    palette_.clear();
    alpha_ = afIgnored;
    allocate(width, int(rows), pf24bit);
    const uint8_t* pixels = data + pixelsAt;
    // A bottom-up file's rows match this buffer's rows in order and length, so one copy moves them
    // all.
    if (height > 0 && size_t(stride_) == fileStride) {
        std::memcpy(bits_.data(), pixels, bits_.size());
    } else {
        // Top-down files list the top row first; ScanLine counts from the top.
        for (int y = 0; y < height_; ++y) {
            // In a bottom-up file the first stored row is the bottom one, so row y from the top is
            // file row height_ - 1 - y.
            const int fileRow = height > 0 ? height_ - 1 - y : y;
            std::memcpy(ScanLine(y), pixels + fileStride * uint64_t(fileRow), size_t(width_) * 3);
        }
    }
    UpdateCache();
    return true;
}

void TBitmapEx::LoadFromBmp(const uint8_t* data, size_t length)
{
    // Qt reads every BMP variant; the depth of the file decides the pixel
    // format, as Qt widens 24-bit files to 32 bits.
    if (data == nullptr || length < 30 || data[0] != 'B' || data[1] != 'M')
        throw platform::PlatformError("BMP: no BMP header");
    if (loadUncompressedBmp24(data, length))
        return;
    // The bit count from the info header, little-endian, decides the pixel format below.
    const int bitCount = data[28] | (data[29] << 8);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(length));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArrayLiteral("bmp"));
    // Qt's allocation limit is counted in megabytes; 1024 is the same 1 GiB bound that
    // kMaxBmpPixels sets for the direct path.
    reader.setAllocationLimit(1024);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw platform::PlatformError("BMP: " + reader.errorString().toStdString());
    // 32-bit files keep their fourth byte, marked as ignored alpha.
    if (bitCount == 32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        palette_.clear();
        alpha_ = afIgnored;
        allocate(image.width(), image.height(), pf32bit);
        for (int y = 0; y < height_; ++y)
            std::memcpy(ScanLine(y), image.constScanLine(y), size_t(width_) * 4);
        UpdateCache();
        return;
    }
    // Files of 8 bits or fewer end as 8-bit with their palette through Assign's indexed branch;
    // deeper ones end as 24-bit.
    if (bitCount <= 8 && image.format() != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_Indexed8);
    if (bitCount > 8)
        image = image.convertToFormat(QImage::Format_BGR888);
    Assign(image);
}

void TBitmapEx::LoadFromFile(const QString& fileName)
{
    // The bytes live only for this call, which is enough because LoadFromBmp copies the pixels.
    const QByteArray bytes = platform::readImageFileBytes(fileName);
    LoadFromBmp(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}
