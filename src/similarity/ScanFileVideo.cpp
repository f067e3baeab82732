/*
 * Brings a video item's fingerprint up to date for one worker. RetrieveData reads the fingerprint
 * from the item's cache row when that row counts frame rows. Otherwise it holds the row and copies
 * the fingerprint from a cached file of the same content, or runs the work's Decode. CalculateHash
 * decodes through the FFmpeg wrapper, caps the frame rows, saves them and writes the media fields
 * to the held row.
 */
#include "similarity/ScanFileVideo.h"

#include "db/DBLiteDescRows.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecVideo.h"
#include "engine/ScanCompare2CRC.h"
#include "engine/ScanParams.h"
#include "foundation/Crashfiles.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanSkips.h"
#include "settings/SettingsContentReuse.h"
#include "similarity/ScanFileVideoInfo.h"
#include "model/ScanItemRowHold.h"
#include "similarity/ScanFileVideoWork.h"

#include <iterator>
#include <optional>

namespace ScanFileVideo {

namespace {

const QString kSource = QStringLiteral("ScanFileVideo");

// A nonzero count of frame rows in the row means the fingerprint is cached.
uint64_t CachedFrameCount(const TScanItem& item)
{
    return item.RowImage.Get(kTfSubHashCount);
}

// The fingerprint of a file with the same content, when the cache has one:
// true when it was taken over. Small files get their whole-file hash for it
// first; a Stop during that hashing answers true too, so that nothing is
// decoded.
bool TakeFromSameContent(TScanFileVideoWork& worker, TScanItem& item)
{
    const TReusePlan plan =
        ContentReusePlan(TMediaKind::Video, item.HasHash(kHashWholeFile), int64_t(item.ContentSize()));
    // Analyse means no reuse, and the caller decodes. HashThenLookUp first hashes the file so its
    // content can be looked up.
    if (plan == TReusePlan::Analyse)
        return false;
    if (plan == TReusePlan::HashThenLookUp) {
        CalculateItemCRC(item, kHashFirstAndWhole, worker.Terminated);
        // A Stop during hashing answers true, so RetrieveData decodes nothing; RetrieveData then
        // does not count the item as fingerprinted.
        if (worker.IsTerminated())
            return true;
    }
    const uint64_t twin = item.FindSameContentRow();
    // A failed copy answers false, so the file is decoded instead.
    return twin != 0 && item.CopyFromSameContentRow(twin);
}

void StoreFingerprint(TScanItem& item, const sVideoInfo& info)
{
    TVideoSubHash* fingerprint = item.VideoSubHash();
    // A missing fingerprint counts as zero frames and takes the failure path, but the media fields
    // below are still written.
    const size_t frames = fingerprint != nullptr ? CapVideoFrames(*fingerprint) : 0;
    if (frames == 0) {
        item.SetHashFailed();
        LeaveItemUncompared(item, eScanSkip::Undecodable);
    }
    // The row counts only what its run holds: a run the cache refused leaves
    // the count 0, and the next scan decodes the file again.
    const bool stored =
        frames != 0 && item.RowId != 0 && SaveVideoSubHash(*fingerprint, item.RowImage.FileNumber());

    item.RowImage.Set(kTfBitRate, uint32_t(info.BitRate));
    item.RowImage.Set(kTfBitsOrChannels, uint8_t(info.AudioChannels));
    item.RowImage.Set(kTfSubHashCount, stored ? frames : 0);
    StoreVideoInfo(item, info, kVideoFingerprintFields);
}

} // namespace

size_t CapVideoFrames(TVideoSubHash& fingerprint)
{
    // Both windows share one budget of rows, window 0 first. With 70000 frames in window 0 and 100
    // in window 1, window 0 keeps 65535 and window 1 is emptied, answering 65535.
    size_t room = kMaxVideoFrameRows;
    size_t kept = 0;
    for (TVideoFrameMap& map : fingerprint.FrameMaps) {
        if (map.size() > room)
            map.erase(std::next(map.begin(), std::ptrdiff_t(room)), map.end());
        // Each map is first trimmed to at most `room`, so room cannot wrap below zero.
        room -= map.size();
        kept += map.size();
    }
    return kept;
}

void CalculateHash(TScanFileVideoWork& worker, TScanItem& item)
{
    const QString processing = item.GetLogText(1);
    if (worker.CrashFiles != nullptr)
        worker.CrashFiles->AddProcessingFile(processing, true);
    item.CreateSubHash();
    sVideoInfo info;
    // Without a wrapper the result is 3, which is handled like any other failure.
    const int32_t result = worker.Avcodec ? worker.Avcodec->ProcessVideo(item, info, false, false,
                                                                         int32_t(worker.Params->VideoAnalysisMode))
                                          : 3;
    if (result != 0) {
        // The partial fingerprint and the crash mark are dropped before either kind of throw.
        item.FreeSubHash();
        if (worker.CrashFiles != nullptr)
            worker.CrashFiles->RemoveProcessingFile(processing, true);
        const QString dump = item.GetLogText(2) + QStringLiteral(" iReturn=") + QString::number(result);
        // A user Stop skips SetHashFailed, so nothing marks the file as undecodable.
        if (result == 1)
            throw ExceptionEx(kSource, __LINE__, QStringLiteral("CalculateHash"),
                              QStringLiteral("Scan aborted by user"), LOG_ERROR, dump, -1);
        item.SetHashFailed();
        const ExceptionEx failure(kSource, __LINE__, QStringLiteral("CalculateHash"),
                                  QStringLiteral("Cannot process this file"), LOG_ERROR, dump, -1);
        // The item is left uncompared as undecodable only when SkipItemOnReadFailure does not take
        // it; the failure is thrown in both cases.
        if (!SkipItemOnReadFailure(item, failure))
            LeaveItemUncompared(item, eScanSkip::Undecodable);
        throw failure;
    }
    StoreFingerprint(item, info);
    if (worker.CrashFiles != nullptr)
        worker.CrashFiles->RemoveProcessingFile(processing, true);
}

void RetrieveData(TScanFileVideoWork& worker, TScanItem& item)
{
    ZT_LOG(QStringLiteral("Begin processing file"), LOG_VERBOSE, item.GetLogText(2), -1);
    // A cached fingerprint is loaded without taking the row.
    if (item.RowId != 0 && CachedFrameCount(item) != 0) {
        item.LoadSubHashByKind(0);
    } else {
        TScanItemRowHold hold(item);
        if (!hold.Held()) {
            // Nowhere to keep the result: the item is left out of this scan.
            item.SetProcessState(kProcessImpossible);
        } else if (CachedFrameCount(item) != 0) {
            item.LoadSubHashByKind(0);
        } else {
            try {
                if (!TakeFromSameContent(worker, item))
                    worker.Decode(worker, item);
                // The item counts only when no Stop came, a fingerprint exists and the item is not
                // marked as having none.
                if (!worker.IsTerminated() && item.VideoSubHash() != nullptr &&
                    item.ProcessState() != kProcessNoFingerprint)
                    ++worker.Fingerprinted;
            } catch (...) {
                // The row is given back before the log and the rethrow.
                hold.Release();
                ZT_LOG(QStringLiteral("End processing file (With exception)"), LOG_VERBOSE, item.GetLogText(2),
                       -1);
                throw;
            }
        }
    }
    ZT_LOG(QStringLiteral("End processing file"), LOG_VERBOSE, item.GetLogText(2), -1);
}

} // namespace ScanFileVideo
