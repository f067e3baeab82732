/*
 * Keeps a scan item's results in the cache tables: its file row, its sub-hash rows, its metadata
 * row and its thumbnail folder. Every entry point first asks ScanItemCacheTables for the tables
 * and does nothing (or returns a failure value) unless the table set is open and ready. The first
 * ExceptionEx thrown while making a file row or inserting dependent rows sets a process-wide
 * refusal, guarded by one atomic flag, a reason string and a lock. After that, no new rows are
 * attempted until ResetCacheWriteRefusal clears it. A file row is made either at once by GetDbRow
 * or in two steps by TItemRowCreation::Start then Finish; on failure both put the item's row image
 * back as it was before the attempt.
 */
#include "model/ScanItemCacheRows.h"

#include "db/DBLiteDesc.h"
#include "db/DBLiteDescRows.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowWrite.h"
#include "db/DBLiteStats.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/LibGenFolderTrees.h"
#include "foundation/LibGenFolders.h"
#include "foundation/LibclassDates.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemLocalCopy.h"
#include "model/ScanItemLog.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemServices.h"
#include "platform/FileOps.h"
#include "platform/Locations.h"
#include "platform/WinErrors.h"
#include "settings/SettingsTextNormalise.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A row held by another thread is tried again after 100, 200, ... 500 ms,
// then once more: six tries in 1.5 s.
constexpr int32_t kRowWaitRetries = 5;
constexpr int32_t kRowWaitStepMs = 100;

// Media information request bits of the metadata kept in the cache.
constexpr uint32_t kRequestGps = 0x100;
constexpr uint32_t kRequestCameraModel = 0x200;
constexpr uint32_t kRequestSerialNumber = 0x400;
constexpr uint32_t kRequestAudioTags = 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000; // title..track
constexpr uint32_t kRequestDateTaken = 0x2000000;
constexpr uint32_t kRequestYear = 0x8000000;

// Reports a sub-hash read that returned fewer rows than needed. Audio reads are logged under the
// same "LoadSubHash" heading as image reads, told apart only by `kind`.
void logShortRead(const char* kind, uint32_t uiFK, int32_t found, int32_t expected)
{
    ZT_LOG_AT(QStringLiteral("ScanItem"), QStringLiteral("LoadSubHash"),
              QStringLiteral("Too few %1 SubHash in database").arg(QLatin1String(kind)), LOG_ERROR,
              QStringLiteral("uiFK=%1 Found=%2 Expected=%3").arg(uiFK).arg(found).arg(expected));
}

// Copies item metadata into the cache row layout: CameraModel and CameraSerial become DeviceModel
// and DeviceSerial. Reserved and bLoaded have no place in the row and are not carried.
CacheMetadataRow rowOf(const TItemMetadata& metadata)
{
    CacheMetadataRow row;
    row.FileNumber = metadata.uiFK;
    row.DateTaken = metadata.DateTaken;
    row.Latitude = metadata.Latitude;
    row.Longitude = metadata.Longitude;
    row.Altitude = metadata.Altitude;
    row.Year = metadata.Year;
    row.Track = metadata.Track;
    row.DeviceModel = metadata.CameraModel;
    row.DeviceSerial = metadata.CameraSerial;
    row.Title = metadata.Title;
    row.Album = metadata.Album;
    row.Artist = metadata.Artist;
    row.Genre = metadata.Genre;
    row.Comment = metadata.Comment;
    return row;
}

// Takes what was read from the file itself, converting DateTaken from a FILETIME to Unix time.
// uiFK and bLoaded are left untouched, so the caller must set them, as LoadMetadata does.
void fillFromFile(TItemMetadata& metadata, const TFileMetadata& read)
{
    metadata.DateTaken = FileTimeToUnix(&read.DateTaken);
    metadata.Latitude = read.Latitude;
    metadata.Longitude = read.Longitude;
    metadata.Altitude = read.Altitude;
    metadata.Year = read.Year;
    metadata.Track = read.Track;
    metadata.CameraModel = read.CameraModel;
    metadata.CameraSerial = read.CameraSerial;
    metadata.Title = read.Title;
    metadata.Album = read.Album;
    metadata.Artist = read.Artist;
    metadata.Genre = read.Genre;
    metadata.Comment = read.Comment;
}

} // namespace

