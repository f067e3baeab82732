/*
 * TAVcodec::ProcessVideo opens a file's video stream and reads its timing, size, rotation, bit
 * rate and first audio channel count into sVideoInfo. Unless only information is asked for, it
 * builds a segment plan and runs a frame pass over each of up to two windows. In full mode, the
 * item's stripe folder is emptied first, and each window's pass is followed by a key-frame check
 * that may add a denser or gap-filling pass. Results are 0 for success, 3 when the file or stream
 * fails, and 1 whenever the wrapper was aborted.
 */
#include "decode/AVcodecVideo.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecFrames.h"
#include "decode/AVcodecInput.h"
#include "decode/AVcodecLog.h"
#include "decode/AVcodecVideoTime.h"
#include "decode/MediaInfoRecord.h"
#include "foundation/LibGenFolderTrees.h"
#include "foundation/LibGenFolders.h"
#include "model/ScanItem.h"
#include "model/ScanItemThumbnails.h"
#include "platform/FileOps.h"
#include "settings/SettingsVideo.h"


#include <algorithm>
#include <climits>
#include <cmath>

using platform::gFfmpeg;

namespace {


void LogVideo(const QString& message, int32_t level, const QString& dump)
{
    AVCODEC_LOG("ProcessVideo", message, level, dump, -1);
}

// Fingerprint mode starts the item's stripe afresh.
void PrepareStripeFolder(TAVcodec& wrapper, const TScanItem& item)
{
    // The in-memory stripe map is cleared along with the folder, so no frame from an earlier item
    // survives.
    wrapper.StripeMap.clear();
    const QString folder = GetStripePath(item);
    if (platform::folderExists(folder)) {
        // A true return from DeleteDirContent is treated as failure and logged; processing
        // continues either way.
        if (DeleteDirContent(folder, false, true))
            LogVideo(QStringLiteral("AVcodec: DeleteDirContent failed!"), LOG_ERROR, folder);
    } else if (ForceFolder(folder) != 0) {
        LogVideo(QStringLiteral("AVcodec: ForceDirectoriesV2 failed!"), LOG_ERROR, folder);
    }
}

int32_t RoundedInt32(double value)
{
    // Rounds half away from zero, for example 29970.03 gives 29970.
    return int32_t(std::llround(value));
}

sFrameRequest WindowRequest(const TAVcodec& wrapper, const sVideoSegments& plan, const sVideoWindow& window)
{
    sFrameRequest request;
    // Long videos seek to each wanted frame and count the next position from the frame actually
    // found.
    request.bSeekEachFrame = plan.bLongVideo;
    request.bStepFromFrame = plan.bLongVideo;
    request.Begin = wrapper.StartTime + MsToTimeBase(window.BeginMs, wrapper.TimeBase);
    // The window's begin and length are added in 64 bits before conversion, so their sum cannot
    // overflow int32.
    request.End = wrapper.StartTime + MsToTimeBase(int64_t(window.BeginMs) + window.LengthMs, wrapper.TimeBase);
    request.Step = MsToTimeBase(window.StepMs, wrapper.TimeBase);
    // A window inside the video shows its middle; one from its start, the
    // first usable frame.
    request.ThumbPos = window.BeginMs != 0
                           ? request.Begin + int64_t(std::trunc(double(request.End - request.Begin) * 0.5))
                           : request.Begin;
    request.SecondPosMs = kSecondPosNone;
    request.bGapFill = 0;
    request.MinHashBits = 0;
    request.MinIntervalMs = kFrameMinIntervalMs;
    request.MaxFrames = 0;
    return request;
}


// The channels of the first audio stream, when there is one.
void ReadAudioChannels(const AVFormatContext* format, sVideoInfo& info)
{
    // Stops at the first audio stream; with none, AudioChannels keeps the caller's value.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.AudioChannels = parameters->ch_layout.nb_channels;
            return;
        }
    }
}

