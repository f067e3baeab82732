#pragma once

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
    // stood there. 0 once a regular file stands there, else an error code; a
    // failed extraction leaves no file. A set `abort` flag stops the tool.
    virtual int32_t ExtractTo(const QString& archivePath, const QString& entryPath, const QString& folder,
                              const std::atomic<bool>* abort) = 0;
};

// The program's implementation, installed at start-up. Without one (null)
// no entry is extracted: each one fails as an extraction would.
extern std::atomic<TArchiveExtractor*> gArchiveExtractor;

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
};
