/*
 * Helpers for processing one media item. Two of them work on the exception being handled: one
 * rethrows it as ExceptionEx, and the other decides why an undecodable item is left uncompared.
 * TProcessingMark records a file as in work in the crash-file list until Remove is called.
 * CopySameContentRow tries to take the analysis from a cache row with the same content before any
 * decoding.
 */
#include "similarity/ScanMediaItem.h"

#include "engine/ScanCompare2CRC.h"
#include "foundation/Crashfiles.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanSkips.h"
#include "settings/SettingsContentReuse.h"

#include <exception>
#include <utility>

namespace ScanMediaItem {

void RethrowAsExceptionEx(const QString& function, const QString& unknownMessage)
{
    try {
        throw;
    } catch (const ExceptionEx&) {
        // Already the program's exception type, so it is rethrown unchanged.
        throw;
    } catch (const std::exception& e) {
        throw ExceptionEx(ZT_SOURCE_FILE, __LINE__, function, e, LOG_ERROR, QString(), -1);
    } catch (...) {
        throw ExceptionEx(ZT_SOURCE_FILE, __LINE__, function, unknownMessage, LOG_ERROR, QString(), -1);
    }
}

void LeaveUndecodedItemOut(TScanItem& item)
{
    try {
        throw;
    } catch (const ExceptionEx& e) {
        // A read failure that the skip rules handle takes precedence over the size check.
        if (SkipItemOnReadFailure(item, e))
            return;
        if (e.Flag == kPictureTooSmallFlag) {
            LeaveItemUncompared(item, eScanSkip::PictureTooSmall);
            return;
        }
    } catch (...) {
    }
    // Any other exception, including those that are not ExceptionEx, leaves the item as
    // undecodable.
    LeaveItemUncompared(item, eScanSkip::Undecodable);
}

TProcessingMark::TProcessingMark(TCrashFiles* crashFiles, QString text)
    : crashFiles_(crashFiles)
    , text_(std::move(text))
{
    if (crashFiles_ != nullptr)
        crashFiles_->AddProcessingFile(text_, false);
}

void TProcessingMark::Remove() noexcept
{
    // Setting the pointer to null first makes a second Remove do nothing.
    TCrashFiles* crashFiles = std::exchange(crashFiles_, nullptr);
    if (crashFiles == nullptr)
        return;
    try {
        crashFiles->RemoveProcessingFile(text_, false);
    } catch (...) {
        // A mark left behind only keeps the file out of later scans.
    }
}

TSameContent CopySameContentRow(TMediaKind kind, TScanItem& item, const std::atomic<bool>* terminated)
{
    switch (ContentReusePlan(kind, item.HasHash(kHashWholeFile), int64_t(item.ContentSize()))) {
    case TReusePlan::Analyse:
        return TSameContent::NotFound;
    case TReusePlan::HashThenLookUp:
        // Hashing can be interrupted, so a stop is reported before any search with a partial hash.
        CalculateItemCRC(item, kHashFirstAndWhole, terminated);
        if (terminated->load(std::memory_order_acquire))
            return TSameContent::Stopped;
        break;
    case TReusePlan::LookUp:
        break;
    }
    const uint64_t other = item.FindSameContentRow();
    return other != 0 && item.CopyFromSameContentRow(other) ? TSameContent::Copied : TSameContent::NotFound;
}

} // namespace ScanMediaItem
