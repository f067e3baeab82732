/*
 * CompleteGaps revisits one window's recorded frames and runs a bounded gap-filling pass inside
 * each wide gap that starts near either end of the window. It needs the item's sub-hash and a
 * configured fill spacing, and returns 0 when either is missing. The gap threshold, end margin and
 * minimum step come from GetGapFillParams for the decoder's size and codec. The result is 1 on
 * abort, the first negative pass result, or 0.
 */
#include "decode/AVcodec.h"
#include "decode/AVcodecVideo.h"
#include "decode/AVcodecVideoTime.h"
#include "model/ScanItem.h"
#include "settings/SettingsVideo.h"

#include <algorithm>

namespace {


// The first whole second after `ms` that lies at least half a second after it.
int64_t NextWholeSecond(int32_t ms)
{
    // For example, 1700 ms gives 2000, which is only 300 ms on, so 3000 is used. 1400 ms gives
    // 2000.
    int64_t second = (int64_t(ms) + 1000) / 1000 * 1000;
    if (second - ms < 500)
        second += 1000;
    return second;
}

} // namespace

int32_t TAVcodec::CompleteGaps(AVFormatContext* format, int32_t streamIndex, AVCodecContext* decoder,
                               const sVideoSegments& plan, int32_t window, int32_t gap)
{
    const TVideoSubHash* subHash = CurrentItem != nullptr ? CurrentItem->VideoSubHash() : nullptr;
    const std::optional<int32_t> spacing = VideoGapFillSpacing();
    if (subHash == nullptr || !spacing)
        return 0;
    // The passes below add to the item's map; the walk keeps to what was
    // there before them.
    const TVideoFrameMap frames = subHash->FrameMaps[size_t(window)];
    if (frames.empty())
        return 0;
    const sGapFillParams params =
        GetGapFillParams(decoder->width, decoder->height, int32_t(decoder->codec_id), VideoAnalysisMode, gap);
    const uint32_t first = uint32_t(frames.begin()->first);
    const uint32_t last = uint32_t(frames.rbegin()->first);
    // For example, frames from 0 to 60000 ms with Percent 20 give a margin of 12000, so gaps
    // starting between 12000 and 48000 are skipped.
    const uint32_t margin = (last - first) * uint32_t(params.Percent) / 100;
    // Gaps whose earlier frame lies in the central band are left as they are.
    const int64_t low = int64_t(first + margin);
    const int64_t high = int64_t(last - margin);

    sFrameRequest request;
    request.bSeekEachFrame = 0;
    request.bStepFromFrame = 0;
    request.Step = MsToTimeBase(*spacing, TimeBase);
    request.ThumbPos = kFramePosNone;
    request.bGapFill = 1;
    request.MinHashBits = 0;
    request.MinIntervalMs = kFrameMinIntervalMs;
    const int64_t tail = MsToTimeBase(std::max(params.MinStep, *spacing), TimeBase);

    for (auto it = frames.begin(), next = std::next(it); next != frames.end(); ++it, ++next) {
        if (IsAborted())
            return 1;
        const int32_t prev = it->first;
        // Gaps shorter than the threshold are skipped as well as those in the central band.
        if ((prev >= low && prev <= high) || uint32_t(next->first - prev) < uint32_t(params.Threshold))
            continue;
        request.SecondPosMs = NextWholeSecond(prev);
        // The pass starts two time-base units before the earlier frame, but never before the
        // stream start.
        request.Begin = std::max(StartTime + MsToTimeBase(prev, TimeBase) - 2, StartTime);
        request.End = StartTime + MsToTimeBase(next->first, TimeBase);
        // A tail of at least the minimum step or the spacing is kept clear before the later frame.
        const int64_t spanEnd = std::max(request.Begin, request.End - tail);
        const int32_t spanMs = int32_t(TimeBaseToMs(spanEnd - request.Begin, TimeBase));
        // The number of spacings that fit the span. For example, a 5000 ms span with 1000 ms
        // spacing gives 5, and the pass is capped at 6 frames.
        const int32_t k = spanMs / *spacing;
        if (k < 1)
            continue;
        request.MaxFrames = k + 1;
        const int32_t result = ProcessVideoNext1(format, streamIndex, decoder, plan, request, window, false, true);
        // The first failing pass ends the walk, and its result is returned.
        if (result < 0)
            return result;
    }
    return 0;
}
