#pragma once

#include <QString>

#include <array>
#include <cstdint>

class TScanItem;
class TGroupItems;

// The order of the items inside a group (the first one is the master). A
// scan keeps one signed duplicates-order code: 0 keeps the items where they
// are, k orders ascending by key k below, -k by the same key descending.
// Codes outside -17..17 give every pair equal keys.
enum : int32_t {
    ioNone = 0,
    ioPathFileName = 1, // folder, separator and name; user's locale, case ignored
    ioFileName = 2, // name with extension; user's locale, case ignored
    ioFileDate = 3, // last-write time
    ioFileSize = 4,
    ioFileExt = 5, // from the name's last dot, dot included; user's locale, case ignored
    ioQuality = 6, // ItemQualityScore
    ioDimension = 7, // images and videos: width x height; audio: sample rate; else none
    ioBitrate = 8, // GetDataRate
    ioRate = 9, // frame or sample rate
    ioDuration = 10, // duration rounded to whole seconds
    ioMetadataDate = 11, // metadata date taken
    ioTitle = 12, // metadata texts compare by code unit, a-z folded to upper case
    ioAlbum = 13,
    ioArtist = 14,
    ioGenre = 15,
    ioYear = 16, // metadata year
    ioModel = 17, // camera model immediately followed by its serial
};
constexpr int32_t kDuplicatesOrderKeys = 17;

// Weights of an audio file's channel count in its quality; counts above 8
// weigh as 8.
extern const std::array<float, 9> AudioChannelWeights;

// The quality figure of the "By quality" order, by the kind of the item's
// pool: the format or codec weight times a figure of data rate, pixels (and
// for videos the audio channels) or sample rate and channels. 0 in the
// identical-files pool and for a data rate of 0; never negative.
int64_t ItemQualityScore(const TScanItem& item);

// Negative when the item's key under `itemOrder` is the smaller, 0 when the
// keys are equal, positive when it is the larger; the other way round for a
// negative code. Only the sign means something. Both items belong to one
// pool.
int64_t CompareForOrder(const TScanItem& item, const TScanItem& other, int32_t itemOrder);

// -1 or 1, never 0 for two distinct items: equal keys fall back on the
// items' paths (CompareItemPaths), so that every sort of the same files gives
// the same result, in this run and the next. 0 only for an item compared with
// itself.
int32_t CompareDuplicatesOrder(const TScanItem& a, const TScanItem& b, int32_t itemOrder);

// The key of a metadata text code (ioTitle to ioModel): the item's text with
// a-z folded to upper case, empty without a metadata record. The groups'
// orders read their masters by it too.
QString MetadataOrderText(const TScanItem& item, int32_t key);

// Sorts the group by `itemOrder` (the scan's code), items with equal keys
// keeping their order, and answers the size of
// the new master minus that of the former one. Code 0 changes nothing and
// answers 0.
int64_t SortItems(TGroupItems& group, int32_t itemOrder);

// Reverses the group and answers the size of the new master minus that of
// the former one (0 for fewer than two items).
int64_t ReverseOrder(TGroupItems& group);
