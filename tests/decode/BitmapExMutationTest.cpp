/*
 * Feeds damaged copies of each decode fixture to the memory loaders and checks that every call
 * returns with a consistent bitmap. RunMutants is given a name, the original bytes, a count and a
 * seed, and calls the given function with a data pointer and size. touchPixels then reads every
 * byte the row cache addresses, so a cache pointing past the pixels shows up under the address
 * sanitizer. The first test goes through LoadBitmapFromMemory and also through the four format
 * loaders directly. The second maps BMP memory in place and runs further readers of the cache on
 * it.
 */
#include "DecodeTestSupport.h"

#include "decode/BitmapExBorders.h"
#include "decode/BitmapExMemory.h"
#include "platform/PlatformError.h"
#include "platform/PngImage.h"
#include "support/MutationDriver.h"

namespace {

// Mutants per fixture in every test run; enough to reach every header
// field of the small fixtures many times over.
constexpr int kMutantsPerFixture = 1000;

// Reads every pixel the cache addresses, so that a cache pointing outside
// the memory is caught by the address sanitizer.
uint32_t touchPixels(const TBitmapEx& b)
{
    uint32_t sum = 0;
    // A bitmap without pixels, or one whose format has BytesPerPixel 0 (the device and 16-bit
    // formats in the cache test), has nothing to read.
    if (b.ScanBase == nullptr || b.BytesPerPixel == 0)
        return 0;
    for (int y = 0; y <= b.MaxY; ++y) {
        // Rows lie bottom-up: row y starts MaxY - y strides above ScanBase, so with MaxY 1 and
        // stride 12, y 0 starts at byte 12.
        const uint8_t* row = b.ScanBase + size_t(b.MaxY - y) * size_t(b.RowStride);
        // Only CacheWidth * BytesPerPixel bytes of each row are read, not the whole stride.
        for (int x = 0; x < b.CacheWidth * b.BytesPerPixel; ++x)
            sum += row[x];
    }
    return sum;
}

void loadMutant(const uint8_t* data, size_t size)
{
    TBitmapEx b;
    const int format = LoadBitmapFromMemory(b, data, size, 1);
    if (format == 0) {
        // A refused picture must leave either an empty bitmap or one that still has pixels, never
        // a non-empty bitmap without a ScanBase.
        EXPECT_TRUE(b.Empty() || b.ScanBase != nullptr);
        return;
    }
    EXPECT_FALSE(b.Empty());
    touchPixels(b);
    b.DetectContentRect(0, 8, 2, false, 5, 40);
}

} // namespace

TEST(BitmapExMutants, MemoryLoadersSurviveDamagedPictures)
{
    struct Fixture {
        const char* name;
        uint64_t seed;
    };
    // Seeds lie a million apart, and the second run per fixture adds 500000, so no two runs share
    // a seed.
    const Fixture fixtures[] = {
        {"pattern.jpg", 1000000},       {"pattern-progressive.jpg", 2000000}, {"pattern.png", 3000000},
        {"pattern.gif", 4000000},       {"pattern.bmp", 5000000},
    };
    for (const Fixture& f : fixtures) {
        const QByteArray original = decodetest::fixture(QString::fromLatin1(f.name));
        ASSERT_FALSE(original.isEmpty());
        zt::test::RunMutants(QString::fromLatin1(f.name), original, kMutantsPerFixture, f.seed, loadMutant);
        // The format loaders straight, without the trailer check in front.
        zt::test::RunMutants(QString::fromLatin1(f.name), original, kMutantsPerFixture / 4, f.seed + 500000,
                             [](const uint8_t* data, size_t size) {
                                 // One bitmap goes through all four loaders in turn, so each
                                 // loader also starts from whatever the previous one left in it.
                                 TBitmapEx b;
                                 LoadJpegFromMemory(b, data, size, 0);
                                 LoadPngFromMemory(b, data, size, 0);
                                 LoadGifFromMemory(b, data, size, 0);
                                 LoadBmpFromMemory(b, data, size);
                                 touchPixels(b);
                             });
    }
}

TEST(BitmapExMutants, MapBmpMemoryNeverAddressesOutsideTheMemory)
{
    const QByteArray original = decodetest::fixture(QStringLiteral("pattern.bmp"));
    TBitmapEx whole;
    // The undamaged fixture must map and answer 4099, the BMP answer in the loader test, before
    // its mutants count.
    ASSERT_EQ(whole.MapBmpMemory(decodetest::bytesOf(original), size_t(original.size()), false), 4099);
    zt::test::RunMutants(QStringLiteral("pattern.bmp"), original, kMutantsPerFixture * 2, 6000000,
                         [](const uint8_t* data, size_t size) {
                             for (const bool exact : {false, true}) {
                                 TBitmapEx b;
                                 // A refusal with no pixels mapped is skipped; a refusal that
                                 // still leaves a ScanBase is read like a success.
                                 if (b.MapBmpMemory(data, size, exact) == 0 && b.ScanBase == nullptr)
                                     continue;
                                 touchPixels(b);
                                 b.DetectContentRect(0, 8, 2, true, 5, 40);
                                 float percent = 0;
                                 // The grey-band search is one more reader of the mapped cache, so
                                 // its results are ignored.
                                 GetDominantGreyBand(b, 20, 1000, -1, 0, 0, 0, &percent);
                             }
                         });
}
