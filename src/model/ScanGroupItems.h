#pragma once

#include <QString>

#include "foundation/FileHasher.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TScanItem;
class TGroupItems;

// Kinds of group.
enum : int32_t {
    kGroupFound = 0, // files found identical or similar, made by a pool
    kGroupUngrouped = 1, // the files of a pool that are in no group, made by the results grid
    kGroupFolders = 2, // folders found identical, one scan item per folder
};

// Highlight codes: which property makes the items of a group share a number.
enum : int32_t {
    hcCancel = 0, // clears every number
    hcPath = 1, // folder, case kept
    hcFileName = 2, // name without extension, case ignored
    hcDate = 3, // FileDate
    hcSize = 4,
    hcExtension = 5, // from the name's last dot, case ignored
    hcNameAndExtension = 6, // the whole name, case ignored
    hcContent = 7, // equal size and IsSameContent
    hcDimensions = 8, // width and height; images and videos
    hcDuration = 9, // whole seconds; videos and audio
    hcCodec = 10, // codec key; videos and audio
    hcRate = 11, // frame or sample rate
    hcBitrate = 12, // GetDataRate
    hcSelection = 13, // a colour number 0..10 for the selected visible items
};

// What a caller hands to a long highlight (codes 7 and 8), which it runs on
// a worker thread while the results grid keeps the groups unchanged.
struct THighlightHooks {
    // Stops the pass before its next comparison; the numbers given so far stay.
    const TCancelFlag* Cancel = nullptr;
    // Code 7: called on the worker after each run of equal sizes, also one cut
    // short, with the run's number of entries.
    std::function<void(int32_t)> Progress;
};

// The list-sort order of SortByHighlight: ascending numbers, items without
// one last, equal numbers by the items' paths (CompareItemPaths); two
// distinct items never compare equal. Only the sign means something.
int32_t CompareHighlightNumbers(const TScanItem* a, const TScanItem* b);

// The comparison pool that made a group, as the group sees it. The pool
// implements it; its answers may change while the user hides and shows the
// pool's groups.
class TGroupItemsPool {
public:
    virtual ~TGroupItemsPool() = default;

    // 0 identical files, 1 images, 2 videos, 3 audio.
    virtual int8_t PoolKind() const = 0;
    // Whether the user hid the pool's groups of this group's kind.
    virtual bool IsGroupHidden(const TGroupItems& group) const = 0;
};

// The counters of one group. "Visible" and "exists" as TGroupItems tells.
struct TGroupStats {
    int32_t NumItems = 0;
    int32_t NumExisting = 0; // visible items that exist
    int32_t NumSelected = 0; // selected visible items
    int32_t NumSelectedExisting = 0;
    int32_t NumVisible = 0;
    uint64_t VolumeExisting = 0; // sizes of the visible items that exist
    uint64_t VolumeDuplicates = 0; // VolumeExisting without a visible, existing master
};

// One group of duplicates: scan items in display order, the first one the
// master, the file the user keeps. The group points to its items and never
// frees them (nor their group states): they belong to their pool's device
// work lists.
//
// An item is visible unless the user hid it, or it was deleted or moved while
// the main window's "hide empty groups" option is on (IsItemHidden). An item
// exists while its group state is below 2 (3 deleted, 4 moved).
//
// Groups have no lock: the pool's workers make and extend them under the
// pool's own rules; everything else runs on the main thread.
class TGroupItems {
public:
    // A group of `first` and, when not null, `second`. When adding fails the
    // group is not made and no item is left pointing to it.
    TGroupItems(TGroupItemsPool* pool, TScanItem* first, TScanItem* second, int32_t groupType);
    TGroupItems(const TGroupItems&) = delete;
    TGroupItems& operator=(const TGroupItems&) = delete;

    int32_t HighlightCode = 0; // 0 = none
    int32_t NextHighlightNo = 0;
    // The sum of the sizes of every item added; never reduced.
    uint64_t Volume = 0;
    int32_t GroupType = kGroupFound;
    bool bHidden = false; // the results grid moved it to its hidden groups
    bool bInGrid = false; // the results grid took it into one of its lists
    // Found identical by 32-bit content hashes only, where collisions are
    // plausible: its files are compared byte by byte before any job that
    // deletes, moves or replaces one of them.
    bool bNeedsByteCheck = false;
    TGroupItemsPool* Pool = nullptr;
    int32_t GroupNo = -1; // given by the results grid when it first shows the group

