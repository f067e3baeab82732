#pragma once

// The parts of a scan that other modules build: its comparison pools, its
// duplicate-folders finder and its portable-device client. The start-up
// hands the scans one maker for the whole run.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class DuplicateFoldersFinder;
class TDevicePathsTh;
class TWpdCopier;
struct TFileEntry;
struct TPathToScan;
struct TWpdObjectInfo;
class TExactFolderSearch;
class TGroupPool;
class TScan;

// What the duplicate-folders search found, for the scan's statistics.
struct TDuplicateFoldersFigures {
    int64_t FoldersToAnalyse = 0;
    int64_t Groups = 0;
    int64_t DuplicateFolders = 0;
    int64_t DuplicateVolume = 0;
    int64_t DurationMs = 0;
};

// The duplicate-folders search of an identical-files scan.
class TScanFoldersFinder {
public:
    virtual ~TScanFoldersFinder() = default;

    // The search has run and delivered its groups; it runs once per scan.
    virtual bool IsDone() const = 0;
    // The search's progress, read on the main thread without a lock; the
    // position never exceeds the maximum.
    virtual void GetProgress(int64_t& position, int64_t& maximum) const = 0;
    // Its figures, read on the main thread once it is done.
    virtual TDuplicateFoldersFigures Figures() const { return {}; }
    // The search the identical-files pool runs in its folder phase.
    virtual TExactFolderSearch* FolderSearch() { return nullptr; }
    // The folder tree the identification threads build in fast mode; null
    // when the search walks the folders itself.
    virtual DuplicateFoldersFinder* FastModeTree() { return nullptr; }
};

// The scan's own portable-device client, with the devices present when the
// scan was made.
class TScanWpd {
public:
    virtual ~TScanWpd() = default;

    // The shell path of the object at `itemPath` on the listed device
    // `deviceName`; "" when no listed device has that name. Any thread.
    virtual QString ShellPath(const QString& deviceName, const QString& itemPath) const = 0;
    // What copies the scan's device objects for analysis and tests whether
    // they still exist and changed.
    virtual TWpdCopier* Copier() = 0;
    // On the identification thread: walks the device folder `record` from
    // its object `startObjectId`, handing every file to `thread`. Nothing
    // when the scan lists no device `deviceName` (with or without "#") or
    // it does not open.
    virtual void EnumerateAllContent(const QString& deviceName, const QString& startObjectId,
                                     const TPathToScan& record, TDevicePathsTh& thread) = 0;
    // On an identification thread: the file object at the device path
    // `path` ("#Phone/DCIM/a.jpg"), a file of the user's lists, with its
    // find record and reference. False when the scan lists no such device,
    // it does not open, or no file has that path.
    virtual bool FindListedFile(const QString& path, TFileEntry& entry, TWpdObjectInfo& object) = 0;
};

// The maker of the scans' portable-device clients, installed at start-up;
// while there is none, scans have no client and find no device.
std::function<std::unique_ptr<TScanWpd>()>& ScanWpdMaker();

class TScanMakers {
public:
    virtual ~TScanMakers() = default;

    // The exact-duplicates pool of `kind` (0 to 3).
    virtual std::unique_ptr<TGroupPool> MakeExactPool(TScan& scan, int8_t kind) = 0;
    // The similar-images (1), similar-videos (2) or similar-audio (3) pool.
    virtual std::unique_ptr<TGroupPool> MakeMediaPool(TScan& scan, int8_t kind) = 0;
    virtual std::unique_ptr<TScanFoldersFinder> MakeFoldersFinder(TScan& scan, bool fastMode) = 0;
    virtual std::unique_ptr<TScanWpd> MakeWpd() = 0;
};

// What the engine builds itself: the exact-duplicates pools and the
// duplicate-folders finder. The portable-device client comes from
// ScanWpdMaker, and the similar-media pools from the similarity module that
// derives from it.
class TExactScanMakers : public TScanMakers {
public:
    std::unique_ptr<TGroupPool> MakeExactPool(TScan& scan, int8_t kind) override;
    std::unique_ptr<TScanFoldersFinder> MakeFoldersFinder(TScan& scan, bool fastMode) override;
    std::unique_ptr<TScanWpd> MakeWpd() override;
};
