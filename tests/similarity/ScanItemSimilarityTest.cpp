/*
 * Tests how pairs of scan items are judged alike: images by their fingerprint and its turned,
 * mirrored and negative forms, audio by far blocks of sub-hash words, the percent degree for each
 * pool kind and level, and equal bytes on disk. Both fixtures install the file pair services as
 * the global pair services in SetUp and clear them in TearDown. Items are built in four work
 * lists, one for each kind, and all four lists share one set of forced pairs. The cases expect a
 * forced pair to be reported as not similar even when its hashes are identical.
 */
#include "model/ScanItemSimilarity.h"

#include "engine/ScanFileXTestSupport.h"
#include "foundation/ContentHash.h"
#include "model/ScanItemMediaTestSupport.h"
#include "similarity/Imagehash.h"
#include "similarity/ScanFileImageLevels.h"
#include "similarity/ScanFilePairServices.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

using mediatest::Media;

namespace {

// Builds a mask of the lowest count bits, clamped at both ends because shifting a 64-bit value by
// 64 is undefined. For example, a count of 3 gives 0b111, a count of 0 or less gives 0, and 64 or
// more gives all ones. XOR with this mask changes exactly count bits.
uint64_t lowBits(int32_t count)
{
    return count <= 0 ? 0 : count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

// A work list whose scan keeps forced pairs.
using ForcedPairs = std::set<std::pair<const TScanItem*, const TScanItem*>>;

// Work list that answers IsForcedPair by looking the pair up in the shared set in either order.
// Forced is dereferenced without a check, so it must be set before any comparison.
class ForcingDevice : public mediatest::ParamsDevice {
public:
    // Null until SimilarityFixture::SetUp points it at the fixture's set.
    const ForcedPairs* Forced = nullptr;

    bool IsForcedPair(const TScanItem& a, const TScanItem& b) const override
    {
        return Forced->count({&a, &b}) || Forced->count({&b, &a});
    }
};

using Fingerprint = std::array<uint64_t, kImageSubHashCount>;

// A fingerprint whose main hash and its turned and mirrored forms lie far
// from each other, as those of a real picture do.
Fingerprint BaseFingerprint()
{
    // Fixed values filled in slot order, so every run compares the same fingerprint.
    return {0x0123456789abcdefull, 0xfedcba9876543210ull, 0x0f1e2d3c4b5a6978ull, 0x5555aaaa3333ccccull,
            0x9696969669696969ull, 0x00ff00ff0f0f0f0full, 0xf0f0f0f0ff00ff00ull, 0x3c3c3c3cc3c3c3c3ull,
            0x0000ffff0000ffffull, 0xcccc3333aaaa5555ull};
}

class SimilarityFixture : public mediatest::MediaItemFixture {
protected:
    void SetUp() override
    {
        MediaItemFixture::SetUp();
        gScanItemPairServices.store(ScanFilePairServices());
        // Each list's Kind equals its index, so ItemOf can use lists[kind] directly. Every list
        // points at the same forced set.
        for (size_t kind = 0; kind < lists.size(); ++kind) {
            lists[kind].Kind = int8_t(kind);
            lists[kind].Forced = &forced;
        }
    }
    void TearDown() override
    {
        // Cleared before the base teardown so that no pair services stay installed once the
        // fixture's items are gone.
        gScanItemPairServices.store(nullptr);
        MediaItemFixture::TearDown();
    }

    // Items are held through unique_ptr in a growing vector, so the returned reference stays valid
    // as more items are added. The kind must index one of the four lists.
    TScanItem& ItemOf(int8_t kind, const QString& name, uint64_t size = 1000, const Media& media = {})
    {
        items.push_back(nullptr);
        TFoundFile found = Found(QStringLiteral("/media"), name, size);
        items.back() = std::make_unique<TScanItem>(lists[size_t(kind)], found, false);
        SetMedia(*items.back(), media);
        return *items.back();
    }

    TScanItem& Image(const QString& name, const Fingerprint& fp, uint64_t size = 1000,
                     const Media& media = {640, 480})
    {
        TScanItem& item = ItemOf(skImage, name, size, media);
        // The sub-hash and a buffer of the image count must both exist before the fingerprint can
        // be copied in.
        item.CreateSubHash();
        item.AllocSubHashBuffer(kImageSubHashCount);
        std::copy(fp.begin(), fp.end(), item.SubHashBuffer()->Hashes().begin());
        return item;
    }

    TScanItem& Audio(const QString& name, const std::array<uint32_t, kAudioSubHashWords>& words, uint64_t size = 1000,
                     const Media& media = {0, 0, 0, 44100, 0, 200000, 86018})
    {
        TScanItem& item = ItemOf(skAudio, name, size, media);
        // Same order as for images, with a buffer of kAudioSubHashWords words.
        item.CreateSubHash();
        item.AllocSubHashBuffer(kAudioSubHashWords);
        std::copy(words.begin(), words.end(), item.SubHashBuffer()->Words().begin());
        return item;
    }

    // One work list per pool kind.
    std::array<ForcingDevice, 4> lists;
    // Pairs added here by a test become forced in every list at once.
    ForcedPairs forced;
};

// A deterministic linear congruential sequence, seeded with 12345 and wrapping modulo 2^32, so the
// words look unrelated to each other but repeat exactly on every run.
std::array<uint32_t, kAudioSubHashWords> AudioWords()
{
    std::array<uint32_t, kAudioSubHashWords> words{};
    uint32_t state = 12345;
    for (uint32_t& w : words) {
        state = state * 1664525u + 1013904223u;
        w = state;
    }
    return words;
}

TEST_F(SimilarityFixture, ImagePairsByFingerprintVariantsNegativesAndForcedPairs)
{
    const Fingerprint a = BaseFingerprint();
    // B is A turned a quarter left: its main hash is A's turned form, and its
    // own turned forms lead round to A.
    Fingerprint turned = a;
    // The wavelet and high DCT hashes are inverted, so only the turned-form variants can bring the
    // two prints together. Each of those variants lies 2 or 3 bits from its counterpart in A.
    turned[kWaveletHash] = ~a[kWaveletHash];
    turned[kDctHash] = a[kDctHashLeft] ^ 0x3;
    turned[kDctHashHigh] = ~a[kDctHashHigh];
    turned[kDctHashLeft] = a[kDctHash180];
    turned[kDctHash180] = a[kDctHashRight] ^ 0x7; // within the variant distance
    turned[kDctHashRight] = a[kDctHash] ^ 0x30;
    Fingerprint mirrored = a;
    mirrored[kWaveletHash] = ~a[kWaveletHash];
    // The main hash is one bit from A's horizontal mirror, and its own horizontal mirror equals
    // A's main hash exactly.
    mirrored[kDctHash] = a[kDctHashFlipH] ^ 0x1;
    mirrored[kDctHashHigh] = ~a[kDctHashHigh];
    mirrored[kDctHashFlipH] = a[kDctHash];
    mirrored[kDctHashFlipV] = ~a[kDctHash];
    Fingerprint negative = a;
    negative[kDctHash] = ~a[kDctHash] ^ 0x3; // two equal bits
    // The high hash is inverted as well, so only the negative test can match this print.
    negative[kDctHashHigh] = ~a[kDctHashHigh];

    TScanItem& original = Image(QStringLiteral("a.jpg"), a);
    TScanItem& copy = Image(QStringLiteral("copy.jpg"), a);
    TScanItem& forcedCopy = Image(QStringLiteral("forced.jpg"), a);
    TScanItem& turnedItem = Image(QStringLiteral("turned.jpg"), turned);
    TScanItem& mirroredItem = Image(QStringLiteral("mirrored.jpg"), mirrored);
    TScanItem& negativeItem = Image(QStringLiteral("negative.jpg"), negative);
    // This copy has a fingerprint identical to A's, yet it is expected to be not similar under
    // every flag because the pair is forced.
    forced.insert({&original, &forcedCopy});

    const TImageCompareLimits level0 = ImageCompareLimits(0);
    // d is the level-0 variant distance. The case with a distance of 1 fails because the nearest
    // turned variant is 2 bits away.
    const int32_t d = ImageSensibility(0).VariantDistMax;
    const struct {
        const char* Name;
        TScanItem* Other;
        bool Rotations, Mirrors, Negative;
        int32_t VariantDist;
        bool Similar;
    } cases[] = {
        {"copy", &copy, false, false, false, d, true},
        {"forced copy", &forcedCopy, true, true, true, d, false},
        {"turned without rotations", &turnedItem, false, true, true, d, false},
        {"turned", &turnedItem, true, false, false, d, true},
        {"turned at level 6", &turnedItem, true, true, true, -1, false},
        {"turned, within one bit only", &turnedItem, true, false, false, 1, false},
        {"mirrored without mirrors", &mirroredItem, true, false, false, d, false},
        {"mirrored", &mirroredItem, false, true, false, d, true},
        {"negative without its flag", &negativeItem, true, true, false, d, false},
        {"negative", &negativeItem, false, false, true, d, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same answer whichever item comes first.
        EXPECT_EQ(TestSimilarImage(original, *c.Other, level0, c.VariantDist, c.Rotations, c.Mirrors, c.Negative),
                  c.Similar);
        EXPECT_EQ(TestSimilarImage(*c.Other, original, level0, c.VariantDist, c.Rotations, c.Mirrors, c.Negative),
                  c.Similar);
    }
}

TEST_F(SimilarityFixture, AudioPairsByFarBlocks)
{
    const auto words = AudioWords();
    auto oneFar = words;
    // Words 9 to 11 form block 3, which is made completely different. The pair then passes with a
    // last argument of 1 and fails with 0, and it also fails in reverse order with both arguments
    // at 0.
    for (size_t i = 9; i < 12; ++i) // block 3
        oneFar[i] = ~words[i];
    auto nearEverywhere = words;
    for (size_t i = 0; i < kAudioSubHashWords; i += 3)
        nearEverywhere[i + 2] ^= 0xff; // one word per block still matches exactly
    TScanItem& a = Audio(QStringLiteral("a.mp3"), words);
    TScanItem& far = Audio(QStringLiteral("far.mp3"), oneFar);
    TScanItem& near = Audio(QStringLiteral("near.mp3"), nearEverywhere);
    TScanItem& forcedSong = Audio(QStringLiteral("forced.mp3"), words);
    // This item has no sub-hash, so it is expected to fail in both orders.
    TScanItem& bare = ItemOf(skAudio, QStringLiteral("bare.mp3"));
    forced.insert({&forcedSong, &a});

    EXPECT_TRUE(TestSimilarAudio(a, far, 8, 1));
    EXPECT_FALSE(TestSimilarAudio(a, far, 8, 0));
    EXPECT_FALSE(TestSimilarAudio(far, a, 0, 0));
    EXPECT_TRUE(TestSimilarAudio(a, near, 0, 0));
    // The forced song has the same words as a, but it fails because the pair is forced.
    EXPECT_FALSE(TestSimilarAudio(a, forcedSong, 8, 1));
    EXPECT_FALSE(TestSimilarAudio(a, bare, 8, 8));
    EXPECT_FALSE(TestSimilarAudio(bare, a, 8, 8));
}

// Each case flips chosen bits to set the distances: D0 from the histogram hash, D1 from the block
// hash, and D2 across the main and high DCT hashes taken together as 128 bits. The table shows
// that D0 of 40 or more and D1 of 17 or more both stay at a degree of 80, while D2 of 44 or more
// stays at 42. Differing dimensions and size alone lower 100 to 98.
TEST_F(SimilarityFixture, ImageDegreeFollowsItsThreeDistanceSteps)
{
    const Fingerprint a = BaseFingerprint();
    const struct {
        int32_t D0, D1, D2;
        bool SameDimensions, SameSize;
        int32_t Degree;
    } cases[] = {
        {0, 0, 0, true, true, 100},   {0, 0, 0, false, false, 98},  {39, 0, 0, true, true, 81},
        {40, 0, 0, true, true, 80},   {41, 0, 0, true, true, 80},   {42, 0, 0, true, true, 80},
        {0, 14, 0, true, true, 86},   {0, 15, 0, true, true, 83},   {0, 16, 0, true, true, 81},
        {0, 17, 0, true, true, 80},   {0, 20, 0, true, true, 80},   {0, 21, 0, true, true, 80},
        {0, 0, 1, true, true, 98},    {0, 0, 43, true, true, 44},   {0, 0, 44, true, true, 42},
        {0, 0, 70, true, true, 42},   {64, 64, 128, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.D0 << " " << c.D1 << " " << c.D2);
        Fingerprint b = a;
        b[kHistogramHash] ^= lowBits(c.D0);
        b[kBlockHash] ^= lowBits(c.D1);
        // A D2 of 70, for example, flips all 64 bits of the main hash and 6 of the high hash.
        // Below 64, the negative count makes the second mask zero.
        b[kDctHash] ^= lowBits(std::min(c.D2, 64));
        b[kDctHashHigh] ^= lowBits(c.D2 - 64);
        TScanItem& x = Image(QStringLiteral("x.jpg"), a, 1000);
        TScanItem& y = Image(QStringLiteral("y.jpg"), b, c.SameSize ? 1000 : 999,
                             c.SameDimensions ? Media{640, 480} : Media{640, 481});
        TImageDistances distances;
        // The reported distances must equal the number of flipped bits.
        EXPECT_EQ(GetSimilarityPercent(x, y, 0, &distances), c.Degree);
        EXPECT_EQ(distances.D0, c.D0);
        EXPECT_EQ(distances.D1, c.D1);
        EXPECT_EQ(distances.D2, c.D2);
    }
}

TEST_F(SimilarityFixture, DegreeByKindLevelAndMissingSubHashes)
{
    const auto words = AudioWords();
    auto oneBit = words;
    oneBit[5] ^= 1;
    auto allBits = words;
    for (uint32_t& w : allBits)
        w = ~w;
    const Media song{0, 0, 0, 44100, 0, 200000, 86018};
    Media otherSong = song;
    // Changing rate, codec and duration, together with all bits inverted, should leave the audio
    // pair only 1 point apart from nothing.
    otherSong.Rate = 48000;
    otherSong.CodecId = 1;
    otherSong.Duration = 800000;

    const Media clip{1920, 1080, 0, 25000, 0, 60000, 27};
    Media recoded = clip;
    recoded.CodecId = 173;
    recoded.DataRate = 900000;
    Media resized = recoded;
    resized.Width = 1280;
    resized.Height = 720;
    Media slower = recoded;
    slower.Rate = 20000; // 5 frames per second fewer: 10 points
    slower.Duration = 63400; // 3 seconds once rounded
    Media apart = slower;
    apart.Rate = 1000000;

    TScanItem& song1 = Audio(QStringLiteral("a.mp3"), words, 5000, song);
    TScanItem& song2 = Audio(QStringLiteral("b.mp3"), words, 5000, song);
    TScanItem& songBit = Audio(QStringLiteral("c.mp3"), oneBit, 5000, song);
    TScanItem& songFar = Audio(QStringLiteral("d.mp3"), allBits, 4000, otherSong);
    TScanItem& songLater = Audio(QStringLiteral("e.mp3"), words, 5000, [&] { Media m = song; m.Duration += 2000; return m; }());
    TScanItem& songBare = ItemOf(skAudio, QStringLiteral("f.mp3"), 5000, song);
    TScanItem& video1 = ItemOf(skVideo, QStringLiteral("a.mp4"), 9000, clip);
    TScanItem& video2 = ItemOf(skVideo, QStringLiteral("b.mp4"), 9000, clip);
    TScanItem& videoRecoded = ItemOf(skVideo, QStringLiteral("c.mp4"), 7000, recoded);
    TScanItem& videoResized = ItemOf(skVideo, QStringLiteral("d.mp4"), 7000, resized);
    TScanItem& videoSlower = ItemOf(skVideo, QStringLiteral("e.mp4"), 7000, slower);
    TScanItem& videoApart = ItemOf(skVideo, QStringLiteral("f.mp4"), 7000, apart);
    // Only this video is given a sub-hash count in its row.
    videoApart.RowImage.Set(kTfSubHashCount, 60);
    TScanItem& imageBare = ItemOf(skImage, QStringLiteral("a.jpg"));
    TScanItem& image = Image(QStringLiteral("b.jpg"), BaseFingerprint());
    TScanItem& file1 = ItemOf(skFiles, QStringLiteral("a.bin"));
    TScanItem& file2 = ItemOf(skFiles, QStringLiteral("b.bin"));

    // The special values kSimilarityNoSubHash and kSimilarityExactPool stand for items without
    // sub-hashes and for the exact-files pool. At level 6, every kind gives 100, even when hashes
    // are missing.
    const struct {
        const char* Name;
        TScanItem* A;
        TScanItem* B;
        int32_t Level;
        int32_t Degree;
    } cases[] = {
        {"identical audio", &song1, &song2, 0, 100},
        {"one bit", &song1, &songBit, 0, 99}, // 767 x 95 / 768, truncated, + 5
        {"two seconds longer", &song1, &songLater, 0, 99},
        {"nothing alike", &song1, &songFar, 0, 1},
        {"audio without words", &song1, &songBare, 0, kSimilarityNoSubHash},
        {"identical video", &video1, &video2, 0, 100},
        {"size, codec and data rate", &video1, &videoRecoded, 0, 89},
        {"and dimensions", &video1, &videoResized, 0, 82},
        {"and rate and duration", &video1, &videoSlower, 0, 76},
        {"nothing left", &video1, &videoApart, 0, 1},
        {"image without hashes", &image, &imageBare, 0, kSimilarityNoSubHash},
        {"exact pool", &file1, &file2, 0, kSimilarityExactPool},
        {"level 6 audio", &song1, &songFar, 6, 100},
        {"level 6 image without hashes", &image, &imageBare, 6, 100},
        {"level 6 video", &video1, &videoApart, 6, 100},
        {"level 6 files", &file1, &file2, 6, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(GetSimilarityPercent(*c.A, *c.B, c.Level), c.Degree);
    }
}

// Same content on files on disk, through the identity test of the scan.
class SameContentTest : public scanfilextest::DiskItemFixture {
protected:
    void SetUp() override
    {
        DiskItemFixture::SetUp();
        gScanItemPairServices.store(ScanFilePairServices());
    }
    void TearDown() override
    {
        gScanItemPairServices.store(nullptr);
        DiskItemFixture::TearDown();
    }

    // Runs the system cmp tool silently. The result is true only if cmp exits normally with code
    // 0, which means the bytes are identical. The wait is checked, but the status is read either
    // way.
    static bool Cmp(const QString& a, const QString& b)
    {
        QProcess cmp;
        cmp.start(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
        EXPECT_TRUE(cmp.waitForFinished(60000));
        return cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
    }
};

TEST_F(SameContentTest, AgreesWithCmpAndReadsNothingWhenSizeOrInformationDiffer)
{
    using scanfilextest::RandomBytes;
    constexpr qint64 kMiB = 1024 * 1024;
    const THashSettings settings = ReadHashSettings();
    const qint64 bigSize = 60 * kMiB;
    // The offset lies past the first 4096 bytes and one block, then half a sampling gap further,
    // so the patched mark falls between sampled blocks of the 60 MiB file.
    const qint64 inGap = 4096 + settings.BlockSize + SampledHashGap(uint64_t(bigSize), settings) / 2;
    const QByteArray mark = RandomBytes(16, 8);
    const QByteArray content = RandomBytes(300000, 1);
    QByteArray lastByte = content;
    // This file differs from the content only in its final byte.
    lastByte[lastByte.size() - 1] = char(lastByte.back() ^ 1);

    const QString small = tree->Write(QStringLiteral("small.bin"), content);
    const QString smallCopy = tree->Write(QStringLiteral("small-copy.bin"), content);
    const QString smallLast = tree->Write(QStringLiteral("small-last.bin"), lastByte);
    const QString shorter = tree->Write(QStringLiteral("shorter.bin"), content.left(content.size() - 1));
    const QString big = tree->Sparse(QStringLiteral("big.img"), bigSize, 100, mark);
    const QString bigCopy = tree->Sparse(QStringLiteral("big-copy.img"), bigSize, 100, mark);
    const QString bigGap = tree->Sparse(QStringLiteral("big-gap.img"), bigSize, 100, mark);
    tree->Patch(QStringLiteral("big-gap.img"), inGap, mark);

    const struct {
        const char* Name;
        QString A, B;
        bool SampledFirst;
    } cases[] = {
        {"copy", small, smallCopy, false},
        {"last byte", small, smallLast, false},
        {"big copy", big, bigCopy, true},
        {"big, inside a sampled gap", big, bigGap, true},
        {"big, inside a sampled gap, whole first", big, bigGap, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto a = DiskItem(c.A);
        auto b = DiskItem(c.B);
        // Every case must agree with cmp, both when the sample is tried first and when whole files
        // are read, including the mark hidden inside a gap.
        EXPECT_EQ(IsSameContent(*a, *b, c.SampledFirst, nullptr), Cmp(c.A, c.B));
    }

    // Different sizes, or images whose information differs: no byte is read.
    device.Kind = skImage;
    auto a = DiskItem(tree->Write(QStringLiteral("info-a.bin"), content));
    auto b = DiskItem(shorter);
    auto c = DiskItem(tree->Write(QStringLiteral("info-c.bin"), content));
    // As images, all three items claim information; a and b differ in size, and c is given a
    // different height.
    for (TScanItem* item : {a.get(), b.get(), c.get()}) {
        item->RowImage.Set(kTfHasInfo, 1);
        item->RowImage.Set(kTfWidth, 640);
        item->RowImage.Set(kTfHeight, 480);
    }
    c->RowImage.Set(kTfHeight, 481);
    // Counts the bytes read from this point on.
    scanfilextest::ReadCounter read;
    EXPECT_FALSE(IsSameContent(*a, *b, false, nullptr));
    EXPECT_FALSE(IsSameContent(*a, *c, false, nullptr));
    EXPECT_EQ(read.Bytes(), 0u);
    // Without information on one side the files are read.
    c->RowImage.Set(kTfHasInfo, 0);
    EXPECT_TRUE(IsSameContent(*a, *c, false, nullptr));
    EXPECT_GT(read.Bytes(), 0u);
}

} // namespace
