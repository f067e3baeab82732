/*
 * Checks TBitmapEx's row cache, turns, crops, alpha handling, stretching, raw-pixel and BMP
 * loading, QImage conversion and the checkerboard painter against hand-worked numbers. The helpers
 * from DecodeTestSupport address pixels through the cache, with y counted from the top while rows
 * lie bottom row first. bmp3x2 builds small BMP files byte by byte, so that one header field at a
 * time can be varied.
 */
#include "DecodeTestSupport.h"

#include "decode/BitmapEx.h"
#include "decode/BitmapExFit.h"
#include "decode/BitmapExMemory.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <cstring>

using namespace decodetest;

namespace {

// Six ints in the order cacheOf fills them, so one memcmp against an expected value compares the
// whole cache.
struct CacheFields {
    int bytesPerPixel, rowStride, maxX, maxY, halfWidth, halfHeight;
};

CacheFields cacheOf(const TBitmapEx& b)
{
    return {b.BytesPerPixel, b.RowStride, b.MaxX, b.MaxY, b.HalfWidth, b.HalfHeight};
}

// A 24-bit BMP file image of 3 x 2 pixels (rows of 12 bytes) with the given
// image-size field, in a buffer with room for 28 bytes of pixels.
std::vector<uint8_t> bmp3x2(uint32_t imageSize, int32_t height = 2, uint32_t offset = 54, size_t length = 54 + 28)
{
    // At least 54 bytes, so every header write stays inside the vector. It is cut to length only
    // after the header is written, so a length under 54 gives a truncated header.
    std::vector<uint8_t> b(std::max<size_t>(length, 54), 0);
    auto put16 = [&](size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 1000); // file size: large enough
    put32(10, offset);
    // The offsets follow the BMP layout: a 40-byte info header, width 3, the height, 1 plane, 24
    // bits per pixel, no compression, then the image-size field at 34.
    put32(14, 40);
    put32(18, 3);
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 24);
    put32(30, 0);
    put32(34, imageSize);
    b.resize(length);
    return b;
}

} // namespace

TEST(BitmapEx, CacheFollowsSizeAndFormat)
{
    TBitmapEx fresh;
    EXPECT_EQ(fresh.ScanBase, nullptr);
    EXPECT_EQ(cacheOf(fresh).rowStride, 0);
    // On a fresh bitmap every cache size field is zero.
    EXPECT_EQ(fresh.CacheWidth + fresh.CacheHeight + fresh.MaxX + fresh.MaxY + fresh.BytesPerPixel, 0);

    struct Case {
        TPixelFormat format;
        int width, height;
        CacheFields expected;
    };
    // Worked case for pf24bit 3 x 2: 9 bytes per row round up to a stride of 12, MaxX 2, MaxY 1,
    // halves 3/2 = 1 and 2/2 = 1. pf8bit 5 x 1 rounds 5 bytes up to 8 and halves to 2 and 0. The
    // device and 16-bit formats keep BytesPerPixel and stride at 0 but still set the sizes.
    const Case cases[] = {
        {pf24bit, 3, 2, {3, 12, 2, 1, 1, 1}},
        {pfDevice, 3, 2, {0, 0, 2, 1, 1, 1}},
        {pf32bit, 5, 3, {4, 20, 4, 2, 2, 1}},
        {pf8bit, 5, 1, {1, 8, 4, 0, 2, 0}},
        {pf16bit, 3, 2, {0, 0, 2, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        TBitmapEx b;
        b.SetPixelFormat(c.format);
        b.SetSize(c.width, c.height);
        const CacheFields got = cacheOf(b);
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0) << "format " << int(c.format);
        // The bottom row is stored first, so ScanBase is the start of the buffer.
        EXPECT_EQ(b.ScanBase, b.Bits()) << "the bottom row lies first";
    }
}

TEST(BitmapEx, TurnsMovePixelsAndRefuseOtherFormats)
{
    TBitmapEx source;
    fillPattern(source, pf24bit, 4, 2);

    TBitmapEx right;
    right.RotateRight(source);
    ASSERT_EQ(right.Width(), 2);
    ASSERT_EQ(right.Height(), 4);
    // A right turn of 4 x 2 gives 2 x 4: the source's top-left (0,0) goes to the top-right (1,0),
    // and its bottom-right (3,1) goes to the bottom-left (0,3).
    EXPECT_EQ(pixelAt(right, 1, 0), pixelAt(source, 0, 0)) << "top-right is the source's top-left";
    EXPECT_EQ(pixelAt(right, 0, 3), pixelAt(source, 3, 1));

    TBitmapEx left;
    left.RotateLeft(source);
    // A left turn moves the top-left to the bottom-left and the bottom-right to the top-right.
    EXPECT_EQ(pixelAt(left, 0, 3), pixelAt(source, 0, 0));
    EXPECT_EQ(pixelAt(left, 1, 0), pixelAt(source, 3, 1));

    TBitmapEx half;
    half.Rotate(source, -180);
    EXPECT_EQ(pixelAt(half, 3, 1), pixelAt(source, 0, 0));

    // Four right turns give the picture back, for every byte width.
    for (const TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
        TBitmapEx a, b;
        fillPattern(a, format, 5, 3);
        // 90, -270, 90 and 90 are four right turns. Source and target alternate between a and b,
        // so no turn writes into its own source.
        b.Rotate(a, 90);
        a.Rotate(b, -270);
        b.Rotate(a, 90);
        a.Rotate(b, 90);
        TBitmapEx original;
        fillPattern(original, format, 5, 3);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(a.ScanLine(y), original.ScanLine(y), size_t(5 * a.BytesPerPixel)), 0);
    }

    // 45 degrees: untouched. A 16-bit source: only BytesPerPixel drops to 0.
    TBitmapEx target;
    fillPattern(target, pf24bit, 3, 3);
    // 45 is not a multiple of 90, so the target keeps its 3 x 3.
    target.Rotate(source, 45);
    EXPECT_EQ(target.Width(), 3);
    TBitmapEx sixteen;
    sixteen.SetPixelFormat(pf16bit);
    sixteen.SetSize(2, 2);
    target.RotateRight(sixteen);
    EXPECT_EQ(target.BytesPerPixel, 0);
    EXPECT_EQ(target.Width(), 3);
    EXPECT_EQ(target.PixelFormat(), pf24bit);
}

