#include "similarity/Videohash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace {

struct Rgb {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
};

using PixelFunction = std::function<Rgb(int32_t x, int32_t y)>;

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    std::memcpy(b.data() + at, &v, 2);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// A BMP file image as the decoder hands frames over: file header, info
// header, (for 8 bits a grey palette), rows bottom-up padded to 4 bytes.
// `pixel` takes y from the top; 8-bit frames keep the green value.
std::vector<uint8_t> MakeFrame(int32_t width, int32_t height, int32_t bits, const PixelFunction& pixel)
{
    const int32_t bytes = bits / 8;
    const uint32_t stride = (uint32_t(width * bytes) + 3) & ~3u;
    const uint32_t palette = bits == 8 ? 1024 : 0;
    const uint32_t offset = 54 + palette;
    const uint32_t imageSize = stride * uint32_t(height);
    std::vector<uint8_t> b(offset + imageSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(width));
    put32(b, 22, uint32_t(height));
    put16(b, 26, 1);
    put16(b, 28, uint16_t(bits));
    put32(b, 34, imageSize);
    for (uint32_t i = 0; i < palette / 4; ++i)
        put32(b, 54 + 4 * i, i * 0x010101u);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = b.data() + offset + size_t(height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const Rgb p = pixel(x, y);
            uint8_t* out = row + size_t(x) * size_t(bytes);
            if (bytes == 1) {
                out[0] = p.G;
            } else {
                out[0] = p.B;
                out[1] = p.G;
                out[2] = p.R;
            }
        }
    }
    return b;
}

Rgb Grey(int v)
{
    return {uint8_t(v), uint8_t(v), uint8_t(v)};
}

// A picture with structure everywhere and no dark edge: slopes, a disc and
// a stripe, none of it symmetric.
Rgb Scene(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const double u = double(x) / width, v = double(y) / height;
    const double dx = u - 0.3, dy = v - 0.35;
    int r = 40 + int(150 * u), g = 60 + int(120 * v), bl = 90;
    if (dx * dx + dy * dy < 0.04)
        g = 230;
    if (u > 0.7 && v > 0.2 && v < 0.45)
        r = 250, bl = 20;
    return {uint8_t(r), uint8_t(g), uint8_t(bl)};
}

struct Hashed {
    TFrameCheck Check;
    sMatrixI Grid{kVideoGridSize, kVideoGridSize};
};

constexpr uint32_t kUntouched = 0xA5A5A5A5u;

Hashed Hash(TVideoHasher& hasher, const std::vector<uint8_t>& frame, int32_t rotation = 0, bool checkDark = true,
            bool hash = true)
{
    Hashed out;
    out.Check.Hash = kUntouched;
    hasher.ComputeFrameHash(frame.data(), frame.size(), rotation, &out.Check, checkDark, hash);
    out.Grid = hasher.Dct().SampleGrid;
    return out;
}

TEST(VideoFrameHash, BlackBarsAreLeftOutAndAThinPictureHasNoHash)
{
    TVideoHasher hasher;
    const auto scene = [](int32_t x, int32_t y) { return Scene(x, y, 640, 360); };
    const Hashed plain = Hash(hasher, MakeFrame(640, 360, 24, scene));
    ASSERT_EQ(plain.Check.Status, 1);
    EXPECT_EQ(plain.Check.DarkState, 0);

    // The same picture letterboxed: 60 black rows above and below.
    const Hashed boxed = Hash(hasher, MakeFrame(640, 480, 24, [&](int32_t x, int32_t y) {
                                  return y < 60 || y >= 420 ? Grey(3) : scene(x, y - 60);
                              }));
    EXPECT_EQ(boxed.Check.Status, 1);
    EXPECT_EQ(boxed.Check.Hash, plain.Check.Hash);
    EXPECT_EQ(boxed.Grid, plain.Grid);

    // Black over 62.5 % of the height: the picture is too small to judge,
    // and neither the hash nor the dark state is written.
    const Hashed thin = Hash(hasher, MakeFrame(640, 480, 24, [&](int32_t x, int32_t y) {
                                 return y < 150 || y >= 330 ? Grey(0) : scene(x, y);
                             }));
    EXPECT_EQ(thin.Check.Status, 2);
    EXPECT_EQ(thin.Check.Hash, kUntouched);
    EXPECT_EQ(thin.Check.DarkState, -1);
}

