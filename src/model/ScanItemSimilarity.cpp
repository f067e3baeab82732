/*
 * Similarity tests and degree scores of image, video and audio pairs, and the test for identical
 * content. The image and audio tests read each item's sub-hash buffer. The fingerprint comparison
 * and the content hashing are left to gScanItemPairServices, which this file defines.
 * TestSimilarImage first asks those services, then tries turned, mirrored and negative variants of
 * the main hash. GetSimilarityPercent turns a pair into a degree, at most 100. IsSameContent
 * rejects pairs by size and media information before any hashing.
 */
#include "model/ScanItemSimilarity.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemMediaValues.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <span>

std::atomic<TScanItemPairServices*> gScanItemPairServices{nullptr};

namespace {

// Places of the image sub-hashes that these tests read.
enum : size_t {
    kHistogram = 0,
    kBlock = 1,
    kMainLow = 3,
    kMainHigh = 4,
    kTurnedFirst = 5, // 5, 6, 7: the main hash of the picture turned
    kMirroredFirst = 8, // 8, 9: mirrored
};

// At this level GetSimilarityPercent answers 100 without reading any hash.
constexpr int32_t kLevelExact = 6;

// Weights of the three image distances in the degree of similarity.
constexpr std::array<int32_t, 42> kHistogramWeights = {20, 20, 19, 19, 18, 18, 17, 17, 16, 16, 15, 15, 14, 14,
                                                       13, 13, 12, 12, 11, 11, 10, 10, 9,  9,  8,  8,  7,  7,
                                                       6,  6,  5,  5,  4,  4,  3,  3,  2,  2,  1,  1,  0,  0};
// Indexed by the block-hash distance. Distances past the end of a table add nothing, which holds
// for all three tables.
constexpr std::array<int32_t, 21> kBlockWeights = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10,
                                                   9,  8,  7,  6,  3,  1,  0,  0,  0,  0};
// Indexed by the main-hash distance. The first entries of the three tables add up to 20+20+58 =
// 98, and equal dimensions and equal sizes add one each, so identical images score 100.
constexpr std::array<int32_t, 45> kMainWeights = {58, 56, 55, 54, 52, 51, 50, 48, 47, 46, 45, 43, 42, 41, 39,
                                                  38, 37, 35, 34, 33, 32, 30, 29, 28, 26, 25, 24, 22, 21, 20,
                                                  19, 17, 16, 15, 13, 12, 11, 9,  8,  7,  6,  4,  3,  2,  0};

int32_t hamming(uint64_t x, uint64_t y)
{
    return std::popcount(x ^ y);
}

std::span<const uint64_t> imageHashes(const TScanItem& item)
{
    const TSubHashBuffer* buffer = item.SubHashBuffer();
    return buffer ? std::span<const uint64_t>(buffer->Hashes()) : std::span<const uint64_t>();
}

std::span<const uint32_t> audioWords(const TScanItem& item)
{
    const TSubHashBuffer* buffer = item.SubHashBuffer();
    if (!buffer || buffer->Words().size() < kAudioSubHashWords)
        return {};
    return buffer->Words().first(kAudioSubHashWords);
}

int32_t mainHashDistance(std::span<const uint64_t> a, std::span<const uint64_t> b)
{
    return hamming(a[kMainLow], b[kMainLow]) + hamming(a[kMainHigh], b[kMainHigh]);
}

uint64_t keyHalf(const TScanItem& item, size_t half)
{
    uint64_t value = 0;
    const uint8_t* key = item.RowImage.PathKey() + half * 8;
    // Reads the eight bytes little-endian: key[7] ends up as the top byte.
    for (size_t i = 8; i-- > 0;)
        value = (value << 8) | key[i];
    return value;
}

// The pair's key order: the first halves of the path keys, then the second.
bool keyLess(const TScanItem& x, const TScanItem& y)
{
    const uint64_t x0 = keyHalf(x, 0), y0 = keyHalf(y, 0);
    if (x0 != y0)
        return x0 < y0;
    return keyHalf(x, 1) < keyHalf(y, 1);
}

// H's main hash within `dist` bits of one of L's variants first..last.
bool variantWithin(std::span<const uint64_t> low, std::span<const uint64_t> high, size_t first, size_t last,
                   int32_t dist)
{
    // Only the low half of H's main hash is compared against each variant of L.
    if (low.size() <= last || high.size() <= kMainLow)
        return false;
    for (size_t k = first; k <= last; ++k) {
        if (hamming(high[kMainLow], low[k]) <= dist)
            return true;
    }
    return false;
}

