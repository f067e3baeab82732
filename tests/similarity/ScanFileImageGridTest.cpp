#include "similarity/ScanFileImageGrid.h"

#include "decode/MediaInfoRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

namespace {

// A picture held as decoders hand it over: the bottom row first in memory,
// each row `stride` bytes on from the one below it.
struct Picture {
    int32_t Width;
    int32_t Height;
    int32_t Bytes;
    std::vector<uint8_t> Pixels;

    Picture(int32_t width, int32_t height, int32_t bytes = 1, uint8_t fill = 0)
        : Width(width), Height(height), Bytes(bytes), Pixels(size_t(width) * size_t(height) * size_t(bytes), fill)
    {
    }
    int32_t Stride() const { return Width * Bytes; }
    // The pixel in column x of row y counted from the top, as a viewer shows it.
    uint8_t* At(int32_t x, int32_t y)
    {
        return Pixels.data() + (size_t(Height - 1 - y) * size_t(Width) + size_t(x)) * size_t(Bytes);
    }
};

// A grey picture drawn by `value(x, y)`, y counted from the top.
Picture Drawn(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& value)
{
    Picture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *picture.At(x, y) = value(x, y);
    return picture;
}

struct Sampled {
    sMatrixI Grid{24, 24};
    std::array<uint32_t, 64> Histogram{};
    int32_t StepX = 0;
    int32_t StepY = 0;
    bool Point = false;
};

Sampled Sample(Picture& picture, int32_t angle = 0, int32_t margin = 0, uint32_t mode = 0)
{
    TImageHash hasher;
    TImageGridSampler sampler(hasher, margin, mode);
    EXPECT_FALSE(sampler.SetImage2GridSource(picture.Pixels.data(), picture.Stride(), picture.Bytes * 8,
                                             picture.Width, picture.Height, 0, 0, nullptr));
    sampler.Image2Grid(angle);
    return {hasher.Grid(), sampler.Histogram(), sampler.StepX(), sampler.StepY(), sampler.PointSampled()};
}

uint32_t Cells(const std::array<uint32_t, 64>& histogram)
{
    return std::accumulate(histogram.begin(), histogram.end(), 0u);
}

struct LayoutCase {
    int32_t Width, Height;
    int32_t Margin;
    uint32_t Mode;
    bool Point;
    int32_t StepX, StepY;
};

class ImageGridLayout : public testing::TestWithParam<LayoutCase> {};

// Small or narrow pictures are weighed by area, large ones point-sampled with
// steps that keep about 45 samples per cell side.
TEST_P(ImageGridLayout, ChoosesModeAndSteps)
{
    const LayoutCase& c = GetParam();
    Picture picture(c.Width, c.Height, 1, 200);
    const Sampled s = Sample(picture, 0, c.Margin, c.Mode);
    EXPECT_EQ(s.Point, c.Point);
    EXPECT_EQ(s.StepX, c.StepX);
    EXPECT_EQ(s.StepY, c.StepY);
    // Every cell of an even picture lands in the histogram near its grey.
    EXPECT_EQ(s.Histogram[49] + s.Histogram[50], 576u);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageGridLayout,
                         testing::Values(LayoutCase{24, 24, 25, 2, false, 1, 1},
                                         LayoutCase{1000, 1000, 0, 0, true, 1, 1},
                                         LayoutCase{1000, 999, 0, 0, false, 1, 1},
                                         LayoutCase{5000, 800, 0, 0, false, 5, 1},
                                         LayoutCase{1632, 1632, 0, 0, true, 2, 2},
                                         LayoutCase{1000, 1200, 10, 0, false, 1, 1}));

TEST(ImageGrid, PointCellsTileThePictureWithoutGapOrOverlap)
{
    Picture picture(1000, 1000, 1, 200);
    const Sampled s = Sample(picture);
    int64_t total = 0;
    for (const int32_t v : s.Grid.Cells())
        total += v;
    EXPECT_EQ(total, 200LL * 1000 * 1000);
    // Columns are 41 or 42 pixels wide, the first row 41 pixels high.
    EXPECT_EQ(s.Grid[0][0], 200 * 41 * 41);
    EXPECT_EQ(s.Grid[0][1], 200 * 41 * 42);
    EXPECT_EQ(s.Histogram[50], 576u);
}

TEST(ImageGrid, AreaCellsWeighThePixelsTheyCut)
{
    // Cell (0, 0) of 100 x 100 covers pixels 0 to 4, the fifth at a sixth.
    Picture picture(100, 100, 1, 200);
    const Sampled s = Sample(picture);
    EXPECT_EQ(s.Grid[0][0], 3470);
    EXPECT_GE(s.Histogram[49], 1u);
    EXPECT_EQ(Cells(s.Histogram), 576u);

    // A 24 x 24 picture is its own grid, whatever the border asked for.
    Picture small = Drawn(24, 24, [](int32_t x, int32_t y) { return uint8_t(x * 10 + y); });
    const Sampled t = Sample(small, 0, 25, 2);
    for (int32_t i = 0; i < 24; ++i)
        for (int32_t j = 0; j < 24; ++j)
            ASSERT_EQ(t.Grid[i][j], j * 10 + (23 - i)) << i << "," << j;
}

TEST(ImageGrid, ColourPixelsCountTenTimesTheirBrightness)
{
    for (const int32_t bytes : {3, 4}) {
        Picture picture(24, 24, bytes);
        for (size_t p = 0; p < picture.Pixels.size(); p += size_t(bytes)) {
            picture.Pixels[p] = 10;     // blue
            picture.Pixels[p + 1] = 20; // green
            picture.Pixels[p + 2] = 30; // red
            if (bytes == 4)
                picture.Pixels[p + 3] = 255; // not read
        }
        const Sampled s = Sample(picture);
        EXPECT_EQ(s.Grid[5][7], 3 * 30 + 6 * 20 + 10) << bytes;
        EXPECT_EQ(s.Histogram[22 / 4], 576u) << bytes;
    }
}

struct MarginCase {
    int32_t Width, Height;
    int32_t Margin;
    uint32_t Mode;
    int32_t Left, Top, CropWidth, CropHeight; // top counted from the buffer's row 0
};

class ImageGridMargin : public testing::TestWithParam<MarginCase> {};

// Bright outside the expected crop and on its outermost ring, dark within:
// a crop too large lights inner cells or the whole grid, one too small
// leaves the edge cells dark.
TEST_P(ImageGridMargin, CutsTheBorder)
{
    const MarginCase& c = GetParam();
    Picture picture(c.Width, c.Height, 1, 250);
    for (int32_t row = c.Top + 1; row < c.Top + c.CropHeight - 1; ++row)
        for (int32_t x = c.Left + 1; x < c.Left + c.CropWidth - 1; ++x)
            picture.Pixels[size_t(row) * size_t(c.Width) + size_t(x)] = 0;
    const Sampled s = Sample(picture, 0, c.Margin, c.Mode);
    for (int32_t k = 0; k < 24; ++k) {
        EXPECT_GT(s.Grid[k][0], 0) << k;
        EXPECT_GT(s.Grid[k][23], 0) << k;
        EXPECT_GT(s.Grid[0][k], 0) << k;
        EXPECT_GT(s.Grid[23][k], 0) << k;
    }
    for (int32_t i = 1; i < 23; ++i)
        for (int32_t j = 1; j < 23; ++j)
            ASSERT_EQ(s.Grid[i][j], 0) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(Borders, ImageGridMargin,
                         testing::Values(MarginCase{100, 1000, 25, 2, 38, 250, 24, 500},
                                         MarginCase{640, 480, 10, 0, 64, 48, 512, 384},
                                         MarginCase{640, 480, 10, 1, 48, 48, 544, 384},
                                         MarginCase{1000, 100, 10, 2, 100, 38, 800, 24},
                                         MarginCase{200, 150, -5, 0, 0, 0, 200, 150}));

// Turning the grid by the stored angle gives the upright picture's grid.
TEST(ImageGrid, TurnsTheGridUpright)
{
    const int32_t n = 48;
    auto upright = [](int32_t x, int32_t y) { return uint8_t((x * 5 + y * y) % 251 + (x > 30 ? 3 : 0)); };
    Picture reference = Drawn(n, n, upright);
    const sMatrixI expected = Sample(reference).Grid;

    struct Stored {
        int32_t Angle;
        std::function<uint8_t(int32_t, int32_t)> Value;
    };
    const std::vector<Stored> stored = {
        {270, [&](int32_t x, int32_t y) { return upright(n - 1 - y, x); }}, // EXIF 6
        {-90, [&](int32_t x, int32_t y) { return upright(n - 1 - y, x); }},
        {90, [&](int32_t x, int32_t y) { return upright(y, n - 1 - x); }}, // EXIF 8
        {180, [&](int32_t x, int32_t y) { return upright(n - 1 - x, n - 1 - y); }},
        {630, [&](int32_t x, int32_t y) { return upright(n - 1 - y, x); }},
    };
    for (const Stored& s : stored) {
        Picture picture = Drawn(n, n, s.Value);
        EXPECT_EQ(Sample(picture, s.Angle).Grid, expected) << s.Angle;
    }
    // Mirrored orientations arrive as angle 0: the grid stays as sampled.
    Picture mirrored = Drawn(n, n, [&](int32_t x, int32_t y) { return upright(n - 1 - x, y); });
    EXPECT_NE(Sample(mirrored, 0).Grid, expected);
}

TEST(ImageGrid, CarriesTheDecodersInformationAndRefusesOtherDepths)
{
    TImageHash hasher;
    TImageGridSampler sampler(hasher, 0, 0);
    std::vector<uint8_t> pixels(48 * 24 * 4, 0);

    MediaInfoRecord info;
    info.Width = 30;
    info.Height = 40;
    info.BitsPerPixel = 12;
    info.Rotation = 270;
    info.CodecId = 61;
    EXPECT_FALSE(sampler.SetImage2GridSource(pixels.data(), 48 * 3, 24, 48, 24, 0, 7, &info));
    EXPECT_EQ(sampler.InfoWidth(), 30);
    EXPECT_EQ(sampler.InfoHeight(), 40);
    EXPECT_EQ(sampler.InfoBitsPerPixel(), 12);
    EXPECT_EQ(sampler.InfoRotation(), 270);
    EXPECT_EQ(sampler.InfoCodecId(), 61);

    for (const int32_t bits : {1, 4, 15, 16, 48, 0}) {
        EXPECT_TRUE(sampler.SetImage2GridSource(pixels.data(), 48, bits, 33, 33, 90, 5, nullptr)) << bits;
        EXPECT_EQ(sampler.InfoWidth(), 30) << bits;
    }

    EXPECT_FALSE(sampler.SetImage2GridSource(pixels.data(), 48 * 4, 32, 48, 24, 90, 7, nullptr));
    EXPECT_EQ(sampler.InfoWidth(), 48);
    EXPECT_EQ(sampler.InfoHeight(), 24);
    EXPECT_EQ(sampler.InfoBitsPerPixel(), 32);
    EXPECT_EQ(sampler.InfoRotation(), 90);
    EXPECT_EQ(sampler.InfoCodecId(), 7);
}

} // namespace
