#pragma once

#include <array>
#include <cstdint>
#include <span>

class TScanItem;

// Rows: the wavelet distance 0..24; columns: the DCT distance 0..62.
// -1 not similar, 100 similar, anything else the percentage of the
// histogram check.
constexpr int32_t kThresholdRows = 25;
constexpr int32_t kThresholdCols = 63;
using TImageHashThresholdTable = std::array<std::array<int32_t, kThresholdCols>, kThresholdRows>;

// The one table, built from its descending tail at first use.
const TImageHashThresholdTable& ImageHashThresholdTable();

// Whether two images are similar by their fingerprints (at least hashes 0
// to 4 each): the DCT distance D1 over the 128 DCT bits and the wavelet
// distance D2 must lie under the level's limit line (below DctDistKnee
// `knee` the flat bound `flat`, up to DctDistMax `max` a line falling to
// `atMax`), then the table decides, with the histogram hashes where it
// holds a percentage. Pure: changes nothing, takes no lock.
bool CompareImageHash(std::span<const uint64_t> first, std::span<const uint64_t> second, int32_t knee, int32_t flat,
                      int32_t max, int32_t atMax);
// The same for two items with their fingerprints; false when either lacks
// hashes 0 to 4.
bool CompareImageHash(const TScanItem& item1, const TScanItem& item2, int32_t knee, int32_t flat, int32_t max,
                      int32_t atMax);