TEST(VideoFrameHash, CellsAreSampledWithTheStepAndEdgeWeights)
{
    // Every fourth column (x % 4 == 0) is grey 50, the others 100: a reader
    // that visits skipped columns sums more.
    const auto columns = [](int32_t x, int32_t) { return Grey(x % 4 == 0 ? 50 : 100); };
    struct Case {
        const char* Name;
        int32_t Width;
        int32_t Height;
        int32_t Row;
        int32_t Col;
        int32_t Expected;
    };
    const Case cases[] = {
        // 640 wide, step 1: cell 40 x 22.5, rows 0..21 whole and row 22 at
        // half weight; a row reads 10 columns of 500 and 30 of 1000.
        {"640 every pixel", 640, 360, 0, 0, 22 * 35000 + 17500},
        // 1920 x 1080: steps 4 and 2; cell 0 covers columns 0..119 and rows
        // 0..67, read at columns 0, 4, ... 116 and rows 0, 2, ... 66.
        {"1920 every fourth column", 1920, 1080, 0, 0, 34 * 30 * 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TVideoHasher hasher;
        const Hashed h = Hash(hasher, MakeFrame(c.Width, c.Height, 24, columns));
        EXPECT_EQ(h.Grid[c.Row][c.Col], c.Expected);
    }

    // 100 x 100, cells of 6.25 pixels: column 6 (grey 200, value 2000) lies
    // a quarter in cell 0 and three quarters in cell 1; the others are grey
    // 100 (value 1000). Row 6 likewise weighs 0.25 in cell row 0.
    for (const int32_t bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const int32_t scale = bits == 24 ? 10 : 1;
        TVideoHasher hasher;
        const Hashed h =
            Hash(hasher, MakeFrame(100, 100, bits, [](int32_t x, int32_t) { return Grey(x == 6 ? 200 : 100); }));
        const int32_t row0 = scale * (6 * 100) + int32_t(scale * 200 * 0.25f);
        const int32_t row1 = int32_t(scale * 200 * 0.75f) + scale * 5 * 100 + int32_t(scale * 100 * 0.5f);
        EXPECT_EQ(h.Grid[0][0], 6 * row0 + int32_t(float(row0) * 0.25f));
        EXPECT_EQ(h.Grid[0][1], 6 * row1 + int32_t(float(row1) * 0.25f));
        // The last cell starts at 93.75 and ends on column and row 99 in full.
        const int32_t last = int32_t(scale * 100 * 0.25f) + scale * 6 * 100;
        EXPECT_EQ(h.Grid[15][15], int32_t(float(last) * 0.25f) + 6 * last);
    }
}

TEST(VideoFrameHash, AQuarterTurnedFrameHashedWithItsRotationMatchesTheUpright)
{
    const auto scene = [](int32_t x, int32_t y) { return Scene(x, y, 480, 480); };
    TVideoHasher hasher;
    const Hashed upright = Hash(hasher, MakeFrame(480, 480, 24, scene));
    ASSERT_EQ(upright.Check.Status, 1);
    // Turned a quarter counter-clockwise: the new (x, y) shows the old
    // (479 - y, x).
    const auto turned = MakeFrame(480, 480, 24, [&](int32_t x, int32_t y) { return scene(479 - y, x); });
    EXPECT_EQ(Hash(hasher, turned, 90).Check.Hash, upright.Check.Hash);
    EXPECT_NE(Hash(hasher, turned, 0).Check.Hash, upright.Check.Hash);
    EXPECT_NE(Hash(hasher, turned, 270).Check.Hash, upright.Check.Hash);
}

TEST(VideoFrameHash, UniformFramesAreFlaggedWhenAsked)
{
    TVideoHasher hasher;
    // All black: no picture, so the dark state keeps the caller's -1.
    const Hashed black = Hash(hasher, MakeFrame(320, 240, 24, [](int32_t, int32_t) { return Grey(0); }));
    EXPECT_EQ(black.Check.Status, 2);
    EXPECT_EQ(black.Check.DarkState, -1);
    EXPECT_EQ(black.Check.Hash, kUntouched);

    // Mostly grey 128 with a small bright patch (5 % of the picture): flagged,
    // and hashed like any other frame.
    const auto mostlyGrey = MakeFrame(320, 240, 24, [](int32_t x, int32_t y) {
        return x > 40 && x < 112 && y > 20 && y < 56 ? Grey(250) : Grey(120 + (x + y) % 7);
    });
    const Hashed grey = Hash(hasher, mostlyGrey);
    EXPECT_EQ(grey.Check.DarkState, 1);
    EXPECT_NE(grey.Check.Hash, kUntouched);
    EXPECT_EQ(grey.Check.Status, FrameHashStatus(grey.Check.Hash));

    // A flat grey frame has only a DC term: no bit is set, so no hash.
    const Hashed flat = Hash(hasher, MakeFrame(320, 240, 24, [](int32_t, int32_t) { return Grey(90); }));
    EXPECT_EQ(flat.Check.DarkState, 1);
    EXPECT_EQ(flat.Check.Hash, 0u);
    EXPECT_EQ(flat.Check.Status, 2);

    // Without the hash only the dark state is written.
    TFrameCheck onlyDark;
    onlyDark.Hash = kUntouched;
    hasher.ComputeFrameHash(mostlyGrey.data(), mostlyGrey.size(), 0, &onlyDark, true, false);
    EXPECT_EQ(onlyDark.DarkState, 1);
    EXPECT_EQ(onlyDark.Status, 0);
    EXPECT_EQ(onlyDark.Hash, kUntouched);
}

TEST(VideoFrameHash, StatusKeepsFourToTwentyEightBitsAndNeverTheFlatBlockValue)
{
    struct Case {
        uint32_t Hash;
        uint8_t Status;
    };
    const Case cases[] = {
        {0x00000000u, 2}, {0x00000007u, 2}, {0x0000000Fu, 1}, {0x0FFFFFFFu, 1},
        {0x1FFFFFFFu, 2}, {0xFFFFFFFFu, 2}, {0xFEFEFEFEu, 2}, {0xFEFEFEFCu, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameHashStatus(c.Hash), c.Status) << std::hex << c.Hash;
}

TEST(VideoFrameHash, EachHashBitIsTheMarkOfItsCoefficient)
{
    // One cosine of the transform's basis gives one large coefficient; in its
    // 4 x 4 block only that one lies above the mean, so of the bits taken
    // from that block only its own is set.
    struct Position {
        int32_t Row;
        int32_t Col;
    };
    const Position bits[32] = {
        {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3},
        {3, 0}, {3, 1}, {3, 2}, {3, 3}, {0, 4}, {1, 4}, {4, 0}, {4, 1}, {0, 5}, {1, 5}, {5, 0},
        {5, 1}, {2, 4}, {4, 2}, {2, 5}, {5, 2}, {4, 3}, {3, 4}, {5, 3}, {3, 5}, {4, 4},
    };
    VideoHashDct dct;
    for (int32_t k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        const Position p = bits[k];
        for (int32_t r = 0; r < kVideoGridSize; ++r)
            for (int32_t c = 0; c < kVideoGridSize; ++c)
                dct.SampleGrid[r][c] = 50000 + int32_t(std::lround(
                                                   20000.0 * std::cos((2 * r + 1) * p.Row * std::numbers::pi / 32) *
                                                   std::cos((2 * c + 1) * p.Col * std::numbers::pi / 32)));
        const uint32_t hash = VideoGridHash(dct, 0);
        EXPECT_TRUE(hash & (1u << k));
        for (int32_t other = 0; other < 32; ++other)
            if (other != k && bits[other].Row / 4 == p.Row / 4 && bits[other].Col / 4 == p.Col / 4) {
                EXPECT_FALSE(hash & (1u << other)) << other;
            }
    }
}

TEST(VideoFrameHash, FramesItCannotReadGetNoHashInsteadOfThePreviousOne)
{
    TVideoHasher hasher;
    const auto good = MakeFrame(160, 120, 24, [](int32_t x, int32_t y) { return Scene(x, y, 160, 120); });
    ASSERT_EQ(Hash(hasher, good).Check.Status, 1);

    auto cut = good;
    cut.resize(cut.size() / 2);
    const auto deep = MakeFrame(160, 120, 32, [](int32_t x, int32_t y) { return Scene(x, y, 160, 120); });
    auto notBmp = good;
    notBmp[0] = 'X';
    const std::vector<uint8_t>* unreadable[] = {&cut, &deep, &notBmp};
    for (const std::vector<uint8_t>* frame : unreadable) {
        const Hashed h = Hash(hasher, *frame);
        EXPECT_EQ(h.Check.Status, 2);
        EXPECT_EQ(h.Check.Hash, kUntouched);
    }
    TFrameCheck none;
    hasher.ComputeFrameHash(nullptr, 0, 0, &none, true, true);
    EXPECT_EQ(none.Status, 2);
}

} // namespace
