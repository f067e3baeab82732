#include "engine/ScanCompare2CRC.h"

#include "db/DBLiteDescRows.h"
#include "db/DBLiteRowLock.h"
#include "engine/ScanFileXSameFile.h"
#include "foundation/ContentHash.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemLocalCopy.h"
#include "model/ScanSkips.h"

#include <algorithm>
#include <exception>

namespace {

// CRC1 covers this much, so a file no longer than it is decided by CRC1.
constexpr uint64_t kFirstBlockBytes = 4096;

bool IsHashKind(int32_t kind)
{
    return kind == kHashFirstBlock || kind == kHashWholeFile || kind == kHashSampled || kind == kHashFirstAndWhole;
}

bool Stopped(const TCancelFlag* stop)
{
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

int32_t AlgoOf(const TScanItem& item)
{
    return item.Device->HashAlgo();
}

CacheContentHashes HashesOf(const TScanItem& item)
{
    return CachedContentHashes(item.RowImage, AlgoOf(item));
}

void LogVerbose(const TScanItem& item, const char* message)
{
    if (LogLevelOn(LOG_VERBOSE))
        ZT_LOG_AT(QStringLiteral("ScanCompare2CRC"), QStringLiteral("RetreiveData"), QString::fromLatin1(message),
                  LOG_VERBOSE, item.GetLogText(2));
}

// The same as the cache's hash write, on the row image alone, for an item
// without a row: hashes of another algorithm go first, and a file of at most
// 4096 bytes (by its compared size) takes CRC1 as CRC2 too.
void SetHashInImage(TScanItem& item, CacheHash hash, uint64_t value)
{
    DBLiteFileRecord& image = item.RowImage;
    const uint8_t algorithm = CacheHashAlgorithm(AlgoOf(item));
    if (image.Get(kTfHashAlgo) != algorithm) {
        for (const TfField field : {kTfCrc1, kTfCrc2, kTfCrc3, kTfHasCrc1, kTfHasCrc2, kTfHasCrc3})
            image.Set(field, 0);
        image.Set(kTfHashAlgo, algorithm);
    }
    switch (hash) {
    case CacheHash::Crc1:
        image.Set(kTfCrc1, value);
        image.Set(kTfHasCrc1, 1);
        if (item.ContentSize() <= kFirstBlockBytes) {
            image.Set(kTfCrc2, value);
            image.Set(kTfHasCrc2, 1);
        }
        break;
    case CacheHash::Crc2:
        image.Set(kTfCrc2, value);
        image.Set(kTfHasCrc2, 1);
        break;
    case CacheHash::Crc3:
        image.Set(kTfCrc3, value);
        image.Set(kTfHasCrc3, 1);
        break;
    }
}

// The item's file row, held by the calling thread for the life of the
// object, in the calling order the pools share: lock a known row and read
// it; else find it, lock it and read it. Hashes made while it is held go
// into the row image at once and into the row at the give-back, in the
// exclusive section that gives the row back. An item without a row when the
// hold starts (its file had none when it was found) gets its row only then,
// made with its hashes in one exclusive section: a file hashed once costs the
// files table one take instead of a locked creation and a give-back, and
// under many workers those takes queue on one lock. Should another thread
// have made the row meanwhile, that row is taken and the hashes written into
// it as a held row's would be.
class TRowHold {
public:
    // With `creations` a row to be made is queued there instead.
    explicit TRowHold(TScanItem& item, TRowCreations* creations = nullptr) : item_(item), creations_(creations)
    {
        tables_ = ScanItemCacheTables();
        if (!tables_)
            return;
        if (item.RowId == 0) {
            creating_ = true;
            return;
        }
        Hold();
    }
    ~TRowHold() { Release(); }
    TRowHold(const TRowHold&) = delete;
    TRowHold& operator=(const TRowHold&) = delete;

    // Ends a queued creation that made no row (another thread made it, or
    // none could be made) as a hold's own creation would end.
    static void AdoptRow(TScanItem& item, const DBLiteFileRecord& hashes) noexcept
    {
        TRowHold hold(item, ScanItemCacheTables());
        hold.AdoptRowMadeMeanwhile(hashes);
    }

    // Whether a hash of the item waits for the give-back: the row is to be
    // made then, or is held and still the item's.
    bool Defers() const { return creating_ || (held_ && item_.RowId == rowId_); }
    void HashWaiting() { hashWaiting_ = true; }

    void Release() noexcept
    {
        if (creating_) {
            creating_ = false;
            if (hashWaiting_ && creations_ != nullptr)
                creations_->Add(item_);
            else if (hashWaiting_)
                CreateWithHashes();
            return;
        }
        if (!held_)
            return;
        held_ = false;
        DBLiteTable& files = (*tables_)[CacheTable::TF];
        try {
            if (hashWaiting_ && item_.RowId == rowId_)
                WriteContentHashesAndUnlock(*tables_, rowId_, item_.RowImage);
            else
                UnlockRow(files, rowId_, false);
        } catch (...) {
            // A write that failed must not keep the row from other threads;
            // the hashes stay in the row image for this scan.
            try {
                UnlockRow(files, rowId_, false);
            } catch (...) {
                // Unregistering the thread gives its rows back in any case.
            }
        }
    }

private:
    TRowHold(TScanItem& item, std::optional<CacheTables> tables) : item_(item), tables_(tables) {}

    // Locks the item's row and reads it; the row id first when unknown.
    void Hold()
    {
        if (item_.RowId == 0)
            item_.FindDbRowId();
        if (item_.RowId == 0)
            return;
        rowId_ = item_.RowId;
        held_ = LockRow((*tables_)[CacheTable::TF], rowId_, 0);
        try {
            item_.FindDbRow(true);
        } catch (...) {
            Release();
            throw;
        }
    }

    void CreateWithHashes() noexcept
    {
        const DBLiteFileRecord hashes = item_.RowImage;
        try {
            if (item_.GetDbRowWithHashes())
                return;
        } catch (...) {
            // Whatever failed, the hashes stay in the row image for this scan.
            item_.RowImage = hashes;
            item_.RowId = 0;
            return;
        }
        AdoptRowMadeMeanwhile(hashes);
    }

    // The row the item was to be made with `hashes` was made meanwhile by
    // another thread: that row is held and read, and the hashes go into it
    // at the give-back.
    void AdoptRowMadeMeanwhile(const DBLiteFileRecord& hashes) noexcept
    {
        try {
            Hold();
            if (held_ && item_.RowId == rowId_) {
                for (const TfField field : kContentHashFields)
                    item_.RowImage.Set(field, hashes.Get(field));
                hashWaiting_ = true;
                Release();
                return;
            }
        } catch (...) {
            // Whatever failed, the hashes stay in the row image for this scan.
        }
        Release();
        item_.RowImage = hashes;
        item_.RowId = 0;
    }

    TScanItem& item_;
    TRowCreations* creations_ = nullptr;
    std::optional<CacheTables> tables_;
    uint64_t rowId_ = 0;
    bool held_ = false;
    bool creating_ = false;
    bool hashWaiting_ = false;
};

} // namespace

// A creation of the batch: the item, the hashes it was hashed with, and its
// queued row.
struct TRowCreations::Pending {
    explicit Pending(TScanItem& item) : Item(item), Hashes(item.RowImage) {}
    TScanItem& Item;
    const DBLiteFileRecord Hashes;
    TItemRowCreation Creation;
    bool Started = false;
};

TRowCreations::TRowCreations(bool postLater) : postLater_(postLater) {}

TRowCreations::~TRowCreations()
{
    Finish();
}

void TRowCreations::Add(TScanItem& item)
{
    Pending& pending = *pending_.emplace_back(std::make_unique<Pending>(item));
    if (postLater_)
        return;
    Start(pending);
    // A long run of files does not keep its rows unmade until its end.
    if (pending_.size() >= kMaxPending)
        Finish();
}

void TRowCreations::Forget(std::vector<const TScanItem*> items)
{
    std::sort(items.begin(), items.end());
    std::erase_if(pending_, [&](const std::unique_ptr<Pending>& pending) {
        return !pending->Started && std::binary_search(items.begin(), items.end(), &pending->Item);
    });
}

void TRowCreations::Post()
{
    postLater_ = false;
    for (const std::unique_ptr<Pending>& pending : pending_)
        if (!pending->Started)
            Start(*pending);
}

void TRowCreations::Start(Pending& pending)
{
    pending.Started = true;
    try {
        pending.Creation.Start(pending.Item);
    } catch (...) {
        // Nothing queued: the end makes do without a new row.
    }
}

void TRowCreations::Finish() noexcept
{
    Post();
    for (const std::unique_ptr<Pending>& pending : pending_) {
        try {
            if (pending->Creation.Finish())
                continue;
        } catch (...) {
            // Whatever failed, the hashes stay in the row image for this scan.
            pending->Item.RowImage = pending->Hashes;
            pending->Item.RowId = 0;
            continue;
        }
        TRowHold::AdoptRow(pending->Item, pending->Hashes);
    }
    pending_.clear();
}

namespace {

void CalculateHashes(TScanItem& item, int32_t kind, const TCancelFlag* stop, TRowHold* hold, TFileKeptOpen* file);

// Stores one hash in the row image and, with a row, in the file row (at the
// give-back of `hold` while that holds the row). The
// row's own size decides whether the cache copies CRC1 into CRC2; a link's
// row holds the link's own size (0), not its target's, so for a link to a
// file above 4096 bytes that copy is undone: a CRC2 that is only the first
// block's hash would make two links whose targets share their first 4096
// bytes "identical".
void StoreHash(TScanItem& item, CacheHash hash, uint64_t value, TRowHold* hold)
{
    if (hold != nullptr && hold->Defers()) {
        // The row holds the size and time of the content the hold read or
        // made it with, so its CRC1-as-CRC2 rule is the image's.
        SetHashInImage(item, hash, value);
        hold->HashWaiting();
        return;
    }
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables || item.RowId == 0) {
        SetHashInImage(item, hash, value);
        return;
    }
    DBLiteFileRecord& image = item.RowImage;
    const bool undoCopy = hash == CacheHash::Crc1 && item.ContentSize() > kFirstBlockBytes &&
                          image.Get(kTfFileSize) <= kFirstBlockBytes;
    const CacheContentHashes before = HashesOf(item);
    if (!WriteContentHash(*tables, item.RowId, image, hash, value, AlgoOf(item))) {
        SetHashInImage(item, hash, value);
        return;
    }
    if (undoCopy && (image.Get(kTfHasCrc2) != uint64_t(before.HasCrc2) || image.Get(kTfCrc2) != before.Crc2)) {
        image.Set(kTfCrc2, before.Crc2);
        image.Set(kTfHasCrc2, before.HasCrc2 ? 1 : 0);
        WriteFileRecord(*tables, item.RowId, image);
    }
}

} // namespace

