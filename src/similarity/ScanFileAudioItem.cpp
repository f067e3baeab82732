#include "similarity/ScanFileAudioItem.h"

#include "db/DBLiteDescRows.h"
#include "decode/AVcodecAudio.h"
#include "engine/ScanCompare2CRC.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "metadata/AudioInfoData.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemRowHold.h"
#include "model/ScanSkips.h"
#include "model/ScanItemSubHash.h"
#include "settings/SettingsContentReuse.h"
#include "similarity/AudioHashBuilder.h"
#include "similarity/ScanMediaItem.h"

#include <array>
#include <optional>

TScanFileAudioWork::TScanFileAudioWork(std::pmr::memory_resource* heap, const std::atomic<bool>* terminated)
    : Heap(heap)
    , Terminated(terminated)
{
}

TScanFileAudioWork::~TScanFileAudioWork() = default;

void TScanFileAudioWork::CreateReader()
{
    Reader = std::make_unique<TAudioInfoData>(Terminated, MakeAudioHashFactory());
}

namespace ScanFileAudio {
namespace {

using ScanMediaItem::RethrowAsExceptionEx;

bool HasWords(const TScanItem& item)
{
    const TSubHashBuffer* buffer = item.SubHashBuffer();
    return buffer != nullptr && buffer->Words().size() >= kAudioFingerprintWords;
}

void DropWords(TScanItem& item)
{
    if (TSubHashBuffer* buffer = item.SubHashBuffer())
        buffer->Release();
}

enum class TCachedWords { None, Loaded, Short };

TCachedWords LoadCachedWords(TScanItem& item)
{
    if (item.RowImage.Get(kTfSubHashCount) == 0)
        return TCachedWords::None;
    return item.LoadSubHashByKind(0) < 0 || !HasWords(item) ? TCachedWords::Short : TCachedWords::Loaded;
}

// A row that announces words it does not hold announces none from now on;
// a new fingerprint replaces the rows that are left.
void ForgetWords(TScanItem& item)
{
    item.RowImage.Set(kTfSubHashCount, 0);
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    if (tables && item.RowId != 0)
        WriteMediaInfo(*tables, item.RowId, item.RowImage, std::array<TfField, 1>{kTfSubHashCount});
}

// The results of an analysed file with the same content, which small files
// look for after hashing their bytes. True when the item needs nothing more:
// it took them over, or the scan was stopped while the file was hashed.
bool TakeSameContentResults(TScanFileAudioWork& work, TScanItem& item)
{
    if (item.RowId == 0)
        return false;
    switch (ScanMediaItem::CopySameContentRow(TMediaKind::Audio, item, work.Terminated)) {
    case ScanMediaItem::TSameContent::Stopped:
        return true;
    case ScanMediaItem::TSameContent::Copied:
        if (!HasWords(item))
            return false;
        ++work.Fingerprinted;
        return true;
    case ScanMediaItem::TSameContent::NotFound:
        break;
    }
    return false;
}

// The stream values a reader found, in the item's row and the cache: only
// for a stream it could read, so that a failure keeps no zeros as values.
void StoreStreamValues(TScanItem& item, const sAudioStreamInfo& info, bool wordsStored)
{
    DBLiteFileRecord& row = item.RowImage;
    row.Set(kTfDurationMs, info.DurationMs);
    row.Set(kTfDurationMsHigh, info.AudibleDurationMs);
    row.Set(kTfRate, info.SampleRate);
    row.Set(kTfBitsOrChannels, uint8_t(info.Channels));
    row.Set(kTfBitRate, info.BitRate);
    row.Set(kTfCodecId, info.CodecId);
    row.Set(kTfHasInfo, 1); // the cache's copy gets it from WriteMediaInfo
    row.Set(kTfSubHashCount, wordsStored ? kAudioFingerprintWords : 0);
    if (const std::optional<CacheTables> tables = ScanItemCacheTables(); tables && item.RowId != 0)
        WriteMediaInfo(*tables, item.RowId, row, kAudioFingerprintFields);
}

} // namespace

void CalculateHash(TScanFileAudioWork& work, TScanItem& item)
{
    ScanMediaItem::TProcessingMark processing(work.CrashFiles, item.GetLogText(1));
    sAudioStreamInfo info;
    try {
        if (!work.Reader)
            throw MAKE_EXCEPTION_EX(QStringLiteral("AVcodec: Failed!"), LOG_ERROR, item.GetLogText(2), -1);
        ++work.Decoded;
        work.Reader->Process(info, item, false);
    } catch (...) {
        processing.Remove();
        DropWords(item);
        // A user Stop says nothing about the file: the row stays as it was.
        if (work.IsTerminated())
            return;
        item.SetHashFailed();
        ScanMediaItem::LeaveUndecodedItemOut(item);
        RethrowAsExceptionEx(QStringLiteral("CalculateHash"), QStringLiteral("Exception..."));
    }
    processing.Remove();
    if (work.IsTerminated()) {
        DropWords(item);
        return;
    }
    switch (info.Status) {
    case kAudioStatusOk: {
        const TSubHashBuffer* buffer = item.SubHashBuffer();
        const bool stored = item.RowId != 0 && buffer != nullptr && HasWords(item) &&
                            ScanItemCacheTables().has_value() && SaveAudioSubHash(*buffer, item.RowImage.FileNumber());
        StoreStreamValues(item, info, stored);
        ++work.Fingerprinted;
        break;
    }
    case kAudioStatusTooLittle:
    case kAudioStatusTooShort:
        DropWords(item);
        StoreStreamValues(item, info, false);
        item.SetHashFailed();
        LeaveItemUncompared(item, eScanSkip::AudioTooShort);
        break;
    default:
        DropWords(item);
        item.SetHashFailed();
        LeaveItemUncompared(item, eScanSkip::Undecodable);
        break;
    }
}

void RetrieveData(TScanFileAudioWork& work, TScanItem& item)
{
    const bool verbose = LogLevelOn(LOG_VERBOSE);
    if (verbose)
        ZT_LOG(QStringLiteral("Begin processing file"), LOG_VERBOSE, item.GetLogText(2), -1);
    try {
        // A row known to hold the words is read without taking it.
        if (item.RowId == 0 || LoadCachedWords(item) != TCachedWords::Loaded) {
            TScanItemRowHold hold(item);
            const TCachedWords cached = LoadCachedWords(item);
            if (cached == TCachedWords::Short) {
                // Rows lost from the cache: the fingerprint is made again.
                ZT_LOG(QStringLiteral("Wrong number of SubHash"), LOG_WARNING,
                       item.GetLogText(2) + QStringLiteral("\r\nNumSubHash=-1 Expected=24"), -1);
                ForgetWords(item);
            }
            if (cached != TCachedWords::Loaded && !TakeSameContentResults(work, item)) {
                item.CreateSubHash();
                item.AllocSubHashBuffer(kAudioFingerprintWords);
                CalculateHash(work, item);
            }
        }
    } catch (...) {
        if (verbose)
            ZT_LOG(QStringLiteral("End processing file (With exception)"), LOG_VERBOSE, item.GetLogText(2), -1);
        RethrowAsExceptionEx(QStringLiteral("RetrieveData"), QStringLiteral("Exception"));
    }
    if (verbose)
        ZT_LOG(QStringLiteral("End processing file"), LOG_VERBOSE, item.GetLogText(2), -1);
}

} // namespace ScanFileAudio
