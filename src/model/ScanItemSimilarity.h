#pragma once

#include "foundation/FileHasher.h"
#include "model/ScanItemPairServices.h"

#include <cstdint>
#include <span>

class TScanItem;

// The final similarity decisions of two items, the degree of similarity the
// results grid and the selection assistant show, and the same-content test
// of the highlighting. Each reads the scan of A's pool through its device.

// The image pool's final test after its bucket and fingerprint pairing: a
// pair the user forced apart never; else the fingerprint comparison within
// `limits`; else, with `rotations` or `mirrors`, one image's main DCT hash
// within `variantDist` bits of a turned or mirrored form of the other's
// (the pair ordered by path key, so either order gives one answer); else,
// with `negative`, main hashes that agree in at most `variantDist` bits.
// A negative `variantDist` admits no variant.
bool TestSimilarImage(const TScanItem& a, const TScanItem& b, const TImageCompareLimits& limits, int32_t variantDist,
                      bool rotations, bool mirrors, bool negative);

// The audio pool's final test: of the eight blocks of three words, a block
// is far when each of A's words lies more than `wordDist` bits from each of
// B's; the pair is similar while at most `farBlocks` blocks are far. A pair
// forced apart, or an item without its 24 words, is not.
bool TestSimilarAudio(const TScanItem& a, const TScanItem& b, int32_t wordDist, int32_t farBlocks);
// The fingerprint half of TestSimilarAudio over the blocks of three words
// that both spans hold (all 8 for two fingerprints): a block matches when one
// of its nine cross pairs differs in at most wordDist bits; at most farBlocks
// blocks may fail to match.
bool AudioWordsSimilar(std::span<const uint32_t> x, std::span<const uint32_t> y, int32_t wordDist, int32_t farBlocks);

// The outputs of GetSimilarityPercent for two images.
struct TImageDistances {
    int32_t D0 = 0; // histogram hashes
    int32_t D1 = 0; // block hashes
    int32_t D2 = 0; // the 128-bit main DCT hashes
};

constexpr int32_t kSimilarityExactPool = -1;
constexpr int32_t kSimilarityNoSubHash = -2;

// The degree of similarity of B to A, 1 to 100, by the kind of A's pool;
// 100 at level 6 whatever the kind. -1 in the identical-files pool; -2 when
// an image or audio item lacks its sub-hashes. An image pair may come out at
// 0. With `distances` given, an image pair writes its three distances there.
int32_t GetSimilarityPercent(const TScanItem& a, const TScanItem& b, int32_t level,
                             TImageDistances* distances = nullptr);

// Whether the two files have the same content: never for different sizes,
// nor, when both carry media information, for different dimensions, rates
// or durations by the kind of A's pool (no byte is read then); otherwise the
// content identity test. Raises ExceptionEx when a file cannot be hashed; a
// set `stop` answers false.
bool IsSameContent(TScanItem& a, TScanItem& b, bool sampledFirst, const TCancelFlag* stop);