bool AreTwoPathsOfOneFile(const TScanItem& a, const TScanItem& b)
{
    const TFileIdentity& x = a.Identity();
    const TFileIdentity& y = b.Identity();
    if (x.Inode == 0 || x.Device != y.Device || x.Inode != y.Inode)
        return false;
    // A link, or a device read through a folder, is never one of its file's
    // names: with one on either side both paths end at the same name,
    // hard-linked or not.
    if (ReachesFileThroughOther(a) || ReachesFileThroughOther(b))
        return true;
    return !x.IsHardLink();
}

bool HasContentHash(const TScanItem& item, int32_t kind)
{
    if (item.RowId != 0)
        return item.HasHash(kind);
    const CacheContentHashes hashes = HashesOf(item);
    switch (kind) {
    case kHashFirstBlock:
        return hashes.HasCrc1;
    case kHashWholeFile:
        return hashes.HasCrc2;
    case kHashSampled:
        return hashes.HasCrc3;
    case kHashFirstAndWhole:
        return hashes.HasCrc1 && hashes.HasCrc2;
    default:
        return false;
    }
}

uint64_t ContentHashValue(const TScanItem& item, int32_t kind)
{
    if (!HasContentHash(item, kind))
        return 0;
    const CacheContentHashes hashes = HashesOf(item);
    switch (kind) {
    case kHashFirstBlock:
        return hashes.Crc1;
    case kHashWholeFile:
        return hashes.Crc2;
    case kHashSampled:
        return hashes.Crc3;
    default:
        return 0;
    }
}

