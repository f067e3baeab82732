#pragma once

#include "db/DBLiteDescTables.h"
#include "filekinds/IdCardsCard.h"
#include "model/ScanItemCompareTexts.h"
#include "model/ScanItemFoundFile.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemMetadata.h"
#include "model/ScanItemRefs.h"
#include "model/ScanItemSubHash.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>

class TAVcodec;
class TAudioInfoData;
class TScanItemDevice;
struct TScanCriteria;

// The records of a scan item that only some files have.
struct TScanItemExtras {
    std::unique_ptr<TItemCompareTexts> CompareTexts;
    std::unique_ptr<TItemLink> Link;
    std::unique_ptr<TWpdItemRef> WpdRef;
    std::unique_ptr<TArchiveItemRef> ArchiveRef;
    std::unique_ptr<TItemMetadata> Metadata;
    std::unique_ptr<TSubHashHolder> SubHash;
};

// How far the program got with a file (field 6 of its cache row). States 1
// and 2 are kept in the row for later scans; 3 lives in memory for the
// current scan only.
enum : uint8_t {
    kProcessNormal = 0,
    kProcessNoFingerprint = 1,
    kProcessNoInfo = 2,
    kProcessImpossible = 3,
};

// The file attribute that marks a symbolic link.
constexpr uint32_t kAttributeReparsePoint = 0x400;

// One file of a scan: a file in a folder, an entry inside an archive, an
// object on a portable device, or a file of the duplicate-folders tree. Its
// device work list makes, owns and frees it; groups and the results grid
// point to it. Names and folders are texts of the strings bank, shared by
// every item; the rest exists only when the file needs it.
//
// An item is built on its device's identification thread, then completed by
// one pool worker at a time; its group state belongs to the main thread.
class TScanItem {
public:
    // Builds the item on `device` from what the identification found; with
    // `nameByReference` from `found.CompactFindData`, else from
    // `found.FindData`. The portable-device reference passes to the item.
    TScanItem(TScanItemDevice& device, TFoundFile& found, bool nameByReference);
    // A file of the duplicate-folders tree in `folder`; the reference passes
    // to the item.
    TScanItem(TScanItemDevice& device, const QString& folder, const TCompactFindData& entry,
              std::unique_ptr<TWpdItemRef> wpdRef);
    ~TScanItem();
    TScanItem(const TScanItem&) = delete;
    TScanItem& operator=(const TScanItem&) = delete;
    // Items come from slabs of their own: a scan makes one per file found.
    static void* operator new(std::size_t size);
    static void operator delete(void* item, std::size_t size) noexcept;

    // Size and last-write time from the find data (for a link, the link's own).
    uint64_t Size = 0;
    uint64_t LastWrite = 0;
    // Those of the content: for a link, its target's. The cache row holds
    // these, so that a changed target makes the row obsolete.
    uint64_t ContentSize() const;
    uint64_t ContentLastWrite() const;
    // The content's change time as the listing saw it, kept in the row image
    // beside the inode. No program can set it back, so it is what tells a
    // file rewritten in place, its size and time restored, from the one the
    // scan compared. A file job that changes it itself (a rename, a new name
    // of the file) records the new time, so that the file stays known.
    uint64_t ContentChangeTime() const { return RowImage.Get(kTfChangeTime); }
    void SetContentChangeTime(uint64_t changeTime) { RowImage.Set(kTfChangeTime, changeTime); }
    const QString* Name = nullptr;
    // The folder; for an archive entry the archive's path, "/" and the folder
    // inside the archive; for a portable-device object the device folder.
    const QString* Folder = nullptr;
    // The file time the scan parameters choose as the file's date.
    uint64_t FileDate = 0;
    // The work list that owns the item; through it the pool and the scan.
    TScanItemDevice* Device = nullptr;
    // The card of the file's extension; never null.
    const IdCard* Card = nullptr;
    std::unique_ptr<TGroupItemState> GroupState;
    // Position of the file row in its table; 0 = no row known.
    uint64_t RowId = 0;
    // The item's copy of its file row; field 0 holds the path key.
    DBLiteFileRecord RowImage;
    uint32_t Attributes = 0;
    // FileDate's local day: day + month * 32 + (year - 1970) * 512; 0 when
    // it lies outside 1970..2097.
    uint16_t PackedDate = 0;
    bool bFromSearchList = false;

private:
    // The identity, split so that its link count packs with the small fields
    // above instead of padding a record of its own. A count above 255 reads
    // as 255: only whether a file has further names is ever asked.
    uint8_t IdentityLinks = 0;
    uint64_t IdentityDevice = 0;
    uint64_t IdentityInode = 0;
    // Most files of a large scan are plain files in a folder: the records
    // they never need cost them one pointer, not one each. Atomic because a
    // worker may make the block (sub-hashes, metadata) while another thread
    // asks the item for a record it was built with; freed by the owner's
    // destructor too, for an item whose construction throws.
    struct TExtrasOwner {
        std::atomic<TScanItemExtras*> Block{nullptr};
        ~TExtrasOwner() { delete Block.load(std::memory_order_acquire); }
    };
    TExtrasOwner ExtraParts;

