#include "decode/AVcodec.h"
#include "decode/AVcodecFrames.h"
#include "decode/AVcodecLog.h"
#include "decode/AVcodecVideo.h"
#include "decode/AVcodecVideoTime.h"
#include "filekinds/IdCardsCodecCards.h"
#include "model/ScanItem.h"
#include "settings/Settings.h"
#include "settings/SettingsSwitches.h"
#include "settings/SettingsVideo.h"

#include <QElapsedTimer>
#include <QList>
#include <QSize>

#include <bit>
#include <limits>

using platform::gFfmpeg;

namespace {

constexpr int64_t kNoFrameTime = std::numeric_limits<int64_t>::min();
// Try-again answers in a row after which the decoder is taken as stuck.
constexpr int32_t kMaxTryAgainPackets = 100;
// A seek this slow means the file is unusable for sampling.
constexpr qint64 kSlowSeekMs = 20000;
constexpr int32_t kStripeSpacingMs = 10000;

void LogPass(const QString& message, int32_t level, const QString& dump)
{
    AVCODEC_LOG("ProcessVideoNext1", message, level, dump, -1);
}

// The packet and frame of one pass, freed on every way out.
struct PassResources {
    AVPacket* Packet = nullptr;
    AVFrame* Frame = nullptr;
    ~PassResources()
    {
        gFfmpeg.av_frame_free(&Frame);
        gFfmpeg.av_packet_free(&Packet);
    }
};

QList<uint32_t> StripeHashes(const std::map<uint32_t, uint32_t>& stripe)
{
    QList<uint32_t> hashes;
    for (const auto& entry : stripe)
        hashes.append(entry.second);
    return hashes;
}

} // namespace