bool Compare2CRC(TScanItem& a, TScanItem& b, bool sampledFirst, const TCancelFlag* stop)
{
    const uint64_t size = a.ContentSize();
    if (size != b.ContentSize())
        return false;
    RetreiveData(a, kHashFirstBlock, stop);
    RetreiveData(b, kHashFirstBlock, stop);
    if (Stopped(stop))
        return false;
    CacheContentHashes ha = HashesOf(a);
    CacheContentHashes hb = HashesOf(b);
    if (!ha.HasCrc1 || !hb.HasCrc1 || ha.Crc1 != hb.Crc1)
        return false;
    if (size <= kFirstBlockBytes)
        return true;

    const bool bothWhole = HasContentHash(a, kHashWholeFile) && HasContentHash(b, kHashWholeFile);
    if (!bothWhole) {
        if (sampledFirst) {
            RetreiveData(a, kHashSampled, stop);
            RetreiveData(b, kHashSampled, stop);
            if (Stopped(stop))
                return false;
        }
        // The sample only rejects: two equal samples still need CRC2.
        if (HasContentHash(a, kHashSampled) && HasContentHash(b, kHashSampled) &&
            HashesOf(a).Crc3 != HashesOf(b).Crc3)
            return false;
    }
    RetreiveData(a, kHashWholeFile, stop);
    RetreiveData(b, kHashWholeFile, stop);
    if (Stopped(stop))
        return false;
    ha = HashesOf(a);
    hb = HashesOf(b);
    return ha.HasCrc2 && hb.HasCrc2 && ha.Crc2 == hb.Crc2;
}

