#pragma once

#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <mutex>

class TCrashFiles;
class TScanSkips;
class TScanItem;
class TWpdCopier;
struct TScanCriteria;

// The scan as its comparison pools see it. The scan object implements it;
// a pool and its work lists keep a pointer to it for their whole life.
class TGroupPoolScan {
public:
    virtual ~TGroupPoolScan() = default;

    // The scan's one lock: its pools and their workers hold it around changes
    // of their worker lists, paused counts and status. Code that holds it
    // never waits for the main thread.
    virtual std::recursive_mutex& Lock() = 0;

    // A pool reports the status it reached (eGroupPoolSStatus). Called inside
    // Lock, possibly on a worker thread: the scan only chooses its next pool
    // and posts messages from here.
    virtual void OnGroupPoolChangeStatus(int32_t status) = 0;

    // The scan's message window (its dispatcher). The pools post to it their
    // pause progress and their batches of results (WM_SCAN_GROUPS), which
    // the window hands to the scan's page on the main thread.
    virtual platform::WindowHandle Dispatcher() const = 0;

    // Criteria and parameters, fixed before the pools are made.
    virtual const TScanCriteria& Criteria() const = 0;
    // Worker threads per pool; 0 means the processor count.
    virtual int32_t NumMaxThread() const = 0;
    // Which file time is an item's date: 0 creation, 1 last access, other last write.
    virtual uint32_t ItemDateType() const = 0;
    // The content-hash algorithm the scan runs with.
    virtual int32_t HashAlgo() const = 0;
    // The pair tests' two choices of the scan: files that both lack a
    // metadata value match on it, codecs compare by family. Off unless the
    // scan says otherwise.
    virtual bool RegroupEmptyMetadata() const { return false; }
    virtual bool CompareCodecByFamily() const { return false; }
    // The shell path of the object at `itemPath` on the scan's portable
    // device `deviceName`; "" when the scan lists no such device.
    virtual QString WpdShellPath(const QString& deviceName, const QString& itemPath) const = 0;
    // The scan's portable-device client; null when it has none.
    virtual TWpdCopier* WpdCopier() const { return nullptr; }
    // The count of items the scan left out, by reason; none for a scan that
    // keeps no count.
    virtual TScanSkips* Skips() { return nullptr; }
    // The program's crash bookkeeping, where a worker records the file it
    // died on so that later scans skip it; none for a scan without one.
    virtual TCrashFiles* CrashFiles() const { return nullptr; }
    // A worker died on an exception while processing the item `text` names.
    // Called on the dying worker's thread; never waits for the main thread.
    virtual void SendThreadCrashEvent(const QString& text) { (void)text; }
    // Whether the user declared the two items never similar; none are
    // unless the scan keeps forced pairs.
    virtual bool IsForcedPair(const TScanItem& a, const TScanItem& b) const
    {
        (void)a;
        (void)b;
        return false;
    }
};