// The stream values of the wrapper and the information; false (logged)
// when the stream gives no time.
bool ReadVideoInfo(TAVcodec& wrapper, TAVcodecInput& input, sVideoInfo& info)
{
    AVStream* stream = input.Stream;
    wrapper.TimeBase = stream->time_base;
    // A stream that does not tell its start starts at 0: the unset marker
    // in the position arithmetic would overflow it.
    wrapper.StartTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    wrapper.FrameRate = stream->avg_frame_rate;
    // Only when the average rate is fully unset (0/0) is the real base frame rate used instead.
    if (wrapper.FrameRate.num == 0 && wrapper.FrameRate.den == 0)
        wrapper.FrameRate = stream->r_frame_rate;
    if (wrapper.TimeBase.num == 0 || wrapper.TimeBase.den == 0) {
        LogVideo(QStringLiteral("AVcodec: Failed! TimeBase undefined"), LOG_ERROR, wrapper.LogText);
        return false;
    }
    if (wrapper.FrameRate.num == 0 || wrapper.FrameRate.den == 0) {
        LogVideo(QStringLiteral("AVcodec: Failed! FrameRate undefined"), LOG_ERROR, wrapper.LogText);
        return false;
    }
    // Both a zero duration and the unset marker reject the video, and both values appear in the
    // log.
    wrapper.Duration = wrapper.GetStreamDurationTB(input.Format, input.StreamIndex, input.Decoder);
    if (wrapper.Duration == 0 || wrapper.Duration == AV_NOPTS_VALUE) {
        LogVideo(QStringLiteral("AVcodec: Failed! Video duration undefined."), LOG_ERROR,
                 wrapper.LogText + QStringLiteral(" Duration=") + QString::number(wrapper.Duration));
        return false;
    }
    // For example, 30000/1001 fps gives 29.97002 × 1000, which rounds to 29970.
    info.FrameRate1000 = RoundedInt32(float(wrapper.FrameRate.num) * 1000.0F / float(wrapper.FrameRate.den));
    // The bit rate keeps only its low 32 bits, read as signed.
    info.BitRate = int32_t(uint32_t(uint64_t(input.Decoder->bit_rate)));
    info.CodecId = int32_t(input.Decoder->codec_id);
    info.DurationMs = int32_t(TimeBaseToMs(wrapper.Duration, wrapper.TimeBase));
    // No metadata is passed, so only the stream's display matrix sets the rotation.
    info.Rotation = GetStreamRotation(stream, nullptr);
    wrapper.Rotation = int16_t(info.Rotation);
    const bool turned = IsRotation90or270(info.Rotation);
    // For example, a 1920x1080 stream turned 90 degrees is reported as 1080x1920.
    info.Width = turned ? input.Decoder->height : input.Decoder->width;
    info.Height = turned ? input.Decoder->width : input.Decoder->height;
    return true;
}

// After a window's pass in fingerprint mode: a decoder that handed over key
// frames only gets a second, denser pass, and wide gaps are filled.
void CheckKeyFrames(TAVcodec& wrapper, TAVcodecInput& input, const sVideoSegments& plan,
                    const sFrameRequest& request, int32_t window)
{
    // Without a current item or its sub-hash there is nothing to inspect, and no extra pass runs.
    TVideoSubHash* subHash = wrapper.CurrentItem != nullptr ? wrapper.CurrentItem->VideoSubHash() : nullptr;
    if (subHash == nullptr)
        return;
    const TVideoFrameMap& frames = subHash->FrameMaps[size_t(window)];
    const size_t n = frames.size();
    // One frame gives no distance to judge by.
    if (n <= 1)
        return;
    int32_t typical = 0;
    int32_t nearCount = 0;
    GetFrameGapMode(frames, typical, nearCount);
    const bool gapFilling = VideoGapFillSpacing().has_value();
    int32_t result = 0;
    // Frames that sit at least 2500 ms apart in at least 80% of the gaps count as key frames only.
    // For example, 11 frames have 10 gaps, and 8 of them must be near the typical gap.
    if (typical >= 2500 && double(nearCount) >= 0.8 * double(n - 1)) {
        if (!gapFilling)
            return;
        // If timestamps were already counted for this window, only the gaps are filled, using the
        // typical gap found. Otherwise the whole window is run again without seeking, at the
        // window's step, with frames marked as filling.
        if (SumTimestampCounts(*subHash, window) > 0) {
            result = wrapper.CompleteGaps(input.Format, input.StreamIndex, input.Decoder, plan, window, typical);
        } else {
            sFrameRequest again = request;
            again.bSeekEachFrame = 0;
            again.bStepFromFrame = 0;
            again.Step = MsToTimeBase(plan.Windows[window].StepMs, wrapper.TimeBase);
            again.bGapFill = 1;
            again.MinHashBits = 0;
            again.MinIntervalMs = kFrameMinIntervalMs;
            result = wrapper.ProcessVideoNext1(input.Format, input.StreamIndex, input.Decoder, plan, again, window,
                                               false, false);
        }
    } else if (gapFilling) {
        // When the frames are not key-frame spaced, gaps are still filled, with no typical gap
        // given.
        result = wrapper.CompleteGaps(input.Format, input.StreamIndex, input.Decoder, plan, window, 0);
    }
    // A failed fill is only warned about; the frames already recorded stay in use and the video is
    // kept.
    if (result < 0)
        AVCODEC_LOG("ProcessVideo", QStringLiteral("CompleteGaps failed or partially failed!"), LOG_WARNING,
                    wrapper.CurrentItem->GetLogText(2) +
                        QStringLiteral("\r\nVideo not rejected. SubHash from KeyFrame mode will be used"),
                    -1);
}

