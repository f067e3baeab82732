/*
 * Chooses how a media file without analysis results is handled, from its kind's CRC2 reuse limit.
 * It also judges a sampled-hash file big against BlockGapP0x.
 */
#include "settings/SettingsContentReuse.h"

#include "foundation/HashSettings.h"
#include "settings/Settings.h"

namespace {

int32_t reuseLimit(TMediaKind kind)
{
    switch (kind) {
    case TMediaKind::Image:
        return ReadSetting(Settings.RecopyImage);
    case TMediaKind::Video:
        return ReadSetting(Settings.RecopyVideo);
    case TMediaKind::Audio:
        return ReadSetting(Settings.RecopyAudio);
    }
    // A kind outside the switch gets limit 0, which turns reuse off.
    return 0;
}

} // namespace

TReusePlan ContentReusePlan(TMediaKind kind, bool hasWholeFileHash, int64_t fileSize)
{
    const int32_t limit = reuseLimit(kind);
    if (limit == 0)
        return TReusePlan::Analyse;
    if (hasWholeFileHash)
        return TReusePlan::LookUp;
    // With limit 1000, a 999-byte file is hashed first and a 1000-byte one is analysed. A negative
    // limit leaves every non-negative size to analysis.
    return fileSize < limit ? TReusePlan::HashThenLookUp : TReusePlan::Analyse;
}

bool FileCountsAsBig(int64_t fileSize)
{
    return fileSize > BlockGapP0x.load(std::memory_order_relaxed);
}