void RetreiveData(TScanItem& item, int32_t kind, const TCancelFlag* stop, TFileKeptOpen* file,
                  TRowCreations* creations)
{
    if (!IsHashKind(kind) || HasContentHash(item, kind))
        return;
    std::optional<TRowHold> row;
    try {
        row.emplace(item, creations);
        LogVerbose(item, "Processing file");
        // Another thread, or an earlier scan, may have stored it meanwhile.
        if (!HasContentHash(item, kind))
            CalculateHashes(item, kind, stop, &*row, file);
        row.reset();
        LogVerbose(item, "File processed");
    } catch (const ExceptionEx& e) {
        row.reset();
        // A file gone or unreadable is left out, logged and counted.
        if (SkipItemOnReadFailure(item, e))
            return;
        item.SetProcessError();
        ExceptionExOfItem raised(e, &item);
        raised.Dump += QStringLiteral("\r\n") + item.GetLogText(2);
        throw raised;
    } catch (const std::exception& e) {
        item.SetProcessError();
        row.reset();
        throw ExceptionEx(QStringLiteral("ScanCompare2CRC"), __LINE__, QStringLiteral("RetreiveData"), e, LOG_ERROR,
                          item.GetLogText(2), -1);
    } catch (...) {
        item.SetProcessError();
        row.reset();
        throw ExceptionEx(QStringLiteral("ScanCompare2CRC"), __LINE__, QStringLiteral("RetreiveData"),
                          QStringLiteral("Exception..."), LOG_ERROR, item.GetLogText(2), -1);
    }
}

