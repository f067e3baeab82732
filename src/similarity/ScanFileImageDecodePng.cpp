/*
 * The PNG route tests the header's stated size before decoding. By bit depth and colour type, it
 * then either converts the pixels into a 24-bit bitmap in the work's Picture or blends alpha onto
 * white in place in the PNG's BGR buffer. The bottom row of whichever holds the pixels is bound to
 * the sampler. Alpha blending is a lookup in AlphaOnWhiteTable, built once.
 */
#include "similarity/ScanFileImageDecodePng.h"

#include "decode/BitmapEx.h"
#include "decode/MediaInfoRecord.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"
#include "platform/ImageFileBytes.h"
#include "platform/PngImage.h"
#include "similarity/ScanFileImage.h"
#include "similarity/ScanFileImageDecodeMethods.h"
#include "similarity/ScanFileImageWork.h"

#include <cstring>

using scanfileimage_detail::Fail;
using scanfileimage_detail::LogText;
using scanfileimage_detail::TestSize;

namespace {

constexpr int32_t kPngCodecId = 61;

std::array<std::array<uint8_t, 256>, 256> BuildAlphaOnWhiteTable()
{
    std::array<std::array<uint8_t, 256>, 256> table{};
    // Entry [a][v] is 255 - a + v*a/255, with the product divided in integers: a = 0 gives white
    // 255, a = 255 gives v, and a = 128 with v = 0 gives 127.
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v)
            table[size_t(a)][size_t(v)] = uint8_t(int(255.0 - double(a) + double(v * a / 255)));
    return table;
}

// The size the header states, read before any pixel is decoded so that a
// file declaring a huge picture takes no memory for it.
bool StatedPngSize(const QString& path, int64_t& width, int64_t& height)
{
    const QByteArray head = platform::readImageFileHead(path, 24);
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The first 8 bytes must match kSignature and bytes 12-15 must read IHDR; width and height
    // follow as big-endian 32-bit values.
    if (head.size() < 24 || std::memcmp(head.constData(), kSignature, 8) != 0 ||
        std::memcmp(head.constData() + 12, "IHDR", 4) != 0)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(head.constData());
    // Example: bytes 00 00 01 00 give 256.
    width = int64_t(uint32_t(p[16]) << 24 | uint32_t(p[17]) << 16 | uint32_t(p[18]) << 8 | p[19]);
    height = int64_t(uint32_t(p[20]) << 24 | uint32_t(p[21]) << 16 | uint32_t(p[22]) << 8 | p[23]);
    return true;
}

} // namespace

const std::array<std::array<uint8_t, 256>, 256> AlphaOnWhiteTable = BuildAlphaOnWhiteTable();

void BlendGreyAlphaOnWhite(platform::PngImage& png)
{
    const size_t width = size_t(png.Width);
    // After the loop, each row's first width bytes hold the blended grey while rows keep their
    // three-bytes-per-pixel stride, which the 8-bit sampler source below relies on.
    for (size_t y = 0; y < size_t(png.Height); ++y) {
        uint8_t* row = png.Bgr.data() + y * width * 3;
        const uint8_t* alpha = png.Alpha.data() + y * width;
        // The grey bytes move to the front of their row: pixel x's value
        // is read (at 3x) before byte x is written.
        for (size_t x = 0; x < width; ++x)
            row[x] = AlphaOnWhiteTable[alpha[x]][row[3 * x]];
    }
}

void BlendRgbaToGreyOnWhite(platform::PngImage& png)
{
    const size_t width = size_t(png.Width);
    for (size_t y = 0; y < size_t(png.Height); ++y) {
        uint8_t* pixel = png.Bgr.data() + y * width * 3;
        const uint8_t* alpha = png.Alpha.data() + y * width;
        for (size_t x = 0; x < width; ++x, pixel += 3) {
            // Weights 3, 6 and 1 over red, green and blue, with red at byte 2: 200 in all three
            // gives 2000 / 10 = 200.
            const int grey = (3 * pixel[2] + 6 * pixel[1] + pixel[0]) / 10;
            const uint8_t blended = AlphaOnWhiteTable[alpha[x]][size_t(grey)];
            pixel[0] = pixel[1] = pixel[2] = blended;
        }
    }
}