TEST(BitmapEx, CropTakesInsideRectanglesOnly)
{
    TBitmapEx source;
    fillPattern(source, pf32bit, 6, 4);
    struct Case {
        int left, top, right, bottom;
        bool taken;
    };
    // Right and bottom are inclusive, so right 6 on a 6-wide source lies outside, as does bottom 4
    // on a 4-high one.
    const Case cases[] = {
        {0, 0, 5, 3, true},   // the whole source
        {1, 2, 3, 3, true},   {0, 0, 6, 3, false},  // right = width
        {-1, 0, 2, 2, false}, {0, 0, 2, 4, false},
        {3, 0, 2, 2, false},  // inverted: would size the bitmap negatively
        {0, 3, 2, 1, false},
    };
    for (const Case& c : cases) {
        TBitmapEx crop;
        crop.CropFrom(source, c.left, c.top, c.right, c.bottom);
        if (!c.taken) {
            EXPECT_TRUE(crop.Empty()) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
            continue;
        }
        // Inclusive bounds: {1,2,3,3} gives 3 - 1 + 1 = 3 wide and 3 - 2 + 1 = 2 high.
        ASSERT_EQ(crop.Width(), c.right - c.left + 1);
        ASSERT_EQ(crop.Height(), c.bottom - c.top + 1);
        EXPECT_EQ(pixelAt(crop, 0, 0), pixelAt(source, c.left, c.top));
        EXPECT_EQ(pixelAt(crop, crop.MaxX, crop.MaxY), pixelAt(source, c.right, c.bottom));
    }
}

