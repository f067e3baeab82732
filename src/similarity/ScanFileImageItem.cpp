#include "similarity/ScanFileImageItem.h"

#include "db/DBLiteDescRows.h"
#include "decode/MediaInfoRecord.h"
#include "engine/ScanCompare2CRC.h"
#include "engine/ScanParams.h"
#include "foundation/Crashfiles.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemRowHold.h"
#include "model/ScanSkips.h"
#include "settings/SettingsContentReuse.h"
#include "similarity/ScanFileImage.h"
#include "similarity/ScanFileImageWork.h"
#include "similarity/ScanMediaItem.h"

#include <array>
#include <exception>
#include <optional>
#include <utility>

namespace ScanFileImage {
namespace {

using ScanMediaItem::RethrowAsExceptionEx;
using ScanMediaItem::TProcessingMark;

// Keeps the first five sub-hashes when the scan compares no rotations or
// mirrors; the cache keeps all ten for scans that do.
void TrimToVariantCount(const TScanFileImageWork& work, TScanItem& item)
{
    if (work.VariantCount != int32_t(kImageSubHashShrunkCount))
        return;
    if (TSubHashBuffer* buffer = item.SubHashBuffer())
        TScanItem::ShrinkSubHashBuffer(*buffer, work.Heap);
}

bool HasSubHashes(const TScanItem& item)
{
    const TSubHashBuffer* buffer = item.SubHashBuffer();
    return buffer != nullptr && buffer->HasBuffer();
}

// Drops what a failed or stopped decoding may have left half made.
void DropSubHashes(TScanItem& item)
{
    if (TSubHashBuffer* buffer = item.SubHashBuffer())
        buffer->Release();
}

enum class TCachedSubHashes { None, Loaded, Short };

// The sub-hashes that the item's row announces, as many as the work compares.
TCachedSubHashes LoadCachedSubHashes(const TScanFileImageWork& work, TScanItem& item)
{
    if (item.RowImage.Get(kTfSubHashCount) == 0)
        return TCachedSubHashes::None;
    return item.LoadSubHashByKind(work.VariantCount) < 0 ? TCachedSubHashes::Short : TCachedSubHashes::Loaded;
}

// The results of an analysed file with the same content, which small files
// look for after hashing their bytes. True when the item needs nothing more:
// it took them over, or the scan was stopped while the file was hashed.
bool TakeSameContentResults(TScanFileImageWork& work, TScanItem& item)
{
    // Without a row there is nothing to take over.
    if (item.RowId == 0)
        return false;
    // The preview's fingerprint of a JPEG is not that of the whole picture.
    if (item.Card->FF == FF_JPEG && work.Params->bHashExifPreview)
        return false;
    switch (ScanMediaItem::CopySameContentRow(TMediaKind::Image, item, work.Terminated)) {
    case ScanMediaItem::TSameContent::Stopped:
        return true;
    case ScanMediaItem::TSameContent::NotFound:
        return false;
    case ScanMediaItem::TSameContent::Copied:
        break;
    }
    if (!HasSubHashes(item))
        return false;
    TrimToVariantCount(work, item);
    ++work.Fingerprinted;
    return true;
}

// A row that announces sub-hashes it does not hold announces none from now
// on, whatever becomes of the new fingerprint; storing one replaces the
// rows that are left.
void ForgetSubHashes(TScanItem& item)
{
    item.RowImage.Set(kTfSubHashCount, 0);
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (tables && item.RowId != 0)
        WriteMediaInfo(*tables, item.RowId, item.RowImage, std::array<TfField, 1>{kTfSubHashCount});
}

void StoreFingerprint(TScanFileImageWork& work, TScanItem& item)
{
    const TImageGridSampler& sampler = work.Sampler;
    const TSubHashBuffer* buffer = item.SubHashBuffer();
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    // A row announces only sub-hashes the cache took.
    const bool stored = tables && item.RowId != 0 && buffer != nullptr &&
                        SaveImageSubHash(*buffer, item.RowImage.FileNumber());

    DBLiteFileRecord& row = item.RowImage;
    row.Set(kTfHasInfo, 1);
    row.Set(kTfSubHashCount, stored ? kImageSubHashCount : 0);
    row.Set(kTfWidth, CacheSide(sampler.InfoWidth()));
    row.Set(kTfHeight, CacheSide(sampler.InfoHeight()));
    row.Set(kTfBitsOrChannels, uint8_t(sampler.InfoBitsPerPixel()));
    row.Set(kTfOrientation, AngleToOrientation(sampler.InfoRotation()));
    row.Set(kTfCodecId, uint32_t(sampler.InfoCodecId()));
    if (tables && item.RowId != 0)
        WriteMediaInfo(*tables, item.RowId, row, kImageFingerprintFields);
}

// A picture refused as too small keeps its headers' values in its row, so
// that a later search meeting the row gives the same reason. Call only from
// a catch block.
void KeepInfoOfATooSmallPicture(TScanFileImageWork& work, TScanItem& item)
{
    try {
        throw;
    } catch (const ExceptionEx& e) {
        if (e.Flag != ScanMediaItem::kPictureTooSmallFlag || item.RowImage.Get(kTfHasInfo) != 0)
            return;
    } catch (...) {
        return;
    }
    try {
        RetrieveInfoNext(item, work.Avcodec.get(), work.Terminated);
        const std::optional<CacheTables> tables = ScanItemCacheTables();
        if (tables && item.RowId != 0 && item.RowImage.Get(kTfHasInfo) != 0)
            WriteMediaInfo(*tables, item.RowId, item.RowImage, kImageInfoFields);
    } catch (...) {
        // The row then says only that the picture gave no fingerprint.
    }
}

} // namespace

void CalculateHash(TScanFileImageWork& work, TScanItem& item)
{
    TProcessingMark processing(work.CrashFiles, item.GetLogText(1));
    try {
        work.Decode(work, item);
    } catch (...) {
        processing.Remove();
        DropSubHashes(item);
        // A user Stop says nothing about the file: the row stays as it was.
        if (work.IsTerminated())
            return;
        item.SetHashFailed();
        KeepInfoOfATooSmallPicture(work, item);
        ScanMediaItem::LeaveUndecodedItemOut(item);
        RethrowAsExceptionEx(QStringLiteral("CalculateHash"), QStringLiteral("Exception ..."));
    }
    // A decoder that gave up at the Stop may have left the buffer half filled.
    if (work.IsTerminated()) {
        DropSubHashes(item);
        return;
    }
    StoreFingerprint(work, item);
    ++work.Fingerprinted;
}

void RetrieveData(TScanFileImageWork& work, TScanItem& item)
{
    const bool verbose = LogLevelOn(LOG_VERBOSE);
    if (verbose)
        ZT_LOG(QStringLiteral("Begin processing file"), LOG_VERBOSE,
               item.GetLogText(2) + QStringLiteral(" FileSize=") + QString::number(item.Size), -1);

    try {
        // A row known to hold the sub-hashes is read without taking it.
        if (item.RowId == 0 || LoadCachedSubHashes(work, item) != TCachedSubHashes::Loaded) {
            TScanItemRowHold hold(item);
            const TCachedSubHashes cached = LoadCachedSubHashes(work, item);
            if (cached == TCachedSubHashes::Short) {
                // Rows lost from the cache: the fingerprint is made again.
                ZT_LOG(QStringLiteral("Wrong number of SubHash"), LOG_WARNING,
                       item.GetLogText(2) + QStringLiteral("\r\nNumSubHash=-1 Expected=") +
                           QString::number(work.VariantCount),
                       -1);
                ForgetSubHashes(item);
            }
            if (cached != TCachedSubHashes::Loaded && !TakeSameContentResults(work, item)) {
                item.CreateSubHash();
                item.AllocSubHashBuffer(kImageSubHashCount);
                CalculateHash(work, item);
                TrimToVariantCount(work, item);
            }
        }
    } catch (...) {
        if (verbose)
            ZT_LOG(QStringLiteral("End processing file (With exception)"), LOG_VERBOSE, item.GetLogText(2), -1);
        RethrowAsExceptionEx(QStringLiteral("RetrieveData"), QStringLiteral("Exception..."));
    }

    if (verbose)
        ZT_LOG(QStringLiteral("End processing file"), LOG_VERBOSE, item.GetLogText(2), -1);
}

} // namespace ScanFileImage
