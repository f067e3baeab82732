/*
 * Adapts the codec lookups of Avcodecid.h and the video segment planner to the scan model's
 * interfaces. The family table is one static object, published once through the global
 * gCodecFamilies pointer, and the name services turn the unsigned ids the model passes into the
 * signed ids the lookups take.
 */
#include "decode/AvcodecidServices.h"

#include "decode/AVcodecVideoPlan.h"
#include "decode/Avcodecid.h"

#include <algorithm>
#include <limits>

uint8_t TAvcodecidFamilies::VideoCodecFamily(uint32_t codecId) const
{
    return GetVideoCodecFamily(int32_t(codecId));
}

uint8_t TAvcodecidFamilies::AudioCodecFamily(uint32_t codecId) const
{
    return GetAudioCodecFamily(int32_t(codecId));
}

void InstallCodecFamilies()
{
    // A function-local static lives until program exit; the release store lets a reader that loads
    // the pointer with acquire see it fully built.
    static const TAvcodecidFamilies families;
    gCodecFamilies.store(&families, std::memory_order_release);
}

QString TCodecNameServices::CodecName(uint32_t codecId)
{
    return GetCodecName(int32_t(codecId));
}

QString TCodecNameServices::VideoCodecFamilyName(uint32_t codecId)
{
    return GetVideoCodecFamilyName(GetVideoCodecFamily(int32_t(codecId)));
}

QString TCodecNameServices::AudioCodecFamilyName(uint32_t codecId)
{
    return GetAudioCodecFamilyName(GetAudioCodecFamily(int32_t(codecId)));
}

std::shared_ptr<sVideoSegments> TCodecNameServices::ComputeVideoSegments(uint32_t durationMs)
{
    auto plan = std::make_shared<sVideoSegments>();
    ::ComputeVideoSegments(*plan, int32_t(std::min<uint32_t>(durationMs, std::numeric_limits<int32_t>::max())));
    return plan;
}