namespace {

// Read without the lock on every insert path; set only under gRefusalLock, so exactly one refusal
// is recorded and logged.
std::atomic<bool> gCacheWritesRefused{false};
// Counts file rows that RenewFileRecord reported as damaged; reset only together with the refusal.
std::atomic<uint64_t> gDroppedRows{0};
std::mutex gRefusalLock;
// The refusal's reason; read and written only under gRefusalLock.
QString gRefusal;

// Runs an insertion unless the cache refuses new rows; a refusal met now
// starts one. False when nothing was stored.
template <typename Insert>
bool InsertUnlessRefused(Insert insert)
{
    // Once refused, the insertion is not even attempted, so a failing database is not hit again
    // row by row.
    if (gCacheWritesRefused.load(std::memory_order_acquire))
        return false;
    try {
        // The insertion's own result passes through: false from it also means nothing was stored.
        return insert();
    } catch (const ExceptionEx& e) {
        RefuseCacheWrites(e);
        return false;
    }
}

} // namespace

// Records the first refusal only. The flag is checked again under the lock, so two threads that
// fail at once log one message between them, and the later cause is dropped.
void RefuseCacheWrites(const ExceptionEx& cause)
{
    QString reason = cause.Message;
    // A positive error code adds the platform's text for it in brackets after the message; zero or
    // negative codes add nothing.
    if (cause.ErrorCode > 0)
        reason += QStringLiteral(" (") + platform::winErrorText(uint32_t(cause.ErrorCode)) + u')';
    {
        const std::lock_guard lock(gRefusalLock);
        if (gCacheWritesRefused.load(std::memory_order_relaxed))
            return;
        gRefusal = reason;
        gCacheWritesRefused.store(true, std::memory_order_release);
    }
    // Logged outside the lock, once per refusal, with the cause's dump attached.
    ZT_LOG_AT(QStringLiteral("ScanItem"), QStringLiteral("GetDbRow"),
              QStringLiteral("Cache database refuses new rows: the results of this scan are not kept in the cache."),
              LOG_ERROR, reason + QStringLiteral("\r\n") + cause.Dump, cause.ErrorCode);
}

// Empty when writes are not refused; the fast path skips the lock.
QString CacheWriteRefusal()
{
    if (!gCacheWritesRefused.load(std::memory_order_acquire))
        return QString();
    const std::lock_guard lock(gRefusalLock);
    return gRefusal;
}

// Clears reason, flag and dropped-row count under one lock, so the next failure is recorded and
// logged again.
void ResetCacheWriteRefusal()
{
    const std::lock_guard lock(gRefusalLock);
    gRefusal.clear();
    gCacheWritesRefused.store(false, std::memory_order_release);
    gDroppedRows.store(0, std::memory_order_relaxed);
}

uint64_t DroppedCacheRows()
{
    return gDroppedRows.load(std::memory_order_relaxed);
}

// Yields no tables while the shared table set is missing or not yet in the kOpenReady state; each
// caller in this file treats that as "no cache".
std::optional<CacheTables> ScanItemCacheTables()
{
    const DBLiteTableSet* set = gDBLiteTableSet.load(std::memory_order_acquire);
    if (set == nullptr || set->GetOpenState() != DBLiteTableSet::kOpenReady)
        return std::nullopt;
    return set->Tables();
}

// ---- the file row ----

namespace {

// The tables to make the item's row in, its row image given its content's
// size and last-write time; none without a cache or while it refuses writes.
std::optional<CacheTables> TablesForNewRow(TScanItem& item)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return std::nullopt;
    SetFileStamp(item.RowImage, item.FileStamp());
    if (gCacheWritesRefused.load(std::memory_order_acquire))
        return std::nullopt;
    return tables;
}

// A row that could not be made: the creation cleared the image's results,
// `image` has them back; the cache takes no further rows.
void KeepImageOfRefusedRow(TScanItem& item, const DBLiteFileRecord& image, const ExceptionEx& cause)
{
    item.RowId = 0;
    item.RowImage = image;
    RefuseCacheWrites(cause);
}

} // namespace

// Returns true only when this call made or got the row. With fallBack, any failure (no cache,
// refusal, exception or a zero id) falls back to a waiting look-up, yet still returns false even
// if that look-up finds a row.
bool TScanItem::GetDbRow(bool lock, bool fallBack)
{
    if (const std::optional<CacheTables> tables = TablesForNewRow(*this)) {
        // Copied before creation because CreateFileRecord works on RowImage itself and may have
        // cleared results by the time it throws.
        const DBLiteFileRecord image = RowImage;
        try {
            RowId = CreateFileRecord(*tables, RowImage, lock);
        } catch (const ExceptionEx& e) {
            KeepImageOfRefusedRow(*this, image, e);
        }
        // A zero id without an exception is also a failure and takes the fallback.
        if (RowId != 0)
            return true;
    }
    if (fallBack)
        FindDbRow(true);
    return false;
}

