/*
 * Plans the time windows in which a video is sampled and sizes its stripe frames, from the
 * Scan\Video and Scan\CellHint settings, read again on each call. Each length, spacing or height
 * passes through atLeast, which swaps in a built-in default for a value below its floor. That way
 * later arithmetic never divides by 0 and no window starts before 0. VideoSamplingPlan places the
 * first window, then places the second window no earlier than the first one's latest end.
 */
#include "settings/SettingsVideo.h"

#include "settings/Settings.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

constexpr int32_t kLongVideoMs = 120000;
constexpr int32_t kDefaultWindowLength = 95000;
constexpr int32_t kDefaultMargin = 30000;
constexpr int32_t kDefaultFirstEnd = 400000;
constexpr int32_t kDefaultSecondEnd = 800000;
constexpr int32_t kDefaultFrameSpacing = 950;
constexpr int32_t kDefaultGapFillSpacing = 1000;
constexpr int32_t kDefaultStripeHeight = 60;

int32_t atLeast(const std::atomic<int32_t>& field, int32_t floor, int32_t fallback)
{
    const int32_t value = ReadSetting(field);
    // Example: SPKF 0 with floor 1 gives 950.
    return value >= floor ? value : fallback;
}

struct TWindowSettings {
    int64_t Length;
    int64_t LatestEnd;
    int64_t Margin;
};

TWindowSettings windowSettings(const std::atomic<int32_t>& length, const std::atomic<int32_t>& end,
                               const std::atomic<int32_t>& margin, int32_t defaultEnd)
{
    const int32_t len = atLeast(length, 1, kDefaultWindowLength);
    // The latest end's floor is the window's own length, so an end shorter than the window falls
    // back to its default.
    return {len, atLeast(end, len, defaultEnd), atLeast(margin, 0, kDefaultMargin)};
}

TVideoWindow window(int32_t index, int64_t start, int64_t length, int32_t step)
{
    // A negative start is clamped to 0.
    return {index, int32_t(std::max<int64_t>(start, 0)), int32_t(length), step};
}

} // namespace

TVideoSamplingPlan VideoSamplingPlan(int64_t durationMs)
{
    const int64_t d = std::max<int64_t>(durationMs, 0);
    const int32_t step = atLeast(Settings.SPKF, 1, kDefaultFrameSpacing);
    const TWindowSettings w0 = windowSettings(Settings.S0ND, Settings.S0NE, Settings.S0NME, kDefaultFirstEnd);
    const TWindowSettings w1 = windowSettings(Settings.S1ND, Settings.S1NE, Settings.S1NME, kDefaultSecondEnd);

    TVideoSamplingPlan plan;
    // With the defaults (length 95000, margin 30000, latest end 400000): 60000 gives start 0,
    // length 60000; 110000 gives start 15000, ending at the video's end; 140000 gives start 30000;
    // 1000000 gives min(970000, 400000) - 95000 = 305000.
    if (d <= w0.Length)
        plan.First = window(0, 0, d, step);
    else if (d <= w0.Length + w0.Margin)
        plan.First = window(0, d - w0.Length, w0.Length, step);
    else if (d <= w0.Length + 2 * w0.Margin)
        plan.First = window(0, w0.Margin, w0.Length, step);
    else
        plan.First = window(0, std::min(d - w0.Margin, w0.LatestEnd) - w0.Length, w0.Length, step);

    // With the defaults there is no second window (length 0) below 400000 + 95000 = 495000 ms.
    // 500000 starts it at 400000; 2000000 starts it at min(1970000, 800000) - 95000 = 705000.
    if (d < w0.LatestEnd + w1.Length)
        plan.Second = window(1, 0, 0, step);
    else if (d <= w0.LatestEnd + w1.Length + w1.Margin)
        plan.Second = window(1, w0.LatestEnd, w1.Length, step);
    else
        plan.Second = window(1, std::min(d - w1.Margin, w1.LatestEnd) - w1.Length, w1.Length, step);

    plan.bLong = d > kLongVideoMs;
    return plan;
}

std::optional<int32_t> VideoGapFillSpacing()
{
    const int32_t spacing = ReadSetting(Settings.SPRS);
    // Only -1 turns gap filling off; 0 or any other negative value falls back to 1000.
    if (spacing == -1)
        return std::nullopt;
    return spacing >= 1 ? spacing : kDefaultGapFillSpacing;
}

int32_t VideoPoolBufferEntries()
{
    const int32_t spacing = atLeast(Settings.SPRS, 1, kDefaultGapFillSpacing);
    const int32_t longest =
        std::max(atLeast(Settings.S0ND, 1, kDefaultWindowLength), atLeast(Settings.S1ND, 1, kDefaultWindowLength));
    // With the defaults: 2 * (95000 / 1000) = 190. Integer division means a spacing longer than
    // the longest window gives 0, which is raised to 1.
    return std::max(1, 2 * (longest / spacing));
}

int32_t StripeFrameLimit(bool firstOfTwoWindows)
{
    const int32_t frames = ReadSetting(Settings.VideoStripeNum);
    // Odd counts round down: 7 gives 3 in the first of two windows.
    return firstOfTwoWindows ? frames / 2 : frames;
}

bool StripeSkipsFrame(uint32_t frameHash, const QList<uint32_t>& stripeHashes)
{
    const int32_t distance = ReadSetting(Settings.VideoStripeHamDist);
    return std::any_of(stripeHashes.cbegin(), stripeHashes.cend(),
                       [&](uint32_t hash) { return std::popcount(frameHash ^ hash) <= distance; });
}

QSize StripeFrameSize(const QSize& frame)
{
    const int32_t height = atLeast(Settings.VideoStripeHeight, 1, kDefaultStripeHeight);
    if (frame.height() <= 0)
        return {1, height};
    // Example: 1920x1080 at height 60 gives divisor 18 and width 106 (106.67, truncated).
    const double divisor = double(frame.height()) / height;
    return {std::max(1, int(double(frame.width()) / divisor)), height};
}

QSize StripeShownSize(const QSize& picture)
{
    const double stretch = ReadSetting(Settings.VideoStripeHorizStretch) / 100.0;
    const double width = stretch * picture.width();
    // Stretch 75 on a stored 320x60 picture gives 240x60. If the stretched width does not exceed
    // the height, the picture stays as stored.
    if (stretch != 1.0 && width > picture.height())
        return {int(std::min(width, double(std::numeric_limits<int>::max()))), picture.height()};
    return picture;
}