int32_t TAVcodec::ProcessVideoNext1(AVFormatContext* format, int32_t streamIndex, AVCodecContext* decoder,
                                    const sVideoSegments& plan, const sFrameRequest& request, int32_t window,
                                    bool bThumbOnly, bool bStripe)
{
    PassResources res;
    res.Packet = gFfmpeg.av_packet_alloc();
    res.Frame = gFfmpeg.av_frame_alloc();
    if (res.Packet == nullptr || res.Frame == nullptr) {
        LogPass(QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText);
        return -1;
    }
    const bool twoWindows = plan.Windows[1].LengthMs != 0;
    const int64_t stripeMargin = twoWindows ? MsToTimeBase(kStripeSpacingMs, TimeBase) : 0;
    const int64_t streamEnd = StartTime + Duration;
    if (streamEnd < request.Begin)
        return 1;
    const int32_t stripeLimit = StripeFrameLimit(window == 0 && twoWindows);
    const bool thumbnails = VideoThumbnailFromFingerprintFrames();
    const bool retry = CodecCard != nullptr && CodecCard->RealVideoMode != 0;
    TVideoSubHash* subHash = CurrentItem != nullptr ? CurrentItem->VideoSubHash() : nullptr;

    int64_t wanted = request.Begin;
    int64_t previous = kNoFrameTime;
    int64_t lastTaken = kNoFrameTime;
    int32_t hashed = 0;
    uint32_t lastHash = 0;
    int64_t lastRecordedMs = -1;
    int64_t lastStripe = 0;
    int32_t tryAgain = 0;

    // What one decoded frame does to the pass: read on, seek to the next
    // wanted position, or end with a result.
    enum class Next { Read, Seek, Done };
    int32_t outcome = 0;
    const auto takeFrame = [&](int64_t t) -> Next {
        if (t < previous) {
            LogPass(QStringLiteral("AVcodec failed! Next Frame < Current frame!"), LOG_ERROR, LogText);
            outcome = -1;
            return Next::Done;
        }
        if (t > streamEnd) {
            outcome = 1;
            return Next::Done;
        }
        if (t < wanted && request.bSeekEachFrame == 0) {
            previous = t;
            return Next::Read;
        }
        if (t != previous) {
            const int64_t relMs = TimeBaseToMs(t - StartTime, TimeBase);
            TFrameCheck check;
            const bool wantStripe = bStripe && t - lastStripe >= stripeMargin &&
                                    int64_t(StripeMap.size()) < int64_t(stripeLimit);
            if (!bThumbOnly) {
                if (AVFrame2BMP(*this, decoder, res.Frame, kFrameVideo, AV_PIX_FMT_BGR24, kFrameFingerprint, nullptr,
                                &check, nullptr)) {
                    outcome = -1;
                    return Next::Done;
                }
                ++hashed;
                if (check.Status == 1 && subHash != nullptr &&
                    (std::popcount(check.Hash ^ lastHash) > request.MinHashBits ||
                     relMs - lastRecordedMs >= request.MinIntervalMs)) {
                    const uint8_t keyFrame = res.Frame->pict_type == AV_PICTURE_TYPE_I ? 1 : 0;
                    subHash->FrameMaps[size_t(window)].emplace(int32_t(relMs),
                                                               TVideoFrameEntry{check.Hash, keyFrame, request.bGapFill});
                    lastHash = check.Hash;
                    lastRecordedMs = relMs;
                }
            }
            if (thumbnails && !bThumbDone && t >= request.ThumbPos) {
                const sScaleLimits screen{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                          ScreenWidth / 16 * 16, ScreenHeight / 16 * 16, 1};
                if (!AVFrame2BMP(*this, decoder, res.Frame, kFrameVideo, AV_PIX_FMT_BGR24,
                                 kFrameThumbnail | kFrameDarkCheck, &screen, &check, nullptr) &&
                    check.DarkState == 0) {
                    bThumbDone = true;
                    if (bThumbOnly) {
                        outcome = 0;
                        return Next::Done;
                    }
                }
            }
            if (wantStripe && check.Status == 1 && check.DarkState != 0 &&
                !StripeSkipsFrame(check.Hash, StripeHashes(StripeMap))) {
                // The minimum height keeps a divisor such as 1080 / 100 from
                // truncating the frame a pixel short.
                const int32_t height = StripeFrameSize(QSize(res.Frame->width, res.Frame->height)).height();
                const float divisor = float(res.Frame->height) / float(height);
                const sScaleLimits stripe{divisor, divisor, 0, height, 1};
                if (!AVFrame2BMP(*this, decoder, res.Frame, kFrameVideo, AV_PIX_FMT_BGR24,
                                 kFrameStripe | kFrameDarkCheck, &stripe, &check, nullptr) &&
                    check.DarkState == 0) {
                    lastStripe = t;
                    StripeMap[uint32_t(uint64_t(t))] = check.Hash;
                }
            }
        }
        if (hashed == 1 && request.SecondPosMs != kSecondPosNone)
            wanted = StartTime + MsToTimeBase(int64_t(uint32_t(uint64_t(request.SecondPosMs))), TimeBase);
        else if (request.bStepFromFrame != 0 && t >= wanted)
            wanted = t + request.Step;
        else
            wanted += request.Step;
        if (wanted <= t)
            wanted = t + 1;
        lastTaken = t;
        if ((request.MaxFrames != 0 && hashed >= request.MaxFrames) || wanted > request.End) {
            outcome = 0;
            return Next::Done;
        }
        if (request.bSeekEachFrame != 0) {
            if (wanted > streamEnd) {
                outcome = 1;
                return Next::Done;
            }
            return Next::Seek;
        }
        previous = t;
        return Next::Read;
    };

    bool seek = true;
    for (;;) {
        if (seek) {
            seek = false;
            QElapsedTimer timer;
            timer.start();
            const int32_t code = gFfmpeg.avformat_seek_file(format, streamIndex, wanted, wanted, wanted, 0);
            if (code == -1)
                return 1;
            if (code < 0) {
                AppendError("\r\r", code);
                LogPass(QStringLiteral("AVcodec failed!"), LOG_ERROR,
                        LogText + QStringLiteral(" Return=") + QString::number(code));
                return -1;
            }
            const qint64 elapsed = timer.elapsed();
            if (elapsed > kSlowSeekMs) {
                LogPass(QStringLiteral("AVcodec::av_seek_frame very long!"), LOG_WARNING,
                        LogText + QStringLiteral(" Return=") + QString::number(code) + u' ' +
                            QString::number(elapsed) + QStringLiteral("ms"));
                return -1;
            }
            gFfmpeg.avcodec_flush_buffers(decoder);
            previous = lastTaken;
        }
        if (gFfmpeg.av_read_frame(format, res.Packet) < 0)
            return 1;
        Next next = Next::Read;
        if (res.Packet->stream_index == streamIndex) {
            const int32_t decoded = Decode(decoder, res.Frame, res.Packet, retry);
            if (decoded == AVERROR_EOF) {
                outcome = 0;
                next = Next::Done;
            } else if (decoded == kAVcodecTryAgain || decoded == AVERROR(EAGAIN)) {
                ++tryAgain;
            } else if (decoded < 0) {
                outcome = -1;
                next = Next::Done;
            } else {
                tryAgain = 0;
                const int64_t t = VideoFrameTime(res.Frame);
                // A frame without any time cannot be placed: it is left out.
                if (t != AV_NOPTS_VALUE)
                    next = takeFrame(t);
            }
        }
        gFfmpeg.av_packet_unref(res.Packet);
        if (tryAgain > kMaxTryAgainPackets) {
            LogPass(QStringLiteral("AVcodec failed! infinite EAGAIN loop!"), LOG_ERROR, LogText);
            return -1;
        }
        if (next == Next::Done)
            return outcome;
        if (IsAborted())
            return 0;
        seek = next == Next::Seek;
    }
}