// Start and Finish back to back; the result is whether the item holds a row afterwards, which can
// be an earlier RowId when Start found no cache.
bool TScanItem::GetDbRowWithHashes()
{
    TItemRowCreation creation;
    creation.Start(*this);
    return creation.Finish();
}

// item_ is set before any early return, so Finish has an item to report on even when no creation
// began.
bool TItemRowCreation::Start(TScanItem& item)
{
    item_ = &item;
    const std::optional<CacheTables> tables = TablesForNewRow(item);
    if (!tables)
        return false;
    image_ = item.RowImage;
    // The creation works on the item's RowImage; image_ keeps the image as it stood, to restore it
    // if the wait throws.
    creation_.emplace(*tables, item.RowImage);
    return true;
}

// Without Start, false. Otherwise it waits for the pending creation, takes the record it produced,
// and drops the creation, so a second call only reports RowId.
bool TItemRowCreation::Finish()
{
    if (item_ == nullptr)
        return false;
    if (creation_) {
        try {
            item_->RowId = creation_->Wait();
            item_->RowImage = creation_->Record();
        } catch (const ExceptionEx& e) {
            KeepImageOfRefusedRow(*item_, image_, e);
        }
        creation_.reset();
    }
    return item_->RowId != 0;
}

// Finds the item's row: by RowId if it still names a file row, else by the path key. With `wait`,
// a row held by another thread is read again with growing pauses; without it, one try.
void TScanItem::FindDbRow(bool wait)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return;
    // The obsolete check belongs to a row found by key, on its first read:
    // a row held by another thread at the look-up is checked once it is read.
    bool foundByKey = false;
    // Taken once before the loop, so every retry and the obsolete check compare against the same
    // stamp.
    const CacheFileStamp listed = FileStamp();
    for (int32_t retry = 0;;) {
        CacheRecordRead read;
        if (RowId != 0) {
            read = ReadFileRecord(*tables, RowId, RowImage);
            if (read.RowId == 0)
                RowId = 0; // no longer a file row: look the key up
        }
        if (RowId == 0) {
            read = FindFileRecord(*tables, RowImage.PathKey(), &RowImage);
            if (read.RowId == 0)
                return;
            RowId = read.RowId;
            foundByKey = true;
        }
        if (!read.HeldByOther) {
            // What another thread holds was not read: the row image cannot
            // tell whether the row is obsolete, and must not erase it.
            if (foundByKey && CheckFileRecord(RowImage, listed) != CacheRecordState::Current)
                EraseRowFilesAndDependencies(listed);
            return;
        }
        if (!wait || retry == kRowWaitRetries)
            return;
        ++retry;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRowWaitStepMs * retry));
    }
}

// Only the look-up by path key: no row image is read, nothing is checked or erased, and RowId
// becomes 0 when no row has the key.
void TScanItem::FindDbRowId()
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return;
    RowId = FindFileRecord(*tables, RowImage.PathKey(), nullptr).RowId;
}

// Size and last-write time come from the content; change time and inode from the row image.
CacheFileStamp TScanItem::FileStamp() const
{
    return {int64_t(ContentSize()), int64_t(ContentLastWrite()), int64_t(RowImage.Get(kTfChangeTime)),
            RowImage.Get(kTfInode)};
}

// True when the item is left without a row. Without a cache nothing is renewed, and the answer is
// just whether RowId was already 0.
bool TScanItem::EraseRowFilesAndDependencies(const CacheFileStamp& listed)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return RowId == 0;
    const CacheRenewal renewal = RenewFileRecord(*tables, RowImage.PathKey(), listed, RowImage);
    RowId = renewal.RowId;
    if (renewal.Damaged)
        gDroppedRows.fetch_add(1, std::memory_order_relaxed);
    if (renewal.Renewed)
        SCANITEM_LOG(QStringLiteral("Obsoleted row erased."), LOG_VERBOSE, GetLogText(2));
    return RowId == 0;
}

// A zero file number owns no rows, so nothing is deleted. Each table is locked for writing only
// while its own rows go.
void TScanItem::DeleteDependentRows()
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    const uint32_t uiFK = RowImage.FileNumber();
    if (!tables || uiFK == 0)
        return;
    // Every sub-hash table, whatever the pool's kind: the number keeps no
    // rows that its file's present content did not make.
    for (const CacheTable table : {CacheTable::TISH, CacheTable::TVSH, CacheTable::TASH, CacheTable::TM}) {
        const DBLiteWriteSection section((*tables)[table]);
        DeleteRows((*tables)[table], kSubHashFileNumber, uiFK);
    }
}