int32_t ProcessOpenVideo(TAVcodec& wrapper, TAVcodecInput& input, TScanItem& item, sVideoInfo& info,
                         bool bInfoOnly, bool bThumbOnly)
{
    // A decoder with no pixel format set fails before any stream value is read.
    if (input.Decoder->pix_fmt == AV_PIX_FMT_NONE) {
        LogVideo(QStringLiteral("AVcodec: Failed!"), LOG_ERROR, wrapper.LogText);
        return 3;
    }
    if (!ReadVideoInfo(wrapper, input, info))
        return 3;
    if (bInfoOnly)
        return 0;

    sVideoSegments plan;
    // The duration is clamped into 0..INT32_MAX before planning, so a long int64 value cannot
    // wrap.
    ComputeVideoSegments(plan, int32_t(std::clamp<int64_t>(info.DurationMs, 0, INT32_MAX)));
    if (wrapper.VideoHash)
        wrapper.VideoHash->SetItem(&item, uint32_t(info.DurationMs));
    sFrameRequest requests[2];
    for (int32_t window = 0; window < 2; ++window) {
        // A plan whose second window has no length ends after the first.
        if (window == 1 && plan.Windows[1].LengthMs == 0)
            break;
        // The request is built from the plan as it stands, so window 1's begin, adjusted below
        // during window 0, is used on the next iteration.
        requests[window] = WindowRequest(wrapper, plan, plan.Windows[window]);
        // A short video's second window starts on a whole second when that
        // still lies after the first window.
        if (window == 0 && plan.bLongVideo == 0) {
            // For example, a second window beginning at 7400 ms moves to 7000, but only if 7000
            // still lies past the first window's end.
            const int32_t rounded = plan.Windows[1].BeginMs / 1000 * 1000;
            if (rounded > plan.Windows[0].BeginMs + plan.Windows[0].LengthMs)
                plan.Windows[1].BeginMs = rounded;
        }
        // Thumb-only passes make the thumbnail and nothing else; full passes hash frames instead.
        const int32_t pass = wrapper.ProcessVideoNext1(input.Format, input.StreamIndex, input.Decoder, plan,
                                                       requests[window], window, bThumbOnly, !bThumbOnly);
        if (pass < 0)
            return 3;
        // An abort, or thumb-only mode, stops after the first window without the key-frame check.
        if (wrapper.IsAborted() || bThumbOnly)
            return 0;
        CheckKeyFrames(wrapper, input, plan, requests[window], window);
    }
    return 0;
}

} // namespace

int32_t TAVcodec::ProcessVideo(TScanItem& item, sVideoInfo& info, bool bInfoOnly, bool bThumbOnly,
                               int32_t videoAnalysisMode)
{
    // Per-item state is reset before the file is opened, so a failure does not leave the previous
    // item's rotation or thumbnail flag behind.
    VideoAnalysisMode = videoAnalysisMode;
    Rotation = 0;
    bThumbDone = false;
    BeginItem(item);
    // Only full processing clears the stripe folder; information-only and thumb-only runs leave it
    // intact.
    if (!bInfoOnly && !bThumbOnly)
        PrepareStripeFolder(*this, item);

    // Stays 3 unless the file opens and processing runs.
    int32_t result = 3;
    {
        TAVcodecInput input(*this);
        static constexpr TAVcodecOpenTexts texts{"ProcessVideo",
                                                 "\r\r",
                                                 "AVcodec: Couldn't open file!",
                                                 "AVcodec: Couldn't find stream information!",
                                                 "AVcodec: No video stream found!",
                                                 LOG_WARNING,
                                                 "AVcodec: Failed!",
                                                 true};
        // The texts give the log function name and messages for each failure that opening can hit.
        const bool opened = input.Open(AVMEDIA_TYPE_VIDEO, texts);
        // Known as soon as the video stream is, whatever fails after it.
        if (input.Stream != nullptr)
            ReadAudioChannels(input.Format, info);
        if (opened)
            result = ProcessOpenVideo(*this, input, item, info, bInfoOnly, bThumbOnly);
    }
    // An abort overrides any result, including a successful one.
    return IsAborted() ? 1 : result;
}
