#include "decode/AVcodecVideoTime.h"

namespace {

int64_t RoundedDivision(__int128 numerator, __int128 denominator)
{
    if (denominator == 0)
        return 0;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const __int128 half = denominator / 2;
    const __int128 q = numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
    return int64_t(q);
}

} // namespace

int64_t MsToTimeBase(int64_t ms, AVRational timeBase)
{
    return RoundedDivision(__int128(ms) * timeBase.den, __int128(timeBase.num) * 1000);
}

int64_t TimeBaseToMs(int64_t t, AVRational timeBase)
{
    return RoundedDivision(__int128(t) * timeBase.num * 1000, timeBase.den);
}

int64_t VideoFrameTime(const AVFrame* frame)
{
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        return frame->best_effort_timestamp;
    if (frame->pts != AV_NOPTS_VALUE)
        return frame->pts;
    return frame->pkt_dts;
}