bool isForcedApart(const TScanItem& a, const TScanItem& b)
{
    // An item without a device is never kept apart.
    return a.Device != nullptr && a.Device->IsForcedPair(a, b);
}

int32_t weightIf(bool equal, int32_t weight)
{
    return equal ? weight : 0;
}

int32_t imagePercent(const TScanItem& a, const TScanItem& b, TImageDistances* distances)
{
    const std::span<const uint64_t> x = imageHashes(a), y = imageHashes(b);
    // Needs entries up to kMainHigh. A shorter buffer gives the no-sub-hash marker instead of a
    // degree.
    if (x.size() <= kMainHigh || y.size() <= kMainHigh)
        return kSimilarityNoSubHash;
    TImageDistances d;
    d.D0 = hamming(x[kHistogram], y[kHistogram]);
    d.D1 = hamming(x[kBlock], y[kBlock]);
    d.D2 = mainHashDistance(x, y);
    if (distances)
        *distances = d;
    int32_t degree = weightIf(ItemWidth(a) == ItemWidth(b) && ItemHeight(a) == ItemHeight(b), 1) + weightIf(a.Size == b.Size, 1);
    if (size_t(d.D0) < kHistogramWeights.size())
        degree += kHistogramWeights[size_t(d.D0)];
    if (size_t(d.D1) < kBlockWeights.size())
        degree += kBlockWeights[size_t(d.D1)];
    if (size_t(d.D2) < kMainWeights.size())
        degree += kMainWeights[size_t(d.D2)];
    return degree;
}

int64_t wholeSeconds(const TScanItem& item)
{
    // Integer division truncates, so 1999 ms counts as 1 second.
    return ItemRoundedDuration(item) / 1000;
}

int32_t videoPercent(const TScanItem& a, const TScanItem& b)
{
    // For example: equal dimensions give 100, and a size difference brings it to 95. A rate gap of
    // 5000 thousandths costs 10, giving 85. Durations of 12 and 10 whole seconds cost 2, giving
    // 83. A sub-hash count gap of 30 is capped at 19, giving 64. The result never drops below 1.
    int32_t f = ItemWidth(a) == ItemWidth(b) && ItemHeight(a) == ItemHeight(b) ? 100 : 93;
    if (a.Size != b.Size)
        f -= 5;
    if (a.RowImage.Get(kTfCodecId) != b.RowImage.Get(kTfCodecId))
        f -= 3;
    if (GetDataRate(a) != GetDataRate(b))
        f -= 3;
    if (a.RowImage.Get(kTfBitsOrChannels) != b.RowImage.Get(kTfBitsOrChannels))
        f -= 3;
    // Rates in thousandths of a frame per second: 5 frames per second cost 10.
    const double rateGap = std::fabs(double(ItemRate(a)) - double(ItemRate(b)));
    int64_t degree = int64_t(rateGap * -0.002 + double(f));
    degree -= std::llabs(wholeSeconds(a) - wholeSeconds(b));
    const int64_t countGap = std::llabs(int64_t(a.RowImage.Get(kTfSubHashCount)) - int64_t(b.RowImage.Get(kTfSubHashCount)));
    degree -= std::min<int64_t>(countGap, 19);
    return int32_t(std::max<int64_t>(degree, 1));
}

int32_t audioPercent(const TScanItem& a, const TScanItem& b)
{
    const std::span<const uint32_t> x = audioWords(a), y = audioWords(b);
    if (x.empty() || y.empty())
        return kSimilarityNoSubHash;
    int32_t bits = 0;
    for (size_t i = 0; i < kAudioSubHashWords; ++i)
        bits += std::popcount(x[i] ^ y[i]);
    constexpr int32_t kAllBits = int32_t(kAudioSubHashWords * 32);
    // 95 / 768 per equal bit, short of 95 unless every bit agrees.
    const int32_t base = bits == 0 ? 95 : int32_t(double(kAllBits - bits) * 0.123697914);
    double degree = base + weightIf(a.Size == b.Size, 1) + weightIf(ItemRate(a) == ItemRate(b), 2) +
                    weightIf(a.RowImage.Get(kTfCodecId) == b.RowImage.Get(kTfCodecId), 2);
    // Durations in milliseconds: two seconds cost one.
    degree += std::fabs(double(ItemDuration(a)) - double(ItemDuration(b))) * -0.0005;
    return std::max(int32_t(degree), 1);
}

bool sameDimensions(const TScanItem& a, const TScanItem& b)
{
    return ItemWidth(a) == ItemWidth(b) && ItemHeight(a) == ItemHeight(b);
}

bool sameTiming(const TScanItem& a, const TScanItem& b)
{
    return ItemRate(a) == ItemRate(b) && ItemDuration(a) == ItemDuration(b);
}

