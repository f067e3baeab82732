#pragma once

#include "foundation/LibGenFindData.h"
#include "foundation/StringtoolsWildcard.h"
#include "model/ScanItem.h"
#include "model/ScanItemRefs.h"
#include "platform/LocalTime.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TPrepareGroupPoolScan;
class TThreadPause;
struct TFoundFile;
struct ScanParams;
struct TScanCriteria;
namespace platform {
struct FileFacts;
}

// A file as the identification meets it: its find record and which file of
// its file system it is.
struct TFileEntry {
    // Name, attributes, the three times and the size (a link's own size,
    // which counts 0).
    WIN32_FIND_DATAW Data;
    // Zero when not known; a link's is its target's, found by ProcessFile.
    TFileIdentity Identity;
    // The entry's inode change time.
    platform::FileTime ChangeTime = 0;
    // A FIFO, a socket or a device node: never a file to read.
    bool bNotRegular = false;
};

// The entry of a file system entry with these facts.
TFileEntry FileEntryFromFacts(const platform::FileFacts& facts, const QString& name);

// An item built for the comparison pool of its index and not added to it yet.
struct TBuiltItem {
    int32_t Pool = 0;
    std::unique_ptr<TScanItem> Item;
};

// An object on a portable device.
struct TWpdObjectInfo {
    QString DeviceName;
    QString ObjectId;
    QString ObjectPath;
};

// The filters of one identification thread: every file it meets goes
// through ProcessFile, which rejects it by the scan's filters in a fixed
// order (logging why), resolves links, lists archives and hands each
// accepted file to the comparison pool of its kind, in the work list of the
// thread's device. Used by its thread only.
class TPrepareGroupPoolFilter {
public:
    // `thread` (may be null) is asked whether it was terminated while an
    // archive is listed.
    TPrepareGroupPoolFilter(TPrepareGroupPoolScan& scan, int32_t deviceIndex, const TThreadPause* thread);

    // `folder`: a real folder; for an archive entry the archive's path, "/"
    // and the folder inside it; for a portable-device object its device
    // folder. `archivePathLength`: how many leading characters of the folder
    // name the archive file, 0 outside archives. `fromList`: the file comes
    // from the "Search for files" list.
    void ProcessFile(const QString& folder, const TFileEntry& entry, const TWpdObjectInfo* wpd,
                     uint16_t archivePathLength, bool fromList);
    // Lists the archive `name` of `folder` and hands each entry small enough
    // to ProcessFile, until the thread is terminated.
    void ProcessArchiveEntries(const QString& folder, const QString& name);

    // Adds "…/" + the folder's last level + "/" + name to the listing of
    // names met, while the listing is kept and not full.
    void NoteVisibleName(const QString& folder, const QString& name);

    // Files that passed the whole chain, kept or not.
    uint32_t FilesFound = 0;
    // Files handed to a pool.
    uint32_t FilesKept = 0;
    // When set, each accepted file's item is built and left here instead of
    // being added to its pool, for a walk that adds the items in its own
    // order; counted as kept all the same.
    std::vector<TBuiltItem>* Built = nullptr;
    // The names met, kept only while Verbose records are written.
    QString VisibleNames;
    // The listing stops growing at this length.
    static constexpr qsizetype kVisibleNamesMax = 100000;

private:
    void Reject(const char* message, int32_t level, const QString& path, const QString& more = QString()) const;
    bool PassesFilters(const QString& folder, const TFileEntry& entry, const QString& path, const TWpdObjectInfo* wpd);
    bool ResolveLink(TFoundFile& found, const QString& path) const;
    void Route(TFoundFile& found, uint8_t kind, const QString& path);
    void AddToPool(int32_t poolIndex, TFoundFile& found);

    TPrepareGroupPoolScan& m_scan;
    const ScanParams& m_params;
    const TScanCriteria& m_criteria;
    const int32_t m_deviceIndex;
    const TThreadPause* m_thread;
    TPatternList m_namePatterns;
    TPatternList m_pathPatterns;
    QStringList m_searchFiles; // sorted, with case
    const bool m_listNames;
    // The files' local days, for the walk thread that owns the filter.
    platform::LocalOffsetCache m_localOffsets;
};