// Fails without a cache or a row id; the row is never made here.
bool TScanItem::WriteDbRow()
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables || RowId == 0)
        return false;
    // The image stays what the table holds, its check included.
    RowImage.Seal();
    return WriteFileRecord(*tables, RowId, RowImage);
}

// ---- another file with the same content ----

uint64_t TScanItem::FindSameContentRow() const
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    return tables ? FindSameContentRecord(*tables, RowId, RowImage, Device->HashAlgo()) : 0;
}

// False leaves the item to make its own results. Thumbnails are copied only after the rows were
// taken over, so a failed copy throws with the item's rows already copied.
bool TScanItem::CopyFromSameContentRow(uint64_t rowId)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables || RowId == 0 || rowId == 0)
        return false;
    // A row that another thread holds is still being worked on, its
    // thumbnails too: the item makes its own results instead.
    DBLiteFileRecord other;
    const CacheRecordRead read = ReadFileRecord(*tables, rowId, other);
    if (read.RowId == 0 || read.HeldByOther)
        return false;
    // Read before the takeover, so metadata is loaded only when the takeover is what brought it.
    const bool hadMetadata = RowImage.Get(kTfHasMetadata) != 0;
    if (!TakeOverSameContent(*tables, RowId, RowImage, rowId, Device->HashAlgo()))
        return false;

    // The rows are copies under the item's own number now; the holder and
    // the metadata record come from them.
    LoadSubHashByKind(int32_t(kImageSubHashCount));
    if (!hadMetadata && RowImage.Get(kTfHasMetadata) != 0 && !Metadata()) {
        auto metadata = std::make_unique<TItemMetadata>();
        if (LoadMetadataRow(*metadata, RowImage.FileNumber()))
            Extras().Metadata = std::move(metadata);
    }

    const QString own = GetThumbFolder(KeyToHex(RowImage.PathKey()));
    const QString theirs = GetThumbFolder(KeyToHex(other.PathKey()));
    // Own thumbnails are emptied first so no stale ones mix with the copied set; the source folder
    // is forced so the copy has a folder to read even when the other item made none.
    DeleteDirContent(own, true, true);
    ForceFolder(own);
    ForceFolder(theirs);
    if (const uint32_t error = platform::copyFolderContent(theirs, own); error != 0)
        throw ExceptionEx(QStringLiteral("ScanItem"), __LINE__, QString::fromLatin1(__func__),
                          QStringLiteral("Thumbnail folder copy failed!"), LOG_ERROR,
                          QStringLiteral("From=") + theirs + QStringLiteral(" To=") + own, int32_t(error));
    return true;
}

// ---- sub-hash rows ----

int32_t LoadImageSubHash(TSubHashBuffer& holder, std::pmr::memory_resource* heap, uint32_t uiFK, int32_t count)
{
    if (holder.HasBuffer())
        return 0;
    count = std::clamp(count, 1, int32_t(kImageSubHashCount));
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return -1;
    holder.Allocate(heap, size_t(count) * sizeof(uint64_t));
    const int32_t found = ReadImageSubHashes(*tables, uiFK, holder.Hashes());
    if (found < count) {
        // The buffer is released on a short read, so the holder stays empty and the next call
        // reads again.
        holder.Release();
        logShortRead("image", uiFK, found, count);
        return -1;
    }
    return found;
}

// Reads into a local array first and allocates only after a full read, so a short read leaves the
// holder without a buffer.
int32_t LoadAudioSubHash(TSubHashBuffer& holder, std::pmr::memory_resource* heap, uint32_t uiFK)
{
    if (holder.HasBuffer())
        return 0;
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return -1;
    std::array<uint32_t, kAudioSubHashRows> words{};
    const int32_t found = ReadAudioSubHash(*tables, uiFK, words);
    if (found < kAudioSubHashRows) {
        logShortRead("audio", uiFK, found, kAudioSubHashRows);
        return -1;
    }
    holder.Allocate(heap, kAudioSubHashWords * sizeof(uint32_t));
    std::copy(words.begin(), words.end(), holder.Words().begin());
    return found;
}