// Whether the media information of the two files rules out equal content.
bool infoDiffers(const TScanItem& a, const TScanItem& b)
{
    // Without media information on both sides nothing is ruled out, and the hashes decide.
    if (a.RowImage.Get(kTfHasInfo) == 0 || b.RowImage.Get(kTfHasInfo) == 0)
        return false;
    switch (a.PoolKind()) {
    case skImage:
        return !sameDimensions(a, b);
    case skVideo:
        return !sameTiming(a, b) || !sameDimensions(a, b);
    case skAudio:
        return !sameTiming(a, b);
    default:
        return false;
    }
}

} // namespace

bool TestSimilarImage(const TScanItem& a, const TScanItem& b, const TImageCompareLimits& limits, int32_t variantDist,
                      bool rotations, bool mirrors, bool negative)
{
    // A forced pair fails before the services are asked.
    if (isForcedApart(a, b))
        return false;
    TScanItemPairServices* services = gScanItemPairServices.load(std::memory_order_acquire);
    if (services && services->CompareImageHash(a, b, limits))
        return true;
    // A negative variant distance switches off the rotation, mirror and negative checks.
    if (variantDist < 0)
        return false;
    const std::span<const uint64_t> x = imageHashes(a), y = imageHashes(b);
    if (rotations || mirrors) {
        // The variant test is one-sided, H against L's variants, so the sides are fixed by the key
        // order. The answer is then the same for (a, b) and (b, a). With equal keys, A is L.
        const bool aFirst = !keyLess(b, a);
        const std::span<const uint64_t> low = aFirst ? x : y;
        const std::span<const uint64_t> high = aFirst ? y : x;
        if (rotations && variantWithin(low, high, kTurnedFirst, kTurnedFirst + 2, variantDist))
            return true;
        if (mirrors && variantWithin(low, high, kMirroredFirst, kMirroredFirst + 1, variantDist))
            return true;
    }
    if (negative && x.size() > kMainHigh && y.size() > kMainHigh) {
        // Passes when at most variantDist of the 128 main bits agree, that is, when the two main
        // hashes are nearly each other's complement.
        const int32_t equalBits = 128 - mainHashDistance(x, y);
        if (equalBits <= variantDist)
            return true;
    }
    return false;
}

bool TestSimilarAudio(const TScanItem& a, const TScanItem& b, int32_t wordDist, int32_t farBlocks)
{
    if (isForcedApart(a, b))
        return false;
    const std::span<const uint32_t> x = audioWords(a), y = audioWords(b);
    if (x.empty() || y.empty())
        return false;
    return AudioWordsSimilar(x, y, wordDist, farBlocks);
}

bool AudioWordsSimilar(std::span<const uint32_t> x, std::span<const uint32_t> y, int32_t wordDist, int32_t farBlocks)
{
    // Words past the last whole block of three are ignored. With fewer than three words there are
    // no blocks, and the answer is true.
    const size_t words = std::min(x.size(), y.size()) / 3 * 3;
    int32_t far = 0;
    for (size_t block = 0; block < words; block += 3) {
        bool near = false;
        // A block is near when any of its three words lies within wordDist bits of any of the
        // other block's three words; all nine pairings are tried. With farBlocks 0, one far block
        // fails the pair.
        for (size_t i = block; i < block + 3 && !near; ++i) {
            for (size_t k = block; k < block + 3 && !near; ++k)
                near = std::popcount(x[i] ^ y[k]) <= wordDist;
        }
        if (!near && ++far > farBlocks)
            return false;
    }
    return true;
}

int32_t GetSimilarityPercent(const TScanItem& a, const TScanItem& b, int32_t level, TImageDistances* distances)
{
    // Answers 100 for every pool kind without reading hashes. Kinds other than image, video and
    // audio get the exact-pool marker.
    if (level == kLevelExact)
        return 100;
    switch (a.PoolKind()) {
    case skImage:
        return imagePercent(a, b, distances);
    case skVideo:
        return videoPercent(a, b);
    case skAudio:
        return audioPercent(a, b);
    default:
        return kSimilarityExactPool;
    }
}

bool IsSameContent(TScanItem& a, TScanItem& b, bool sampledFirst, const TCancelFlag* stop)
{
    // The cheap checks run first, so files of different content size or with differing media
    // information are never hashed. Without services, no pair has the same content.
    if (a.ContentSize() != b.ContentSize() || infoDiffers(a, b))
        return false;
    TScanItemPairServices* services = gScanItemPairServices.load(std::memory_order_acquire);
    return services != nullptr && services->SameContent(a, b, sampledFirst, stop);
}
