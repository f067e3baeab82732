/*
 * Reads a video's information (duration, rate, codec, orientation, size) through a decoder and
 * stores it in the item's row image. It also writes it to the cache tables when the item has a row
 * id. RetrieveInfo is the entry point: it skips items whose information is already known, holds
 * the item's row, then calls RetrieveInfoNext, which runs the decoder and passes the result to
 * StoreVideoInfo. Failures are marked on the item and rethrown as ExceptionEx, except when the
 * user has aborted the reader.
 */
#include "similarity/ScanFileVideoInfo.h"

#include "db/DBLiteDescRows.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecVideo.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemRowHold.h"

#include <exception>
#include <optional>

namespace ScanFileVideo {

namespace {

const QString kSource = QStringLiteral("ScanFileVideo");

bool InfoKnown(const TScanItem& item)
{
    // The flag is set only by StoreVideoInfo, after all the fields are written.
    return item.RowImage.Get(kTfHasInfo) != 0;
}

} // namespace

void RetrieveInfoNext(TScanItem& item, TAVcodec* reader)
{
    // Zeros from no reader would read as the file's true values in every
    // later scan: without one the information stays unknown.
    if (reader == nullptr)
        return;
    sVideoInfo info;
    int32_t result = 0;
    try {
        // An ExceptionEx passes through unchanged; any other standard exception is wrapped
        // together with the item's log text.
        result = reader->ProcessVideo(item, info, true, false, 0);
    } catch (const ExceptionEx&) {
        throw;
    } catch (const std::exception& e) {
        throw ExceptionEx(kSource, __LINE__, QStringLiteral("RetrieveInfoNext"), e, LOG_VERBOSE,
                          item.GetLogText(2), -1);
    }
    // A non-zero result from ProcessVideo is a failure, and its value is carried in the message.
    if (result != 0)
        throw ExceptionEx(kSource, __LINE__, QStringLiteral("RetrieveInfoNext"),
                          QStringLiteral("Cannot process this file"), LOG_WARNING,
                          QStringLiteral("iReturn=") + QString::number(result), -1);

    StoreVideoInfo(item, info, kVideoInfoFields);
}

void StoreVideoInfo(TScanItem& item, const sVideoInfo& info, std::span<const TfField> fields)
{
    DBLiteFileRecord& row = item.RowImage;
    row.Set(kTfDurationMs, uint32_t(uint64_t(info.DurationMs)));
    row.Set(kTfRate, uint32_t(info.FrameRate1000));
    row.Set(kTfCodecId, uint32_t(info.CodecId));
    row.Set(kTfOrientation, CacheOrientationOfRotation(info.Rotation));
    row.Set(kTfWidth, uint16_t(info.Width));
    row.Set(kTfHeight, uint16_t(info.Height));
    // Setting this last means InfoKnown reports true only once every field above is set.
    row.Set(kTfHasInfo, 1);
    // Without a row id or without cache tables, the information stays only in memory for this
    // scan.
    if (item.RowId != 0)
        if (const std::optional<CacheTables> tables = ScanItemCacheTables())
            WriteMediaInfo(*tables, item.RowId, row, fields);
}

void RetrieveInfo(TScanItem& item, TAVcodec* reader)
{
    // An item without a row id always goes on to the hold, even when its flag is set.
    if (item.RowId != 0 && InfoKnown(item))
        return;
    try {
        TScanItemRowHold hold(item);
        if (!hold.Held()) {
            // Nowhere to keep the result: the item is left out of this scan.
            item.SetProcessState(kCacheStateNotProcessable);
            return;
        }
        // Checked again once the row is held, since holding it can fill it.
        if (!InfoKnown(item))
            RetrieveInfoNext(item, reader);
    } catch (...) {
        // A user Stop says nothing about the file.
        if (reader != nullptr && reader->IsAborted())
            throw;
        // The failure is marked on the item before the exception is classified and rethrown.
        item.SetInfoFailed();
        try {
            // Rethrowing inside a nested try sorts the active exception: ExceptionEx as is,
            // standard exceptions wrapped at error level, and anything else under a generic
            // message.
            throw;
        } catch (const ExceptionEx&) {
            throw;
        } catch (const std::exception& e) {
            throw ExceptionEx(kSource, __LINE__, QStringLiteral("RetrieveInfo"), e, LOG_ERROR, QString(), -1);
        } catch (...) {
            throw ExceptionEx(kSource, __LINE__, QStringLiteral("RetrieveInfo"), QStringLiteral("Exception..."),
                              LOG_ERROR, QString(), -1);
        }
    }
}

} // namespace ScanFileVideo