void CalculateItemCRC(TScanItem& item, int32_t kind, const TCancelFlag* stop)
{
    CalculateHashes(item, kind, stop, nullptr, nullptr);
}

namespace {

void CalculateHashes(TScanItem& item, int32_t kind, const TCancelFlag* stop, TRowHold* hold, TFileKeptOpen* file)
{
    if (!IsHashKind(kind) || HasContentHash(item, kind))
        return;
    // Both hashes in one call read the file through one open.
    TFileKeptOpen ownFile;
    if (file == nullptr && kind == kHashFirstAndWhole)
        file = &ownFile;
    // CRC1 seeds CRC2 and CRC3: a sample or whole-file hash continued from
    // a missing CRC1 would not compare with one continued from a real one.
    const auto firstBlock = [&]() -> std::optional<uint64_t> {
        if (HasContentHash(item, kHashFirstBlock))
            return HashesOf(item).Crc1;
        const std::optional<uint64_t> value = HashItemFile(item, kHashFirstBlock, std::nullopt, stop, file);
        if (value)
            StoreHash(item, CacheHash::Crc1, *value, hold);
        return value;
    };
    switch (kind) {
    case kHashFirstBlock:
        firstBlock();
        return;
    case kHashWholeFile: {
        const std::optional<uint64_t> seed =
            HasContentHash(item, kHashFirstBlock) ? std::optional<uint64_t>(HashesOf(item).Crc1) : std::nullopt;
        if (const std::optional<uint64_t> value = HashItemFile(item, kHashWholeFile, seed, stop, file))
            StoreHash(item, CacheHash::Crc2, *value, hold);
        return;
    }
    case kHashSampled: {
        const std::optional<uint64_t> seed = firstBlock();
        if (!seed)
            return;
        if (const std::optional<uint64_t> value = HashItemFile(item, kHashSampled, seed, stop))
            StoreHash(item, CacheHash::Crc3, *value, hold);
        return;
    }
    case kHashFirstAndWhole: {
        const std::optional<uint64_t> seed = firstBlock();
        if (!seed || HasContentHash(item, kHashWholeFile))
            return;
        if (const std::optional<uint64_t> value = HashItemFile(item, kHashWholeFile, seed, stop, file))
            StoreHash(item, CacheHash::Crc2, *value, hold);
        return;
    }
    default:
        return;
    }
}

} // namespace

std::optional<uint64_t> HashItemFile(TScanItem& item, int32_t kind, std::optional<uint64_t> seed,
                                     const TCancelFlag* stop, TFileKeptOpen* file)
{
    const uint64_t size = item.ContentSize();
    THashSettings settings = ReadHashSettings();
    settings.HashAlgo = AlgoOf(item);
    // An empty file is never opened (nor extracted): its hashes are 0.
    if (size == 0)
        return Stopped(stop) ? std::nullopt : std::optional<uint64_t>(0);
    const QString path = item.Link() ? item.Link()->TargetPath : CacheFile4Analysis(item, true, stop);
    if (path.isEmpty())
        throw ExceptionEx(QStringLiteral("ScanCompare2CRC"), __LINE__, QStringLiteral("HashItemFile"),
                          QStringLiteral("No file to analyse!"), LOG_ERROR, item.GetLogText(2), -1);
    // The file must still be the one listed with this size: one that grew,
    // shrank or was replaced meanwhile is left out rather than compared
    // under figures that are no longer its own. Archive entries and device
    // objects are read through copies made for the purpose.
    const TFileIdentity identity = item.Identity();
    const TListedFile listed{size, item.ContentLastWrite(), identity.Device, identity.Inode};
    const TListedFile* check = item.ArchiveRef() || item.WpdRef() ? nullptr : &listed;
    switch (kind) {
    case kHashWholeFile:
        return HashWholeFile(path, size, seed, settings, stop, file, check);
    case kHashSampled:
        return HashSampled(path, size, seed.value_or(0), settings, stop, check);
    default:
        return HashFirstBlock(path, size, settings, stop, file, check);
    }
}
