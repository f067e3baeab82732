#pragma once

#include <cstdint>

class TScanItem;

// The order and the equality of two items of one pool under the pool's
// grouping key (eGroupingKey, GroupingKey of the pool). An exact pool sorts
// its work list by the order and cuts it into runs of equal items; only items
// of one run are ever paired, so every pair that the key's exact criterion
// accepts must compare equal here.
//
// The order is a strict weak order on any set of items of one pool, and
// equal items always compare 0. The reverse holds for every key but one
// case: outside the video and audio pools a rate, bit-rate or duration key
// compares every two items 0 and makes none of them equal, so that each item
// forms a run of its own.
//
// Names compare ignoring case, as the name criteria do; folders compare with
// case, since two folders that differ only in case are two folders. Camera
// names and audio tags compare as the pair criteria read them: their compare
// texts, normalised by the scan's settings.

// Negative when A comes before B in ascending order, 0 when neither comes
// first, positive when A comes after B.
int64_t CompareByGroupingKey(const TScanItem& a, const TScanItem& b, uint32_t key);

bool SameGroupingKey(const TScanItem& a, const TScanItem& b, uint32_t key);
