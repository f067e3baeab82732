#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class TGroupItems;
class TBitmapEx;
struct MediaInfoRecord;

// Thumbnail statuses kept for the results grid.
enum : uint8_t {
    kThumbNone = 0, // not requested
    kThumbQueued = 1, // a job waits or runs
    kThumbShellBusy = 2, // asked again once ThumbRetryTick has passed
    kThumbSystemCache = 3, // in the desktop's thumbnail cache
    kThumbOwnCache = 4, // in the program's own thumbnail cache
    kThumbFailed = 5, // no thumbnail: the file-type icon
};

// Where an item's file is: in place (0, or 1 with the meaning the results
// grid gives it), deleted or moved. Below 2 the file counts as present.
enum : uint8_t {
    kItemInPlace = 0,
    kItemInFault = 1, // a file job failed on it: the grid marks it with its anomaly icon
    kItemDeleted = 3,
    kItemMoved = 4,
};

// Values of TGroupItemState::InfoLoad.
enum : uint8_t {
    kInfoFree = 0,
    kInfoClaimed = 1,
    kInfoLoaded = 2,
};

constexpr int32_t kNoHighlight = 2147483647;

// The state of an item inside its group, made when the group adds it and
// owned by the item. The results grid keeps its display objects here.
struct TGroupItemState {
    // States come from slabs of their own, like the items.
    static void* operator new(std::size_t size);
    static void operator delete(void* state, std::size_t size) noexcept;

    TGroupItems* Group = nullptr; // set by the group that adds the item
    // The display objects come from the grid, which made them; they go with
    // the item. The metadata thread alone writes the record's owner, then
    // publishes the complete record; the grid reads only the published
    // pointer, while the thread may be at work.
    std::shared_ptr<const MediaInfoRecord> MediaInfoOwner;
    std::atomic<const MediaInfoRecord*> MediaInfo{nullptr};
    std::shared_ptr<TBitmapEx> Thumbnail;
    int32_t HighlightNo = kNoHighlight;
    // Two values of the results grid's own.
    int32_t GridWord0 = 0;
    uint32_t GridWord1 = 0;
    // The byte and word fields sit together, without padding between them:
    // one state per grouped file, 80 bytes where the order they were
    // declared in took 96.
    // The thumbnail thread writes these two while the grid paints.
    std::atomic<uint8_t> ThumbStatus{kThumbNone};
    uint8_t ThumbAttempts = 0; // jobs accepted for the file
    bool bBigFile = false;
    uint8_t State = kItemInPlace;
    bool bSelected = false;
    bool bHidden = false;
    // The results grid's totals count the file: a file may reach the grid
    // with its group and again in a later batch, and counts once. The main
    // thread alone writes these two bits.
    bool bInGridTotals : 1 = false;
    // A file job of this scan failed on the file and no later job got
    // through it: still a file in fault once its mark is cleared.
    bool bFailedInJob : 1 = false;
    // Who may touch the item's media fields (its row image): kInfoFree the
    // main thread alone, kInfoClaimed a worker has been asked to load them
    // and they must not be read, kInfoLoaded a worker is done with them for
    // good (whether or not they could be read).
    std::atomic<uint8_t> InfoLoad{0};
    // With State 1: the Windows error code of the file job that failed on
    // the item.
    uint16_t ErrorCode = 0;
    // Jobs of the grid's extraction threads accepted for the file: bit 0
    // information, bit 1 thumbnail. Never cleared.
    std::atomic<uint16_t> JobFlags{0};
    // Steady-clock milliseconds before which no new thumbnail request is
    // made; 64 bits, so that no wrap ever blocks a request.
    std::atomic<uint64_t> ThumbRetryTick{0};
};

// The main window's "hide empty groups" option (cbAutoHideEmptyGroups): while
// it is on, deleted and moved items count as hidden. The main window keeps it
// in step with its check box.
extern std::atomic<bool> gAutoHideEmptyGroups;

// In place and marked with a job's fault, or failed in an earlier job.
bool IsInFault(const TGroupItemState& state);

// Hidden by the user, or deleted or moved while the option is on.
bool IsItemHidden(const TGroupItemState& state);