TEST(BitmapEx, AspectFitRectangles)
{
    struct Case {
        int a, b, c, d;
        TRectEx expected;
    };
    const Case cases[] = {
        {16, 9, 1920, 1080, {0, 0, 1919, 1079}}, {1, 1, 200, 100, {50, 0, 149, 99}},
        {1, 1, 100, 200, {0, 50, 99, 149}},     {4, 3, 1920, 1080, {240, 0, 1679, 1079}},
        {0, 9, 1920, 1080, {0, 0, 0, 0}},       {16, 9, 1920, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAspectFitRect(c.a, c.b, c.c, c.d), c.expected) << c.a << ":" << c.b << " in " << c.c << "x" << c.d;
}

TEST(BitmapEx, PremultiplyAndAlphaResampling)
{
    TBitmapEx b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(3, 1);
    setPixel(b, 0, 0, {200, 100, 50, 255});
    setPixel(b, 1, 0, {200, 100, 50, 0});
    setPixel(b, 2, 0, {200, 100, 50, 128});
    // Worked: alpha 128 scales 200, 100 and 50 to 100, 50 and 25 (200 * 128 / 255 is about 100.4).
    // Alpha 0 zeroes the colour, and alpha 255 leaves it as it is.
    b.PremultiplyAlpha();
    EXPECT_EQ(pixelAt(b, 0, 0), (std::vector<uint8_t> {200, 100, 50, 255}));
    EXPECT_EQ(pixelAt(b, 1, 0), (std::vector<uint8_t> {0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(b, 2, 0), (std::vector<uint8_t> {100, 50, 25, 128}));
    EXPECT_EQ(b.AlphaFormat(), afPremultiplied);

    // Opaque white resampled at fractional positions: k * C lands just
    // above 255 by rounding and must not wrap to 0.
    TBitmapEx white;
    white.SetPixelFormat(pf32bit);
    white.SetSize(7, 5);
    // Stride() * 5 covers all five rows, alpha bytes included, so every source pixel is opaque
    // white.
    std::memset(white.Bits(), 255, size_t(white.Stride()) * 5);
    TBitmapEx out;
    out.SetPixelFormat(pf32bit);
    out.SetSize(4, 3);
    out.ResampleAlphaFrom(white);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(out, x, y), (std::vector<uint8_t> {255, 255, 255, 255})) << x << "," << y;

    // Transparent pixels give no colour to their neighbours.
    TBitmapEx mixed;
    mixed.SetPixelFormat(pf32bit);
    mixed.SetSize(2, 2);
    setPixel(mixed, 0, 0, {0, 0, 255, 255});
    setPixel(mixed, 1, 0, {255, 0, 0, 0});
    setPixel(mixed, 0, 1, {0, 0, 255, 255});
    setPixel(mixed, 1, 1, {255, 0, 0, 0});
    TBitmapEx wide;
    wide.SetPixelFormat(pf32bit);
    wide.SetSize(3, 2);
    // The middle of three columns mixes the opaque pixel with the transparent one: alpha averages
    // 255 and 0 to 127, while the colour bytes stay those of the opaque pixel.
    wide.ResampleAlphaFrom(mixed);
    EXPECT_EQ(pixelAt(wide, 1, 0), (std::vector<uint8_t> {0, 0, 255, 127}));
}

TEST(BitmapEx, StretchIsNearestNeighbourInTheTargetFormat)
{
    TBitmapEx source;
    fillPattern(source, pf24bit, 4, 2);
    TBitmapEx target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(8, 4);
    target.StretchFrom(source, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Twice the size in each direction, so target (x,y) takes source (x/2, y/2). The
            // 24-bit source gains a fourth byte of 255 in the 32-bit target.
            std::vector<uint8_t> expected = pixelAt(source, x / 2, y / 2);
            expected.push_back(255);
            EXPECT_EQ(pixelAt(target, x, y), expected) << x << "," << y;
        }

    // ResizeFrom takes the source's format first.
    TBitmapEx resized;
    resized.SetSize(2, 1);
    // Target pixel 1 of 2 x 1 has its centre at x (1 + 0.5) * 4 / 2 = 3 and y 0.5 * 2 / 1 = 1, so
    // it takes source pixel (3,1).
    resized.ResizeFrom(source);
    EXPECT_EQ(resized.PixelFormat(), pf24bit);
    EXPECT_EQ(pixelAt(resized, 1, 0), pixelAt(source, 3, 1)) << "the source pixel under the target pixel's centre";
}

TEST(BitmapEx, RawPixelsRefuseWhatWouldCrashOrOverread)
{
    const std::array<uint8_t, 24> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    struct Case {
        const char* what;
        int width, height, bits;
        size_t length;
        bool swap, taken;
    };
    // Each row's length is the data length divided by the height, here 24 / 2 = 12 bytes. The
    // 16-bit, zero-height and short-data cases must be refused, and so must 4 x 2 at 32 bits on
    // the swap path, which needs 32 bytes but gets 24.
    const Case cases[] = {
        {"32-bit 3 x 2", 3, 2, 32, 24, false, true},
        {"32-bit swapped", 3, 2, 32, 24, true, true},
        {"24-bit rows of 12 bytes", 3, 2, 24, 24, false, true},
        {"8-bit rows longer than the stride", 2, 2, 8, 24, false, true},
        {"16 bits per pixel", 3, 2, 16, 24, false, false},
        {"height 0", 3, 0, 32, 24, false, false},
        {"data shorter than the pixels", 3, 2, 32, 23, false, false},
        {"short rows on the swap path", 4, 2, 32, 24, true, false},
    };
    for (const Case& c : cases) {
        TBitmapEx b;
        // Exactly `length` bytes, so that any read past them is caught.
        std::vector<uint8_t> data(rgba.begin(), rgba.begin() + std::ptrdiff_t(c.length));
        EXPECT_EQ(b.LoadFromRawPixels(c.width, c.height, c.bits, data.data(), data.size(), c.swap), c.taken) << c.what;
        if (!c.taken) {
            EXPECT_TRUE(b.Empty()) << c.what;
            continue;
        }
        ASSERT_EQ(b.Width(), c.width) << c.what;
        std::vector<uint8_t> expected;
        // Pixel (1,1) starts at byte 12 + 4 = 16, giving 17 to 20. The swap exchanges the first
        // and third bytes. At 24 bits it starts at 12 + 3 = 15, giving 16 to 18, and at 8 bits at
        // 12 + 1 = 13, giving 14.
        if (c.bits == 32)
            expected = c.swap ? std::vector<uint8_t> {19, 18, 17, 20} : std::vector<uint8_t> {17, 18, 19, 20};
        else if (c.bits == 24)
            expected = {16, 17, 18};
        else
            expected = {14}; // rows advance by the data's row length
        EXPECT_EQ(pixelAt(b, c.bits == 24 ? 1 : 1, 1), expected) << c.what;
    }
}

TEST(BitmapEx, MapBmpMemoryChecksHeaderSizesAndBounds)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bmp;
        bool exact;
        int expected;
    };
    // The 3 x 2 pixels fill exactly 24 bytes. A stated size of 28 is refused without exact and
    // taken with it. Size 0, top-down rows, too little memory, an offset past the end and a header
    // cut at 40 bytes are all refused.
    const Case cases[] = {
        {"image size equal", bmp3x2(24), false, 4099},
        {"image size larger, not exact", bmp3x2(28), false, 0},
        {"image size larger, exact", bmp3x2(28), true, 4099},
        {"image size 0", bmp3x2(0), false, 0},
        {"image size 0, exact", bmp3x2(0), true, 0},
        {"top-down height", bmp3x2(24, -2), true, 0},
        {"pixels past the memory", bmp3x2(24, 2, 54, 54 + 23), false, 0},
        {"offset past the memory", bmp3x2(24, 2, 1u << 30), false, 0},
        {"header cut short", bmp3x2(24, 2, 54, 40), false, 0},
    };
    for (const Case& c : cases) {
        TBitmapEx b;
        EXPECT_EQ(b.MapBmpMemory(c.bmp.data(), c.bmp.size(), c.exact), c.expected) << c.what;
        if (c.expected == 4099) {
            // The cache points into the caller's buffer at the pixel offset, so the buffer must
            // outlive the bitmap.
            EXPECT_EQ(b.ScanBase, c.bmp.data() + 54);
            EXPECT_EQ(b.RowStride, 12);
            EXPECT_EQ(b.MaxY, 1);
        }
    }
    // A refused header leaves the cache as it was.
    TBitmapEx b;
    const std::vector<uint8_t> topDown = bmp3x2(24, -2);
    b.MapBmpMemory(topDown.data(), topDown.size(), true);
    EXPECT_EQ(b.ScanBase, nullptr);
    EXPECT_EQ(b.CacheHeight, 0);
}