    // The items in display order; Items()[0] is the master.
    const std::vector<TScanItem*>& Items() const { return m_items; }
    int32_t Count() const { return int32_t(m_items.size()); }
    // For the orders: the items may be permuted in place, never added or removed.
    std::span<TScanItem*> ItemsToReorder() { return m_items; }

    // Appends the item and gives it a new group state pointing to this group
    // (with the big-file test for a group of found files); a null item is
    // ignored. It does not check whether the item is in a group already.
    // Throws ExceptionEx, leaving group and item as they were.
    void AddItem(TScanItem* item);

    // Visibility of the group.
    bool IsPoolHidden() const;
    // Every item hidden by the user, deleted or moved, whatever the option
    // says; true for an empty group.
    bool AreAllItemsHidden() const;
    // Hidden by the grid, by its pool, or, while the option is on, because
    // every item is hidden.
    bool IsHidden() const;

    // Hiding and selection. Both answer how many items changed.
    int32_t UnhideAll();
    int32_t HideSelected();
    // Appends the selected items, hidden or not, in group order.
    void GetSelectedItems(std::vector<TScanItem*>& list) const;
    // The first selected item at or after `start`; -1 for a negative start
    // or when there is none.
    int32_t FindNextSelected(int32_t start) const;
    // The last selected item at or before `start`; INT32_MAX means the last
    // item; -1 when `start` is out of range or there is none.
    int32_t FindPrevSelected(int32_t start) const;
    int32_t CountSelected(bool existingOnly) const;

    // Visible items, numbered from 0 in group order.
    int32_t CountVisible() const;
    TScanItem* GetVisibleItem(int32_t n) const;
    // Walks from `startIndex`, numbering the visible items from `startCount`,
    // and answers the index of the one numbered n; -1 when `startIndex` is out
    // of range or the group ends first. Lets a caller walk visible item by
    // visible item, passing the index found last and its number.
    int32_t VisibleToIndex(int32_t n, int32_t startIndex, int32_t startCount) const;
    // The first visible item (that exists, with `existingOnly`) after the
    // visible item number n, or from the start when there are not n + 1
    // visible items; -1 when none.
    int32_t FindNextVisible(int32_t n, bool existingOnly) const;

    // Master.
    // Exchanges the item with the master and answers the former master.
    // Throws ExceptionEx, changing nothing, when the item is not in the group.
    TScanItem* SetMaster(TScanItem* item);
    // 0 when moved, 1 (nothing changed) when the indexes are equal or out of range.
    int32_t MoveItem(int32_t from, int32_t to);
    // The first visible item is deleted and some visible item exists.
    bool IsMasterDeleted() const;
    // When the first visible item is deleted, brings the first visible item
    // that exists after it to the front; false when nothing changed.
    bool ReplaceDeletedMaster();

    // Other queries.
    TGroupStats GetStats() const;
    // Some item lies in `folder` (or, without `exact`, below it).
    bool HasItemInFolder(const QString& folder, bool exact) const;
    // The group holds items from the "Search for files" list and others.
    bool HasMixedPathFlag() const;

    // Highlighting (ScanGroupItemsHighlight.cpp).
    // Applies a highlight code: every code but a repeated 13 first clears
    // the numbers; the items sharing the code's property get one number per
    // set, counted from NextHighlightNo; a code that does not apply to the
    // group's kind leaves it with the code and no numbers. `value` is the
    // colour of code 13. Failures of the content test are logged and count
    // as different content.
    void Highlight(int32_t code, int32_t value, const THighlightHooks& hooks = {});
    // With a code in force, orders the items by ascending number, items
    // without one last and equal numbers in the order they had (a new master
    // may result); without one nothing changes.
    void SortByHighlight();

private:
    std::vector<TScanItem*> m_items;
};
