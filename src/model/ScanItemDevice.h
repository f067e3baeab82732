#pragma once

#include <QString>

#include <cstdint>
#include <memory_resource>

class TScanSkips;
class TScanItem;
class TWpdCopier;
struct TScanCriteria;

// The device work list that owns a scan item, as the item sees it: through
// it the item reaches its pool (the pool's kind and private heap) and its
// scan (the criteria and the few parameters it reads). The work list
// implements it; every answer stays the same for the list's life.
class TScanItemDevice {
public:
    virtual ~TScanItemDevice() = default;

    // The kind of the pool: 0 identical files, 1 images, 2 videos, 3 audio.
    virtual int8_t PoolKind() const = 0;
    // The pool's private heap, from which image and audio sub-hash buffers
    // come; null when the pool has none.
    virtual std::pmr::memory_resource* PoolHeap() const = 0;
    // The criteria of the scan.
    virtual const TScanCriteria& Criteria() const = 0;
    // Which file time is an item's file date: 0 creation, 1 last access, any
    // other value last write (ItemDateType of the scan parameters).
    virtual uint32_t ItemDateType() const = 0;
    // The content-hash algorithm of the scan (HashAlgo as the scan read it
    // when it started): cached hashes made by another one count as absent.
    virtual int32_t HashAlgo() const = 0;
    // The pair tests' two scan parameters: two files that both lack a
    // metadata value count as equal for it (RegroupEmptyMetadata); codecs
    // compare by family (CompareCodecByFamily). Both off unless the scan
    // says otherwise.
    virtual bool RegroupEmptyMetadata() const { return false; }
    virtual bool CompareCodecByFamily() const { return false; }
    // The device is removable or a network drive.
    virtual bool IsRemovableOrRemote() const = 0;
    // The path the desktop shell knows for the object at `itemPath` on the
    // scan's portable device named `deviceName`; "" when the scan lists no
    // such device.
    virtual QString WpdShellPath(const QString& deviceName, const QString& itemPath) const = 0;
    // The scan's portable-device client, which makes local copies of device
    // objects; null when the scan has none.
    virtual TWpdCopier* WpdCopier() const { return nullptr; }
    // The scan's count of items left out; null when it keeps none.
    virtual TScanSkips* Skips() const { return nullptr; }
    // Whether the user declared the two items never similar (the scan's
    // forced pairs); the order of the two does not matter.
    virtual bool IsForcedPair(const TScanItem& a, const TScanItem& b) const
    {
        (void)a;
        (void)b;
        return false;
    }
};
