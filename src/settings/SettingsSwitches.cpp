/*
 * Turns the raw codes of key Enable into the choices their readers act on. Each function reads one
 * setting through ReadSetting and maps it to a bool, an enum or a code, so callers never compare
 * raw numbers themselves. A value with no meaning falls to a fixed fallback row instead of
 * failing. Nothing is cached: every call reads the setting again, so a change takes effect on the
 * next call.
 */
#include "settings/SettingsSwitches.h"

#include "settings/Settings.h"

namespace {
constexpr int32_t kHighestPriorityCode = 6;
constexpr int32_t kDefaultPriorityCode = 1;
} // namespace

int32_t WorkerPriorityCode()
{
    const int32_t code = ReadSetting(Settings.STP);
    // Only the upper bound is checked: 9 gives 1, while 6 stays 6.
    return code <= kHighestPriorityCode ? code : kDefaultPriorityCode;
}

bool DeveloperDisplaysOn()
{
    return ReadSetting(Settings.DbgCode) == kDeveloperCode;
}

QString ScanDebugLabel(int32_t poolKind, int32_t workerThreads)
{
    // A negative kind gives "-", so kind 2 with 8 workers gives "GP2     # Threads: 8".
    const QString pool = poolKind < 0 ? QStringLiteral("-") : QString::number(poolKind);
    return QStringLiteral("GP") + pool + QStringLiteral("     # Threads: ") + QString::number(workerThreads);
}

bool ForcedVideoMatchesOn()
{
    return ReadSetting(Settings.VideoTutoForce) == kDeveloperCode;
}

bool HiddenFoldersOptionOffered()
{
    return ReadSetting(Settings.SkipHiddenDir) == 0;
}

bool ScanEntersHiddenFolders(bool bOptionChecked)
{
    // The checkbox alone is not enough: with SkipHiddenDir non-zero the option is withdrawn, and a
    // checked state left over from before is ignored.
    return bOptionChecked && HiddenFoldersOptionOffered();
}

bool JpegFingerprintThroughLibjpeg()
{
    return ReadSetting(Settings.JpegAlt) != 0;
}

TShareListing ShareListing()
{
    switch (ReadSetting(Settings.NetEnumAlgo)) {
    case 1:
        return TShareListing::ShareEnum;
    case 2:
        return TShareListing::ResourceEnum;
    default:
        return TShareListing::None;
    }
}

TRefreshChecks RefreshDisplayChecks()
{
    const int32_t bits = ReadSetting(Settings.SDGRefresh);
    // Bit 0 is the master switch: without it bits 1 and 2 count for nothing, so 6 marks nothing, 7
    // marks both and 3 marks only missing files.
    if ((bits & 1) == 0)
        return {};
    return {(bits & 2) != 0, (bits & 4) != 0};
}

THeifLock HeifLockScope()
{
    switch (ReadSetting(Settings.HeifCS)) {
    case 1:
        return THeifLock::DecodeCall;
    case 2:
        return THeifLock::WholeFile;
    default:
        return THeifLock::None;
    }
}

bool UseSystemThumbnailCache(TMediaKind kind, bool bRemovableOrRemote)
{
    // Any kind other than Image or Video reads ThumbCacheAudio.
    const std::atomic<int32_t>& field = kind == TMediaKind::Image   ? Settings.ThumbCachePhoto
                                        : kind == TMediaKind::Video ? Settings.ThumbCacheVideo
                                                                    : Settings.ThumbCacheAudio;
    switch (ReadSetting(field)) {
    case 3:
        return true;
    case 2:
        return bRemovableOrRemote;
    default:
        return false;
    }
}

bool VideoThumbnailFromFingerprintFrames()
{
    return ReadSetting(Settings.ThumbMethodVideo) == 2;
}
