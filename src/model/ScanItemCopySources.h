#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <atomic>
#include <cstdint>

struct TWpdItemRef;

// What local copies for analysis ask of the layers that reach inside
// archives and portable devices. Both are implemented above the scan model;
// calls come from any scan thread, one item at a time.

// Archives, through the archive tool.
class TArchiveExtractor {
public:
    virtual ~TArchiveExtractor() = default;

    // Whether a copy made earlier from an entry of the archive may serve
    // again: a regular file (not a link) that is not older than the archive.
    virtual bool IsCopyCurrent(const QString& copyPath, const QString& archivePath) = 0;

    // Extracts the entry at `entryPath` (inner folders joined by "/") into
    // `folder`, where it lands as folder + "/" + its file name, replacing what
    // stood there. 0 once a regular file stands there, else an error code,
    // one of eArchiveEntryRefusal when the entry itself is the cause; a
    // failed extraction leaves no file. `statedSize` is the entry's size by
    // the listing (all bits set: unknown). A set `abort` flag stops the tool.
    virtual int32_t ExtractTo(const QString& archivePath, const QString& entryPath, const QString& folder,
                              uint64_t statedSize, const std::atomic<bool>* abort) = 0;
};

// Why an extraction left an entry out, for the reasons of the entry itself.
enum eArchiveEntryRefusal : int32_t {
    kEntryNoSpace = 0x7A100001,  // the cache's disk has, or would have once it is written, too little space
    kEntryUnsafeName = 0x7A100002, // its path could lead outside the extraction folder
    kEntryEncrypted = 0x7A100003,  // it needs a password
    kEntryDamaged = 0x7A100004,    // its data is damaged
};

// The program's implementation, installed at start-up. Without one (null)
// no entry is extracted: each one fails as an extraction would.
extern std::atomic<TArchiveExtractor*> gArchiveExtractor;

// Where an archive entry stands now, by a fresh listing of its archive.
struct TArchiveEntryLookup {
    // False as well when the archive cannot be listed.
    bool Found = false;
    // As the listing shows it; 0 when it shows none.
    platform::FileTime LastWriteTime = 0;
};

// Archives, for the existence and change tests of archive entries.
class TArchiveEntryFinder {
public:
    virtual ~TArchiveEntryFinder() = default;

    // Lists the archive and looks up the entry at `entryPath` (inner folders
    // joined by "/"), exactly, else differing only in the case of A to Z.
    virtual TArchiveEntryLookup FindEntry(const QString& archivePath, const QString& entryPath) = 0;
};

// The program's implementation, installed at start-up. Without one (null)
// no archive can be listed: every entry counts as gone.
extern std::atomic<TArchiveEntryFinder*> gArchiveEntryFinder;

// What opening a device object showed.
struct TWpdObjectState {
    enum class Outcome {
        DeviceNotListed, // the scan lists no device of that name
        DeviceOpenFailed,
        ObjectOpenFailed,
        Opened,
    };
    Outcome Result = Outcome::DeviceNotListed;
    // The failing open's result code (negative).
    int32_t Code = 0;
    // Once opened: the object's content type code (-1 unknown) and date.
    int32_t ContentType = -1;
    platform::FileTime Date = 0;
};

// A scan's portable-device client, reached through the item's device work
// list (TScanItemDevice::WpdCopier).
class TWpdCopier {
public:
    enum class Result {
        Copied,
        // The scan lists no device of that name, or it does not open.
        DeviceUnavailable,
        // The object did not open or its content could not be copied.
        Failed,
    };

    virtual ~TWpdCopier() = default;

    // Opens the reference's device and object and copies the object's
    // content into a new file at `target`, whose folder exists. A failed
    // copy leaves no file there. A set `abort` flag stops the open and the
    // copy (Failed).
    virtual Result CopyObject(const TWpdItemRef& ref, const QString& target, const std::atomic<bool>* abort) = 0;

    // Finds the reference's device, opens it and opens the object from its
    // id and path, without abort flag, and reads its properties; the object
    // is released again.
    virtual TWpdObjectState ProbeObject(const TWpdItemRef& ref) = 0;
};