TEST(BitmapEx, MemoryLoadersRecogniseAndRefuse)
{
    const QByteArray jpeg = fixture(QStringLiteral("pattern.jpg"));
    struct Case {
        const char* what;
        QByteArray data;
        int expected;
        TPixelFormat format;
    };
    // Each accepted fixture is 41 x 29 and loads as pf24bit, the PNG included. The first JPEG
    // refusal lacks its closing FF D9. The second ends in FF D9 but is cut in its scan, so it is
    // recognised and then fails to decode.
    const Case cases[] = {
        {"JPEG", jpeg, 4097, pf24bit},
        {"PNG without its transparency", fixture(QStringLiteral("pattern.png")), 4098, pf24bit},
        {"BMP", fixture(QStringLiteral("pattern.bmp")), 4099, pf24bit},
        {"GIF", fixture(QStringLiteral("pattern.gif")), 4101, pf24bit},
        {"JPEG without FF D9 at its end", jpeg.left(jpeg.size() - 1), 0, pfDevice},
        {"JPEG cut in its scan, closed by FF D9", jpeg.left(jpeg.size() / 2) + QByteArray("\xFF\xD9", 2), 0, pfDevice},
        {"empty", QByteArray(), 0, pfDevice},
        {"text", QByteArray("hello"), 0, pfDevice},
    };
    for (const Case& c : cases) {
        TBitmapEx b;
        // Filling the bitmap first shows whether a failure empties it.
        fillPattern(b, pf32bit, 2, 2); // a failure empties the bitmap
        const int got = LoadBitmapFromMemory(b, bytesOf(c.data), size_t(c.data.size()), 1);
        EXPECT_EQ(got, c.expected) << c.what;
        if (c.expected == 0) {
            // Data that is recognised but fails to decode empties the bitmap.
            if (QByteArray(c.what).startsWith("JPEG cut")) {
                EXPECT_TRUE(b.Empty()) << c.what;
            }
            continue;
        }
        EXPECT_EQ(b.Width(), 41) << c.what;
        EXPECT_EQ(b.Height(), 29) << c.what;
        EXPECT_EQ(b.PixelFormat(), c.format) << c.what;
        EXPECT_EQ(b.ScanBase, b.Bits()) << c.what;
    }
}