void ConvertPngToBitmap(TScanFileImageWork& work)
{
    work.Picture = std::make_unique<TBitmapEx>();
    work.Picture->Assign(*work.Png);
    work.Picture->SetPixelFormat(pf24bit);
    work.Picture->UpdateCache();
}

void File2HashMethod_TPngImage(TScanFileImageWork& work, TScanItem& item)
{
    const QString path = CacheFile4Analysis(item, true, work.Terminated);
    MediaInfoRecord record;
    work.Png = std::make_unique<platform::PngImage>();
    platform::PngImage& png = *work.Png;
    try {
        int64_t width = 0;
        int64_t height = 0;
        // A header that cannot be read skips this test; the one after loading still applies.
        if (StatedPngSize(path, width, height))
            TestSize("File2HashMethod_TPngImage", width, height, LogText(item) + u' ');
        png.LoadFromFile(path);
    } catch (const ExceptionEx&) {
        throw;
    } catch (const std::exception& e) {
        throw ExceptionEx(QStringLiteral("ScanFileImage"), __LINE__, QStringLiteral("File2HashMethod_TPngImage"), e,
                          LOG_VERBOSE, LogText(item), -1);
    }
    TestSize("File2HashMethod_TPngImage", png.Width, png.Height, LogText(item) + u' ');
    record.Width = png.Width;
    record.Height = png.Height;
    record.Rotation = 0;
    record.CodecId = kPngCodecId;
    // The header's own depth, as the image information gives it.
    record.BitsPerPixel = ScanFileImage::PngBitsPerPixel(uint8_t(png.BitDepth), uint8_t(png.ColorType));
    int32_t bits = 0;
    // Any depth other than 8 goes through the bitmap conversion, whatever the colour type.
    if (png.BitDepth != 8) {
        ConvertPngToBitmap(work);
        bits = 24;
    } else {
        // Types 0 (grey) and 3 (palette) are converted; 2 (RGB) is sampled straight from the BGR
        // buffer; 4 (grey with alpha) becomes 8-bit grey; 6 (RGBA) becomes grey in all three
        // bytes. Any other type leaves bits 0 and fails below.
        switch (png.ColorType) {
        case 0:
        case 3:
            ConvertPngToBitmap(work);
            bits = 24;
            break;
        case 2:
            bits = 24;
            break;
        case 4:
            BlendGreyAlphaOnWhite(png);
            bits = 8;
            break;
        case 6:
            BlendRgbaToGreyOnWhite(png);
            bits = 24;
            break;
        default:
            break;
        }
    }
    if (bits != 8 && bits != 24)
        Fail("File2HashMethod_TPngImage", QStringLiteral("Image: bad BitsPerPixel!"), LOG_VERBOSE,
             LogText(item) + u' ' + QString::number(bits));
    const int32_t height = png.Height;
    const uint8_t* bottom = nullptr;
    int32_t stride = 0;
    if (work.Picture) {
        bottom = work.Picture->ScanLine(height - 1);
        stride = height < 2 ? 0 : int32_t(work.Picture->ScanLine(height - 2) - bottom);
    } else {
        // The BGR buffer's rows run top down, so the bottom row is last and the stride negative:
        // width 100, height 50 gives rowBytes 300, bottom at offset 14700, stride -300.
        const int32_t rowBytes = png.Width * 3;
        bottom = png.Bgr.data() + size_t(height - 1) * size_t(rowBytes);
        stride = height < 2 ? 0 : -rowBytes;
    }
    work.Sampler.SetImage2GridSource(bottom, stride, bits, png.Width, height, 0, kPngCodecId, &record);
    work.Sampler.Image2Grid(0);
}
