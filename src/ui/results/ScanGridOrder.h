#pragma once

// The orders of the results grid: the files inside every shown group (the
// scan's duplicates-order code, keys in model/ScanGroupItemsOrder.h) and the
// shown groups themselves (the scan's groups-order code, keys below). The
// magnitude of a code names the key, its sign the direction; ties keep the
// order the list had (files) or the group numbers (groups), whatever the sign.

#include <cstdint>
#include <vector>

class TGroupItems;

enum : int32_t {
    goSelected = 1, // selected visible files
    goCount = 2, // files, hidden ones included
    goVolume = 3, // the group's volume less its master's size
    goMasterSize = 4,
    goMediaType = 5, // group type, then the pool kind the other way
    goMasterName = 6, // the master's name; user's locale, case kept
    goDimensions = 7, // the master's width x height (rate for audio), by pool kind
    goMetaDate = 8, // codes 8 to 14 run the other way: a positive code puts the largest first
    goTitle = 9,
    goAlbum = 10,
    goArtist = 11,
    goGenre = 12,
    goYear = 13,
    goModel = 14,
};
constexpr int32_t kGroupsOrderKeys = 14;

// Sorts `groups` by `groupsOrder`; a code outside -14..14 or 0 changes nothing.
void SortGroups(std::vector<TGroupItems*>& groups, int32_t groupsOrder);

// Sorts the files of every group by `itemOrder` and answers the change of
// the sum of the masters' sizes. Code 0 changes nothing.
int64_t SortFilesOfGroups(const std::vector<TGroupItems*>& groups, int32_t itemOrder);

// Reverses the files of every group, master included, and answers the
// change of the sum of the masters' sizes.
int64_t ReverseFilesOfGroups(const std::vector<TGroupItems*>& groups);

