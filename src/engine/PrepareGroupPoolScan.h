#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TCrashFiles;
class TDevicePathsTh;
class TGroupPool;
class TScanSkips;
struct ScanParams;
struct TFileEntry;
struct TPathToScan;
struct TWpdObjectInfo;
struct TScanCriteria;

namespace platform {
class VisitedFolders;
}

// A scan's portable devices as the identification walks them; implemented
// by the locations layer.
class TPrepareGroupPoolWpd {
public:
    virtual ~TPrepareGroupPoolWpd() = default;

    // The object id that the identification window's folder tree keeps for
    // a checked device path ("#" + device name + "/" + path inside it);
    // nullopt when the tree has no such node.
    virtual std::optional<QString> FindStartObject(const QString& path) = 0;
    // When the scan lists the device and it opens: walks every object below
    // the start object of the folder `record`, handing each file object to
    // TDevicePathsTh::ProcessWpdObject and reporting progress through
    // TDevicePathsTh::ShowProgress.
    virtual void EnumerateAllContent(const QString& deviceName, const QString& startObjectId,
                                     const TPathToScan& record, TDevicePathsTh& thread) = 0;
    // The file object at the device path `path` of a listed file: its find
    // record, as the walks fill it, and its reference. False when the scan
    // lists no such device, it does not open, or no file has that path.
    virtual bool FindListedFile(const QString& path, TFileEntry& entry, TWpdObjectInfo& object) = 0;
};

// What the identification threads of one scan share: the scan's pools and
// settings, the lists the user gave, and the services the filters ask. The
// identification window implements it; every answer stays the same while
// its threads run, and the threads call it without a lock.
class TPrepareGroupPoolScan {
public:
    virtual ~TPrepareGroupPoolScan() = default;

    virtual const ScanParams& Params() const = 0;
    virtual const TScanCriteria& Criteria() const = 0;
    // The comparison pool of `index`: 0 identical files, 1 images, 2 videos,
    // 3 audio. Each thread adds only to the work list of its own device.
    virtual TGroupPool& Pool(int32_t index) = 0;
    // The location view's "Search for files" list: full paths.
    virtual const QStringList& SearchFiles() const = 0;
    // The crash bookkeeping; null when there is none.
    virtual const TCrashFiles* CrashFiles() const = 0;
    // The folders the scan's threads have entered, so that no folder is
    // walked twice, whichever path or thread reaches it.
    virtual platform::VisitedFolders& VisitedFolders() = 0;
    // The scan's portable devices; null when it has none.
    virtual TPrepareGroupPoolWpd* Wpd() { return nullptr; }
    // The scan's count of items left out, by reason; null when it keeps none.
    virtual TScanSkips* Skips() { return nullptr; }
};
