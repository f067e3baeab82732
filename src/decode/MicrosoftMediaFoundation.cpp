#include "decode/MicrosoftMediaFoundation.h"

#include "decode/AVcodecLibraries.h"
#include "decode/AudioPcmSource.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"
#include "platform/FfmpegLibraries.h"

#include <utility>

namespace {

std::atomic<int> gStartState{0};

QString LogTextOf(TScanItem* item)
{
    return item != nullptr ? item->GetLogText(2) : QString();
}

[[noreturn]] void Fail(const char* function)
{
    throw ExceptionEx(ZT_SOURCE_FILE, __LINE__, QString::fromLatin1(function),
                      QStringLiteral("MMF: Cannot process this file."), LOG_VERBOSE, QString(), -1);
}

} // namespace

namespace MicrosoftMediaFoundation {

int MFStartup()
{
    if (IsAVcodecLoaded() && platform::gFfmpeg.swr_alloc_set_opts2 != nullptr) {
        gStartState = 1;
        return 1;
    }
    ZT_LOG(QStringLiteral("MMF: MFStartup failed!"), LOG_WARNING, QString(), -1);
    gStartState = -1;
    return -1;
}

void MFShutdownIfStarted()
{
    // A failed start is released as well: the start-up attempted it.
    if (gStartState.exchange(0) != 0)
        ZT_LOG(QStringLiteral("MMF: MFShutdown"), LOG_INIT, QString(), -1);
}

int StartState()
{
    return gStartState;
}

} // namespace MicrosoftMediaFoundation

TMMF::TMMF(const std::atomic<bool>* abort, TAudioHashFactory factory)
    : AudioHashFactory(std::move(factory))
    , abort_(abort)
{
}

namespace {

// The opening steps both operations share; false (logged) when one fails.
bool OpenStream(TAudioPcmSource& source, TScanItem* item, const std::atomic<bool>* abort, sAudioStreamInfo& info)
{
    if (MicrosoftMediaFoundation::StartState() != 1) {
        ZT_LOG(QStringLiteral("MMF: MFStartup failed!"), LOG_WARNING, LogTextOf(item), -1);
        return false;
    }
    const QString path = item != nullptr ? CacheFile4Analysis(*item, true, abort) : QString();
    if (!source.Open(path)) {
        ZT_LOG(QStringLiteral("MMF: MFCreateSourceReaderFromURL failed."), LOG_WARNING, LogTextOf(item), -1);
        return false;
    }
    source.Describe(info);
    return true;
}

} // namespace

void TMMF::GetInfo(sAudioStreamInfo& info, TScanItem* item)
{
    TAudioPcmSource source;
    if (!OpenStream(source, item, abort_, info))
        Fail("GetInfo");
}

void TMMF::GetInfoData(sAudioStreamInfo& info, TScanItem* item)
{
    TAudioPcmSource source;
    if (!OpenStream(source, item, abort_, info))
        Fail("GetInfoData");
    std::unique_ptr<TAudioHash> builder = AudioHashFactory ? AudioHashFactory() : nullptr;
    if (!builder) {
        info.Status = kAudioStatusFailed;
        Fail("GetInfoData");
    }
    if (!FingerprintStream(source, *builder, item, info)) {
        ZT_LOG(QStringLiteral("MMF: ReadSample failed."), LOG_WARNING, LogTextOf(item), -1);
        Fail("GetInfoData");
    }
}
