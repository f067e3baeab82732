// The PNG route: transparency blended onto white (as GIF's is composed), the depth the header
// gives, and every colour type and depth sampled upright.

#include "ScanFileImageDecodeTestSupport.h"

#include "similarity/ScanFileImage.h"
#include "similarity/ScanFileImageDecodeMethods.h"
#include "similarity/ScanFileImageDecodePng.h"

namespace {

using decodetest::RunTool;

// One pixel colour and opacity over a whole picture.
platform::PngImage Uniform(int colourType, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
{
    // Builds a 30x2 picture: three colour bytes and one alpha byte per pixel, so the alpha size is
    // the pixel count.
    platform::PngImage png;
    png.Create(30, 2);
    png.CreateAlpha();
    png.ColorType = colourType;
    for (size_t p = 0; p < png.Alpha.size(); ++p) {
        png.Bgr[3 * p] = blue;
        png.Bgr[3 * p + 1] = green;
        png.Bgr[3 * p + 2] = red;
        png.Alpha[p] = alpha;
    }
    return png;
}

TEST(AlphaOnWhite, BlendsEachValueOverWhite)
{
    for (int v = 0; v < 256; ++v) {
        // Alpha 0 gives white for any value, and alpha 255 leaves the value unchanged. At alpha
        // 128, black blends to 127 and white stays 255.
        EXPECT_EQ(AlphaOnWhiteTable[0][size_t(v)], 255);
        EXPECT_EQ(AlphaOnWhiteTable[255][size_t(v)], v);
    }
    EXPECT_EQ(AlphaOnWhiteTable[128][0], 127);
    EXPECT_EQ(AlphaOnWhiteTable[128][255], 255);

    struct Case {
        const char* name;
        int colourType;
        uint8_t blue, green, red, alpha;
        uint8_t expected;
    };
    // The expected grey weighs red 3, green 6 and blue 1 out of 10. For the opaque colour that is
    // (600 + 600 + 10) / 10 = 121.
    const Case cases[] = {
        {"transparent colour", 6, 10, 100, 200, 0, 255},
        {"opaque colour", 6, 10, 100, 200, 255, (3 * 200 + 6 * 100 + 10) / 10},
        {"half-transparent grey", 4, 0, 0, 0, 128, 127},
        {"opaque grey", 4, 77, 77, 77, 255, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PngImage png = Uniform(c.colourType, c.blue, c.green, c.red, c.alpha);
        if (c.colourType == 6) {
            // After blending, every byte of the colour buffer must hold the same grey, so the
            // three channel bytes of each pixel are compared.
            BlendRgbaToGreyOnWhite(png);
            for (const uint8_t byte : png.Bgr)
                ASSERT_EQ(byte, c.expected);
        } else {
            // Grey blends into one byte a pixel at the front of each row.
            BlendGreyAlphaOnWhite(png);
            for (int y = 0; y < png.Height; ++y)
                for (int x = 0; x < png.Width; ++x)
                    ASSERT_EQ(png.Bgr[size_t(y * png.Width * 3 + x)], c.expected) << x << "," << y;
        }
    }
}

class ScanFileImageDecodePng : public decodetest::DecodeFixture {};

TEST_F(ScanFileImageDecodePng, EveryColourTypeAndDepthIsSampledUpright)
{
    struct Case {
        int colourType;
        int depth;
    };
    // Pairs of PNG colour type and bit depth, each written from the same half-white, half-black
    // picture.
    const Case cases[] = {{0, 1}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 8}, {3, 4}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    for (const Case& c : cases) {
        const QString name = QStringLiteral("type%1-depth%2.png").arg(c.colourType).arg(c.depth);
        SCOPED_TRACE(name.toStdString());
        const QString path =
            Convert(name, HalfWhiteHalfBlack(48, 48) + QStringList{QStringLiteral("-define"),
                                                                   QStringLiteral("png:color-type=%1").arg(c.colourType),
                                                                   QStringLiteral("-define"),
                                                                   QStringLiteral("png:bit-depth=%1").arg(c.depth)});
        // The file is checked to really carry the requested type and depth in its header, since
        // the converter could otherwise pick its own.
        ASSERT_EQ(RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]"), path}).out,
                  QStringLiteral("%1 %2").arg(c.colourType).arg(c.depth).toLatin1());
        // An empty hash skips the case, so only a case that yields a hash is checked.
        if (Hash(path).empty())
            continue;
        // Dark below means the black half was sampled at the bottom, so the picture was read
        // upright.
        EXPECT_TRUE(DarkBelow());
        EXPECT_EQ(work->Sampler.InfoWidth(), 48);
        // The bits per pixel must match what PngBitsPerPixel computes from the header's depth and
        // colour type.
        EXPECT_EQ(work->Sampler.InfoBitsPerPixel(),
                  ScanFileImage::PngBitsPerPixel(uint8_t(c.depth), uint8_t(c.colourType)));
        EXPECT_EQ(work->Sampler.InfoCodecId(), 61);
    }
}

TEST_F(ScanFileImageDecodePng, TransparencyIsSampledOverWhite)
{
    struct Case {
        QString name;
        QString colour;
        QString type;
        size_t bin; // where every cell's mean brightness falls
    };
    // The bin is brightness divided by 4. White gives 255/4 = 63, red 76/4 = 19, and
    // half-transparent black, blended to 127, gives 127/4 = 31.
    const Case cases[] = {
        {QStringLiteral("transparent.png"), QStringLiteral("none"), QStringLiteral("PNG32:"), 63},
        // Opaque red: its grey, 3 x 255 / 10.
        {QStringLiteral("red.png"), QStringLiteral("rgba(255,0,0,1)"), QStringLiteral("PNG32:"), 76 / 4},
        {QStringLiteral("half-black.png"), QStringLiteral("graya(0,0.50196)"), QString(), 127 / 4},
        // GIF transparency is composed over white too.
        {QStringLiteral("transparent.gif"), QStringLiteral("none"), QString(), 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = Convert(c.name,
                                     {QStringLiteral("-size"), QStringLiteral("48x48"), QStringLiteral("xc:") + c.colour},
                                     c.type);
        const std::vector<uint64_t> hashes = Hash(path);
        if (hashes.empty())
            continue;
        // All 576 cells fall in the one bin, so the histogram hash has only that bin's bit set.
        EXPECT_EQ(work->Sampler.Histogram()[c.bin], 576u);
        EXPECT_EQ(hashes[kHistogramHash], uint64_t(1) << c.bin);
    }
}

} // namespace