    TScanItemExtras* ExtrasIfAny() const { return ExtraParts.Block.load(std::memory_order_acquire); }
    template <typename T>
    T* Part(std::unique_ptr<T> TScanItemExtras::*record) const
    {
        const TScanItemExtras* extras = ExtrasIfAny();
        return extras != nullptr ? (extras->*record).get() : nullptr;
    }

public:
    // Device, inode and number of names of the file (a link's target).
    TFileIdentity Identity() const { return {IdentityDevice, IdentityInode, IdentityLinks}; }
    void SetIdentity(const TFileIdentity& identity);

    // The records few files need; each null until set through Extras().
    TItemCompareTexts* CompareTexts() const { return Part(&TScanItemExtras::CompareTexts); }
    TItemLink* Link() const { return Part(&TScanItemExtras::Link); }
    TWpdItemRef* WpdRef() const { return Part(&TScanItemExtras::WpdRef); }
    TArchiveItemRef* ArchiveRef() const { return Part(&TScanItemExtras::ArchiveRef); }
    TItemMetadata* Metadata() const { return Part(&TScanItemExtras::Metadata); }
    // Their owners, made on first use; the records are set through it.
    TScanItemExtras& Extras();

    // The scan's criteria and the kind of the item's pool, through its device.
    const TScanCriteria& Criteria() const;
    int8_t PoolKind() const;

    // Names and texts.
    // Takes the name, and with compare texts its lower-case form, its base
    // name and its extension (from the last dot, which may be the first
    // character; empty without a dot). Also used by renames.
    void SetName(const QString& name);
    // The name with each of \ / : * ? < > | " replaced by %.
    QString GetSafeFileName() const;
    // The item in every log line: mode 0 the full path; 1 the path, a tab
    // and "Size="; any other mode "[Filename="path"<tab>Hash=0x<key><tab>Size=n]".
    QString GetLogText(int mode) const;
    // The file a reader opens: a link's target, else the local copy for
    // analysis, made when needed (ScanItemLocalCopy.cpp).
    QString GetAnalysisPath();

    // Made when a group adds the item. With `checkBig`, and a card that asks
    // for the sampled hash, bBigFile tells whether the file (a link's target)
    // is larger than the big-file threshold.
    TGroupItemState& CreateGroupState(bool checkBig);
    // Releases what the item owns; the destructor calls it too.
    void Free();

    // Cache rows (ScanItemCacheRows.cpp), in the process's table set; without
    // one the item keeps no rows. The calling thread is registered with the
    // tables.
    // Creates the item's file row from its key, size and last-write time,
    // every other field 0; with `lock` the calling thread holds the new row.
    // False when the key has a row already (RowId 0), which with `fallBack`
    // is then read (FindDbRow with waiting).
    bool GetDbRow(bool lock, bool fallBack);
    // The same, unlocked, with the content hashes the row image holds: for a
    // file hashed before it had a row. False when the key has a row already
    // or the cache takes no rows; the image keeps its hashes then.
    bool GetDbRowWithHashes();
    // Reads the item's file row into the row image: by its row id, else by
    // its key. A row that another running thread holds is not read; with
    // `wait` it is tried six times in 1.5 s. The first read of a row found
    // by key renews it when the file changed since it was written.
    void FindDbRow(bool wait);
    // Only the row id of the key's row (0: none); no data is read.
    void FindDbRowId();
    // What the listing saw of the content, which its cache row must match.
    // The change time and inode wait in the row image from the listing on:
    // a row read into it is one that matched them, or was renewed with them.
    CacheFileStamp FileStamp() const;
    // The obsolete-row check by key: a row that CheckFileRecord does not find
    // current for `listed` loses its results and dependent rows ("Obsoleted
    // row erased.") and keeps its key; a damaged one is counted
    // (DroppedCacheRows). True when the item is left without a row.
    bool EraseRowFilesAndDependencies(const CacheFileStamp& listed);
    // Deletes the sub-hash and metadata rows under the row's file number.
    void DeleteDependentRows();
    // Writes the row image over the item's row; false without one.
    bool WriteDbRow();
    // Another row with the same content (the scan's CRC2, size) and stored
    // sub-hashes; 0 when none.
    uint64_t FindSameContentRow() const;
    // Takes over that row's results: its row data but the item's own key,
    // file number, last-write time and process state, copies of its
    // sub-hash and metadata rows and of its thumbnail folder; the holder and
    // the metadata record are then loaded. False, with nothing taken, when
    // the row no longer has the same content or is held by another thread.
    bool CopyFromSameContentRow(uint64_t rowId);
    // The metadata record, created when missing, from the cache (flags bit
    // 0) and else from the file (bit 1, then stored in the cache); compare
    // texts follow. False when none was loaded or the card has no metadata.
    bool LoadMetadata(int32_t flags);
    // The thumbnail folder of a key's 32 hexadecimal digits, by the card's kind.
    QString GetThumbFolder(const QString& keyHex) const;
    // Whether the scan's pair tests use information, or metadata, criteria
    // for the kind of the item's card.
    bool NeedsInfoCriteria() const;
    bool NeedsMetadataCriteria() const;
    // The media information by the kind of the item's pool (none for the
    // identical-files pool). `abort` may be null. `path`: the item's path
    // copied on the main thread for a worker (TItemPathCopy); empty where
    // the item cannot be renamed meanwhile.
    void LoadInfo(TAVcodec* avcodec, TAudioInfoData* audioInfo, const std::atomic<bool>* abort,
                  const QString& path = QString());

