/*
 * Opens a Windows Media file's audio through the PCM source and reports its stream properties,
 * with the codec id taken from the stream's WAVE format tag. GetInfoData then also feeds the
 * decoded stream into a fingerprint builder made by the factory. Both entry points open the stream
 * through OpenStream, and any failure ends in Fail, which throws an ExceptionEx carrying the
 * item's log text. The abort flag given at construction is used only by the step that caches the
 * file for analysis.
 */
#include "decode/WindowsMediaFormat.h"

#include "decode/AudioPcmSource.h"
#include "decode/WaveTagCodecIds.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"

#include <utility>

namespace {

// Empty text for a null item, so logging and throwing work without one.
QString LogTextOf(TScanItem* item)
{
    return item != nullptr ? item->GetLogText(2) : QString();
}

// Every failure of this reader goes through here and is thrown at the verbose log level, with
// "Filename=" and the item's log text as the detail.
[[noreturn]] void Fail(const char* function, const QString& message, TScanItem* item)
{
    throw ExceptionEx(ZT_SOURCE_FILE, __LINE__, QString::fromLatin1(function), message, LOG_VERBOSE,
                      QStringLiteral("Filename=") + LogTextOf(item), -1);
}

bool OpenStream(TAudioPcmSource& source, TScanItem* item, const std::atomic<bool>* abort, sAudioStreamInfo& info)
{
    // With no item the source is given an empty path.
    const QString path = item != nullptr ? CacheFile4Analysis(*item, true, abort) : QString();
    if (!source.Open(path)) {
        ZT_LOG(QStringLiteral("WMF: Could not open file"), LOG_ERROR, LogTextOf(item), -1);
        return false;
    }
    source.Describe(info);
    // The codec id from Describe is replaced by the tag's id, which is 0 for tags the table does
    // not name, plain PCM among them.
    info.CodecId = WaveTagToCodecId(source.FormatTag());
    return true;
}

} // namespace

TWindowsMediaFormat::TWindowsMediaFormat(const std::atomic<bool>* abort, TAudioHashFactory factory)
    : AudioHashFactory(std::move(factory))
    , abort_(abort)
{
}

void TWindowsMediaFormat::GetInfo(sAudioStreamInfo& info, TScanItem* item)
{
    TAudioPcmSource source;
    if (!OpenStream(source, item, abort_, info))
        Fail("GetInfo", QStringLiteral("WMF: Cannot retrive info."), item);
}

void TWindowsMediaFormat::GetInfoData(sAudioStreamInfo& info, TScanItem* item)
{
    const QString failed = QStringLiteral("WMF: Cannot process this file.");
    TAudioPcmSource source;
    if (!OpenStream(source, item, abort_, info))
        Fail("GetInfoData", failed, item);
    // An empty factory and a factory that returns null are treated alike: the status is set to
    // failed before throwing.
    std::unique_ptr<TAudioHash> builder = AudioHashFactory ? AudioHashFactory() : nullptr;
    if (!builder) {
        info.Status = kAudioStatusFailed;
        Fail("GetInfoData", failed, item);
    }
    // A failed read is logged at error level before the throw, so the log shows which step failed.
    if (!FingerprintStream(source, *builder, item, info)) {
        ZT_LOG(QStringLiteral("WMF: GetNextSample failed"), LOG_ERROR, LogTextOf(item), -1);
        Fail("GetInfoData", failed, item);
    }
}