// Returns the frames held across both windows, or 0 when either window is already filled or there
// is no cache.
int32_t LoadVideoSubHash(TVideoSubHash& holder, uint32_t uiFK, int32_t count)
{
    if (!holder.FrameMaps[0].empty() || !holder.FrameMaps[1].empty())
        return 0;
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return 0;
    // Frames are keyed by timestamp within a window, so of two frames with the same timestamp the
    // last read stays.
    for (const CacheVideoFrame& frame : ReadVideoFrames(*tables, uiFK, count))
        holder.FrameMaps[frame.Window][int32_t(frame.Timestamp)] =
            TVideoFrameEntry{frame.Hash, uint8_t(frame.FirstFlag), uint8_t(frame.SecondFlag)};
    return int32_t(holder.FrameMaps[0].size() + holder.FrameMaps[1].size());
}

// Only a holder of exactly kImageSubHashCount hashes is stored; any other size returns false
// without touching the cache.
bool SaveImageSubHash(const TSubHashBuffer& holder, uint32_t uiFK)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables || holder.Hashes().size() != kImageSubHashCount)
        return false;
    std::array<uint64_t, kImageSubHashRows> hashes{};
    std::copy_n(holder.Hashes().begin(), hashes.size(), hashes.begin());
    return InsertUnlessRefused([&] { return InsertImageSubHashes(*tables, uiFK, hashes); });
}

bool SaveAudioSubHash(const TSubHashBuffer& holder, uint32_t uiFK)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables || holder.Words().size() != kAudioSubHashWords)
        return false;
    std::array<uint32_t, kAudioSubHashRows> words{};
    std::copy_n(holder.Words().begin(), words.size(), words.begin());
    return InsertUnlessRefused([&] { return InsertAudioSubHash(*tables, uiFK, words); });
}

// Both windows are flattened, window 0 first. An empty holder returns false without an insertion.
bool SaveVideoSubHash(const TVideoSubHash& holder, uint32_t uiFK)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (!tables)
        return false;
    std::vector<CacheVideoFrame> frames;
    for (uint8_t window = 0; window < 2; ++window)
        for (const auto& [key, entry] : holder.FrameMaps[window])
            frames.push_back({window, entry.First != 0, entry.Second != 0, uint32_t(key), entry.Hash});
    return !frames.empty() && InsertUnlessRefused([&] { return InsertVideoFrames(*tables, uiFK, frames); });
}

// ---- the metadata row ----

bool LoadMetadataRow(TItemMetadata& metadata, uint32_t uiFK)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    CacheMetadataRow row;
    if (!tables || uiFK == 0 || !ReadMetadataRow(*tables, uiFK, row))
        return false;
    metadata.uiFK = row.FileNumber;
    metadata.DateTaken = row.DateTaken;
    metadata.Latitude = row.Latitude;
    metadata.Longitude = row.Longitude;
    metadata.Altitude = row.Altitude;
    metadata.Reserved = 0;
    metadata.Year = row.Year;
    metadata.Track = row.Track;
    metadata.CameraModel = row.DeviceModel;
    metadata.CameraSerial = row.DeviceSerial;
    metadata.Title = row.Title;
    metadata.Album = row.Album;
    metadata.Artist = row.Artist;
    metadata.Genre = row.Genre;
    metadata.Comment = row.Comment;
    metadata.bLoaded = true;
    return true;
}

// Nothing tells the caller whether the row was stored; a refusal or a failure inside the insertion
// is swallowed.
void SaveMetadataRow(TScanItem& item, const TItemMetadata* metadata)
{
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    // Without a row the item has no number: a row under 0 would be no file's.
    if (!tables || metadata == nullptr || item.RowId == 0 || item.RowImage.FileNumber() == 0)
        return;
    InsertUnlessRefused([&] {
        InsertMetadataRow(*tables, item.RowId, item.RowImage, rowOf(*metadata));
        return true;
    });
}

// Video asks for the image's set less the serial number; any other kind asks for nothing.
uint32_t MetadataRequestMask(uint8_t kind)
{
    switch (kind) {
    case FT_IMAGE:
        return kRequestDateTaken | kRequestSerialNumber | kRequestCameraModel | kRequestGps;
    case FT_VIDEO:
        return kRequestDateTaken | kRequestCameraModel | kRequestGps;
    case FT_AUDIO:
        return kRequestYear | kRequestAudioTags;
    default:
        return 0;
    }
}