    // Process state and hashes (ScanItemState.cpp).
    uint8_t ProcessState() const { return uint8_t(RowImage.Get(kTfProcessState)); }
    // For 0..2 the state is also written into the file row, which is made
    // when missing; 3 stays in memory.
    void SetProcessState(uint8_t state);
    void SetHashFailed();
    void SetInfoFailed();
    void SetProcessError();
    // Whether a pool may hash, fingerprint or pair the item in this scan.
    bool IsComparable() const;
    // Kind 1, 2, 3: that content hash is present, made by the scan's
    // algorithm; 12: both 1 and 2.
    bool HasHash(int32_t kind) const;
    // Whether the thumbnail comes from the desktop's thumbnail cache.
    bool UseWinThumbCache() const;
    // The codec's name, or with `family` the name of its video or audio family.
    QString GetCodecName(bool family) const;

    // Sub-hashes (ScanItemSubHash.cpp); the holder's shape follows the pool's kind.
    void CreateSubHash();
    // Image: `count` sub-hashes; audio: the 24 words. An existing buffer stays.
    void AllocSubHashBuffer(size_t count);
    int32_t LoadSubHashByKind(int32_t count);
    // Stores a complete holder under the row's file number; an incomplete one
    // (a cut or short image buffer) is not stored.
    void SaveSubHashes();
    void FreeSubHash();
    // Cuts an image buffer to its first five sub-hashes (the upright forms).
    static void ShrinkSubHashBuffer(TSubHashBuffer& buffer, std::pmr::memory_resource* heap);
    // The holder in its shape; null when there is none of that shape.
    TSubHashBuffer* SubHashBuffer() const;
    TVideoSubHash* VideoSubHash() const;

    // File operations after a scan (ScanItemFileOps.cpp).
    // Renames the file in its folder, never replacing another file: 0, with
    // the item's names following, or a Windows error code with the item
    // unchanged (183 for a taken name, 123 for a name that is not one valid
    // entry, 206 for one longer than 255 bytes). An unchanged name succeeds
    // with no call. Archive entries and device objects are not renamed (87).
    uint32_t RenameFile(const QString& newName);
    // Whether the file's last-write time (a link's target's) is the one its
    // cache row was written under; false whenever the file, entry or object
    // cannot be reached. An archive entry listed without a time counts as
    // unchanged.
    bool IsUnchanged() const;
    bool IsLink() const { return Link() != nullptr; }
    // Records that the file became a link to `targetPath`: the reparse-point
    // attribute, size 0, and the target with its current size (-1 when it
    // cannot be read), over any earlier link record.
    void SetLink(const QString& targetPath);
    // A file in a protected system place, which the file commands leave alone.
    bool IsSystemFile() const;
    // Marks the item deleted in its group and answers its group state; null,
    // changing nothing, for an item in no group.
    TGroupItemState* SetDeleted();

private:
    void Init(TFoundFile& found, const WIN32_FIND_DATAW& data);
    void InitFromFoundFile(const TFoundFile& found, const WIN32_FIND_DATAW& data);
    void ReadAtCreation(const TFoundFile& found);
    void EnsureRow();
};