TEST(BitmapEx, UncompressedBmpLoadsAsQtReadsIt)
{
    // Widths that need 0 to 3 bytes of row padding, rows stored bottom-up
    // and top-down: the direct copy must give what Qt's reader gives.
    for (const int width : {1, 2, 3, 4, 5, 7}) {
        for (const int height : {3, -3}) {
            // Rows round up to four bytes: width 5 needs 15 bytes, (15 + 3) & ~3 = 16.
            const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
            const uint32_t rows = uint32_t(std::abs(height));
            std::vector<uint8_t> file = bmp3x2(stride * rows, height, 54, 54 + stride * rows);
            // Only the width's low byte is written; every width here is under 256.
            file[18] = uint8_t(width);
            for (size_t i = 54; i < file.size(); ++i)
                file[i] = uint8_t(i * 37 + size_t(width));
            const QString what = QStringLiteral("%1 x %2").arg(width).arg(height);

            TBitmapEx b;
            b.LoadFromBmp(file.data(), file.size());
            // Qt's BGR888 has the byte order of pf24bit rows. Only width * 3 bytes per row are
            // compared, so padding is ignored.
            const QImage qt = QImage::fromData(file.data(), int(file.size()), "BMP").convertToFormat(QImage::Format_BGR888);
            ASSERT_EQ(b.Width(), qt.width()) << what.toStdString();
            ASSERT_EQ(b.Height(), qt.height()) << what.toStdString();
            EXPECT_EQ(b.PixelFormat(), pf24bit);
            for (int y = 0; y < qt.height(); ++y)
                EXPECT_EQ(std::memcmp(b.ScanLine(y), qt.constScanLine(y), size_t(width) * 3), 0)
                    << what.toStdString() << " row " << y;
        }
    }
}

TEST(BitmapEx, QImageConversionTurnsRows)
{
    TBitmapEx b;
    fillPattern(b, pf24bit, 3, 2);
    const QImage image = b.ToQImage();
    ASSERT_EQ(image.format(), QImage::Format_BGR888);
    // Row 0 of the QImage equals ScanLine(0), so ScanLine counts from the top even though the
    // cache stores the bottom row first.
    EXPECT_EQ(std::memcmp(image.constScanLine(0), b.ScanLine(0), 9), 0) << "QImage's first row is the top row";
    TBitmapEx back;
    back.Assign(image);
    EXPECT_EQ(std::memcmp(back.ScanLine(1), b.ScanLine(1), 9), 0);

    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60)});
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    back.Assign(indexed);
    EXPECT_EQ(back.PixelFormat(), pf8bit);
    // After the format changes, UpdateCache refreshes BytesPerPixel and the stride before pixelAt
    // reads three bytes. Pixel 0 holds index 1, so its colour 40, 50, 60 appears as 60, 50, 40.
    back.SetPixelFormat(pf24bit);
    back.UpdateCache();
    EXPECT_EQ(pixelAt(back, 0, 0), (std::vector<uint8_t> {60, 50, 40}));
}

TEST(BitmapEx, CheckerboardCells)
{
    QImage image(25, 15, QImage::Format_RGB32);
    QPainter painter(&image);
    // Squares of 10 with (0,0) in the second colour: (10,0) and (0,10) fall in the first colour,
    // and the squares cut off at 25 and 15 still keep theirs.
    DrawCheckerboard(painter, 25, 15, 0xF5F6C8, 0xDDDDDD, 10);
    painter.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0xDD, 0xDD, 0xDD));
    EXPECT_EQ(image.pixel(10, 0), qRgb(0xF5, 0xF6, 0xC8));
    EXPECT_EQ(image.pixel(24, 9), qRgb(0xDD, 0xDD, 0xDD)) << "edge squares are clipped, not dropped";
    EXPECT_EQ(image.pixel(0, 10), qRgb(0xF5, 0xF6, 0xC8));
    EXPECT_EQ(image.pixel(10, 14), qRgb(0xDD, 0xDD, 0xDD));
}