// Flag bit 1 loads from the cache, bit 2 reads the file when the cache had nothing. The metadata
// holder always exists afterwards, even when the card has no metadata and false is returned.
bool TScanItem::LoadMetadata(int32_t flags)
{
    if (!Metadata())
        Extras().Metadata = std::make_unique<TItemMetadata>();
    // A row is sought first so the file number for the metadata row is known.
    if (RowId == 0)
        GetDbRow(false, true);
    if (Card->Metadata == 0)
        return false;

    bool loaded = false;
    if (flags & 1) {
        LoadMetadataRow(*Metadata(), RowImage.FileNumber());
        loaded = Metadata()->bLoaded;
    }
    TScanItemServices* services = gScanItemServices.load(std::memory_order_acquire);
    if ((flags & 2) && !Metadata()->bLoaded && services != nullptr) {
        const QString path = CacheFile4Analysis(*this, true, nullptr);
        if (!path.isEmpty()) {
            // The file is read only through a local analysis copy; an empty path means no read and
            // no save.
            fillFromFile(*Metadata(), services->ReadFileMetadata(*this, path, MetadataRequestMask(IdCardKind(*Card))));
            Metadata()->uiFK = RowImage.FileNumber();
            Metadata()->bLoaded = true;
            SaveMetadataRow(*this, Metadata());
            loaded = true;
        }
    }

    // Compare texts are refreshed only after a load; the device name joins model and serial into
    // one text.
    if (CompareTexts() && loaded) {
        TItemCompareTexts& texts = *CompareTexts();
        texts[kCompareDeviceName] = NormaliseCompareText(Metadata()->CameraModel + Metadata()->CameraSerial);
        texts[kCompareTitle] = NormaliseCompareText(Metadata()->Title);
        texts[kCompareAlbum] = NormaliseCompareText(Metadata()->Album);
        texts[kCompareArtist] = NormaliseCompareText(Metadata()->Artist);
        texts[kCompareGenre] = NormaliseCompareText(Metadata()->Genre);
        texts[kCompareComment] = NormaliseCompareText(Metadata()->Comment);
    }
    return loaded;
}

// ---- thumbnails, criteria and media information ----

QString TScanItem::GetThumbFolder(const QString& keyHex) const
{
    QString kindFolder;
    switch (IdCardKind(*Card)) {
    case FT_IMAGE:
        kindFolder = QStringLiteral("THUMB/Image");
        break;
    case FT_VIDEO:
        kindFolder = QStringLiteral("THUMB/Video");
        break;
    case FT_AUDIO:
        kindFolder = QStringLiteral("THUMB/Audio");
        break;
    default:
        // Other kinds stay inside the cache folder, never at the root.
        break;
    }
    return platform::workingCacheDir(kindFolder) + u'/' + keyHex.left(2) + u'/' + keyHex.mid(1, 16);
}

// Each kind has its own criteria flag; kinds other than image, video and audio never need info
// criteria.
bool TScanItem::NeedsInfoCriteria() const
{
    const TScanCriteria& criteria = Criteria();
    switch (IdCardKind(*Card)) {
    case FT_IMAGE:
        return criteria.bImageInfoCritAtInit;
    case FT_VIDEO:
        return criteria.bVideoInfoCritAtInit;
    case FT_AUDIO:
        return criteria.bAudioInfoCritAtInit;
    default:
        return false;
    }
}

bool TScanItem::NeedsMetadataCriteria() const
{
    const TScanCriteria& criteria = Criteria();
    switch (IdCardKind(*Card)) {
    case FT_IMAGE:
        return criteria.bImageMetadataCritAtInit;
    case FT_VIDEO:
        return criteria.bVideoMetadataCritAtInit;
    case FT_AUDIO:
        return criteria.bAudioMetadataCritAtInit;
    default:
        return false;
    }
}

// Returns silently without services. The path copy lives until the function returns, across the
// retrieval; audio uses only `audioInfo` and ignores `avcodec` and `abort`.
void TScanItem::LoadInfo(TAVcodec* avcodec, TAudioInfoData* audioInfo, const std::atomic<bool>* abort,
                         const QString& path)
{
    TScanItemServices* services = gScanItemServices.load(std::memory_order_acquire);
    if (services == nullptr)
        return;
    const TItemPathCopy copy(*this, path);
    switch (PoolKind()) {
    case skImage:
        services->RetrieveImageInfo(*this, avcodec, abort);
        break;
    case skVideo:
        services->RetrieveVideoInfo(*this, avcodec, abort);
        break;
    case skAudio:
        services->RetrieveAudioInfo(*this, audioInfo);
        break;
    default:
        break;
    }
}
