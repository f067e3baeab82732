#include "decode/AVcodecVideoPlan.h"

#include "filekinds/IdCardsCodecIds.h"
#include "foundation/LibGenNumbers.h"
#include "platform/FfmpegLibraries.h"
#include "settings/SettingsVideo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

// The codec classes are kept by number: the stored codec ids never change.
static_assert(AV_CODEC_ID_MPEG1VIDEO == 1 && AV_CODEC_ID_MPEG2VIDEO == 2 && AV_CODEC_ID_MPEG4 == 12);
static_assert(AV_CODEC_ID_MSMPEG4V1 == 14 && AV_CODEC_ID_MSMPEG4V2 == 15 && AV_CODEC_ID_MSMPEG4V3 == 16);

// Codecs by how sparse their key frames tend to be.
int32_t CodecClass(int32_t codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_MSMPEG4V1:
    case AV_CODEC_ID_MSMPEG4V2:
    case AV_CODEC_ID_MSMPEG4V3:
    case CodecId::VP8:
        return 0;
    case CodecId::H264:
    case CodecId::AV1:
        return 2;
    case CodecId::VC1:
    case CodecId::HEVC:
    case CodecId::VVC:
        return 3;
    default:
        return 1;
    }
}

int32_t AreaClass(int64_t area)
{
    if (area < 500000)
        return 0;
    if (area < 4000000)
        return 1;
    if (area < 10000000)
        return 2;
    return 3;
}

struct TStepPercent {
    int32_t MinStep;
    int32_t Percent;
};

// [codec class][area class][0 with a typical gap, 1 without].
constexpr TStepPercent kGapSteps[4][4][2] = {
    {{{3000, 50}, {3000, 50}}, {{3000, 50}, {3000, 50}}, {{3000, 50}, {3000, 50}}, {{3000, 50}, {3000, 40}}},
    {{{3000, 50}, {3000, 40}}, {{3000, 50}, {3000, 40}}, {{3000, 50}, {3000, 40}}, {{3000, 50}, {3000, 35}}},
    {{{3500, 45}, {3500, 40}}, {{3500, 45}, {3500, 40}}, {{4000, 40}, {4000, 40}}, {{4000, 40}, {4000, 35}}},
    {{{3500, 40}, {3500, 35}}, {{3500, 40}, {3500, 35}}, {{4000, 35}, {4000, 35}}, {{4500, 35}, {4500, 30}}},
};

// Threshold points without a typical gap: larger pictures of the newer
// codecs keep their key frames further apart.
constexpr std::array<TFloatPair, 3> kThresholdClass01{{{500000, 8000}, {4000000, 9000}, {10000000, 10000}}};
constexpr std::array<TFloatPair, 3> kThresholdClass2{{{500000, 8000}, {4000000, 9500}, {10000000, 11000}}};
constexpr std::array<TFloatPair, 3> kThresholdClass3{{{500000, 8000}, {4000000, 10000}, {10000000, 11000}}};
constexpr int32_t kTypicalGapThreshold = 2500;

// Distances within this many ms of the typical one count as the same.
constexpr int32_t kNearGapMs = 100;

} // namespace

void ComputeVideoSegments(sVideoSegments& plan, int32_t durationMs)
{
    const TVideoSamplingPlan sampling = VideoSamplingPlan(durationMs);
    const TVideoWindow* windows[2] = {&sampling.First, &sampling.Second};
    for (int i = 0; i < 2; ++i)
        plan.Windows[i] = {windows[i]->Index, windows[i]->Start, windows[i]->Length, windows[i]->Step};
    plan.bLongVideo = sampling.bLong ? 1 : 0;
}

sGapFillParams GetGapFillParams(int32_t width, int32_t height, int32_t codecId, int32_t mode, int32_t gap)
{
    if (mode == 1)
        return {2500, 40, gap > 0 ? 2500 : 5000};
    const int32_t codec = CodecClass(codecId);
    const int64_t area = int64_t(width) * height;
    const TStepPercent& cell = kGapSteps[codec][AreaClass(area)][gap > 0 ? 0 : 1];
    int32_t threshold = kTypicalGapThreshold;
    if (gap <= 0) {
        const auto& points = codec <= 1 ? kThresholdClass01 : codec == 2 ? kThresholdClass2 : kThresholdClass3;
        threshold = int32_t(InterpolateFloatTable(float(area), points));
    }
    return {cell.MinStep, cell.Percent, threshold};
}

int32_t GetFrameGapMode(const TVideoFrameMap& frames, int32_t& typical, int32_t& nearCount)
{
    typical = 0;
    nearCount = 0;
    if (frames.empty())
        return 1;
    std::vector<int32_t> gaps;
    gaps.reserve(frames.size());
    for (auto it = frames.begin(), next = std::next(it); next != frames.end(); ++it, ++next)
        gaps.push_back(next->first - it->first);
    std::sort(gaps.begin(), gaps.end());
    size_t bestRun = 0;
    for (size_t i = 0; i < gaps.size();) {
        size_t j = i;
        while (j < gaps.size() && gaps[j] == gaps[i])
            ++j;
        // Ascending order: on equal runs the smaller distance stays.
        if (j - i > bestRun) {
            bestRun = j - i;
            typical = gaps[i];
        }
        i = j;
    }
    nearCount = int32_t(std::count_if(gaps.begin(), gaps.end(),
                                      [&](int32_t d) { return std::abs(d - typical) <= kNearGapMs; }));
    return 0;
}
