#include "metadata/AudioInfoData.h"

#include "db/DBLiteDescRows.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecAudio.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "decode/WindowsMediaFormat.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemInfoRow.h"

#include <utility>

TAudioInfoData::TAudioInfoData(const std::atomic<bool>* abort, TAudioHashFactory factory)
{
    try {
        Avcodec = std::make_unique<TAVcodec>(abort);
        Avcodec->AudioHashFactory = factory;
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    }
    WindowsMediaFormat = std::make_unique<TWindowsMediaFormat>(abort, factory);
    MediaFoundation = std::make_unique<TMMF>(abort, std::move(factory));
}

TAudioInfoData::~TAudioInfoData() = default;

namespace {

[[noreturn]] void NoReader(const char* function)
{
    throw ExceptionEx(ZT_SOURCE_FILE, __LINE__, QString::fromLatin1(function), QStringLiteral("AVcodec: Failed!"),
                      LOG_ERROR, QString(), -1);
}

} // namespace

void TAudioInfoData::Process(sAudioStreamInfo& info, TScanItem& item, bool infoOnly)
{
    switch (item.Card->eCodecHash) {
    case eCodecWmfAudio:
        infoOnly ? WindowsMediaFormat->GetInfo(info, &item) : WindowsMediaFormat->GetInfoData(info, &item);
        break;
    case eCodecMmfAudio:
        infoOnly ? MediaFoundation->GetInfo(info, &item) : MediaFoundation->GetInfoData(info, &item);
        // These files are known by their card's format, not by a codec.
        info.CodecId = item.Card->FF;
        break;
    default:
        if (!Avcodec)
            NoReader("Process");
        Avcodec->ProcessAudio(item, info, infoOnly, nullptr);
        break;
    }
}

void StoreAudioStreamInfo(TScanItem& item, TAudioInfoData& holder)
{
    sAudioStreamInfo info;
    holder.Process(info, item, true);
    // A stream FFmpeg could not describe says so only by its status.
    if (info.Status == kAudioStatusFailed)
        NoReader("StoreAudioStreamInfo");
    DBLiteFileRecord& row = item.RowImage;
    row.Set(kTfDurationMs, info.DurationMs);
    row.Set(kTfDurationMsHigh, 0);
    row.Set(kTfRate, info.SampleRate);
    row.Set(kTfBitsOrChannels, uint8_t(info.Channels));
    row.Set(kTfBitRate, info.BitRate);
    row.Set(kTfCodecId, info.CodecId);
    row.Set(kTfHasInfo, 1);
    if (item.RowId != 0)
        if (const std::optional<CacheTables> tables = ScanItemCacheTables())
            WriteMediaInfo(*tables, item.RowId, row, kAudioInfoFields);
}

namespace AudioInfoData {

void RetrieveInfo(TScanItem& item, TAudioInfoData& holder)
{
    ReadInfoOnceUnderRowLock(item, ZT_SOURCE_FILE, [&](uint64_t) { StoreAudioStreamInfo(item, holder); });
}

} // namespace AudioInfoData
