/*
 * Keeps an item's processing state and answers what follows from it. SetProcessState writes every
 * state except the impossible one through to the cache row, looking for the row first when none is
 * known, and always stores the state in the in-memory row image, so the impossible state lives in
 * memory only. IsComparable weighs that state against the scan mode, and HasHash reports which
 * content hashes the cached row holds. The last two methods pick the system thumbnail cache and a
 * codec name by the item's card kind and pool kind.
 */
#include "db/DBLiteDescRows.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemServices.h"
#include "settings/SettingsSwitches.h"

void TScanItem::SetProcessState(uint8_t state)
{
    if (state != kProcessImpossible) {
        // Without a row id, GetDbRow is asked for one first; if it still yields none, the state is
        // kept in memory only.
        if (RowId == 0)
            GetDbRow(false, true);
        if (RowId != 0)
            if (const std::optional<CacheTables> tables = ScanItemCacheTables())
                WriteProcessState(*tables, RowId, RowImage, state);
    }
    // The row image takes the state in every case, whether the cache write happened or not.
    RowImage.Set(kTfProcessState, state);
}

void TScanItem::SetHashFailed()
{
    SetProcessState(kProcessNoFingerprint);
}

void TScanItem::SetInfoFailed()
{
    SetProcessState(kProcessNoInfo);
}

void TScanItem::SetProcessError()
{
    RowImage.Set(kTfProcessState, kProcessImpossible);
}

bool TScanItem::IsComparable() const
{
    const uint8_t state = ProcessState();
    // States 1 and 2 come from the row; without one they were never kept.
    // State 3 is this scan's own verdict (a failed filter, a failed copy)
    // and holds with or without a row.
    if (RowId == 0)
        return state != kProcessImpossible;
    switch (state) {
    case kProcessNormal:
        return true;
    case kProcessNoFingerprint:
        // A missing fingerprint excludes the item only from the similar-media-content mode.
        return Criteria().Mode != smMediaSimilarContent;
    case kProcessNoInfo:
        // Without media information the item can be compared only in the identical mode.
        return Criteria().Mode == smIdentical;
    default:
        return false;
    }
}

bool TScanItem::HasHash(int32_t kind) const
{
    // Without a cache row no hash is reported, whatever the kind.
    if (RowId == 0)
        return false;
    const CacheContentHashes hashes = CachedContentHashes(RowImage, Device->HashAlgo());
    switch (kind) {
    case 1:
        return hashes.HasCrc1;
    case 2:
        return hashes.HasCrc2;
    case 3:
        return hashes.HasCrc3;
    // Kind 12 asks for the first and second hashes together; any unlisted kind answers false.
    case 12:
        return hashes.HasCrc1 && hashes.HasCrc2;
    default:
        return false;
    }
}

bool TScanItem::UseWinThumbCache() const
{
    const bool removableOrRemote = Device->IsRemovableOrRemote();
    switch (IdCardKind(*Card)) {
    case FT_IMAGE:
        return UseSystemThumbnailCache(TMediaKind::Image, removableOrRemote);
    case FT_VIDEO:
        return UseSystemThumbnailCache(TMediaKind::Video, removableOrRemote);
    case FT_AUDIO:
        return UseSystemThumbnailCache(TMediaKind::Audio, removableOrRemote);
    default:
        return false;
    }
}

QString TScanItem::GetCodecName(bool family) const
{
    TScanItemServices* services = gScanItemServices.load(std::memory_order_acquire);
    // Without registered services no codec can be named, so the name is empty.
    if (services == nullptr)
        return QString();
    const uint32_t codecId = uint32_t(RowImage.Get(kTfCodecId));
    // With `family`, audio and video ask for family names and the files pool gets an empty string;
    // any other pool falls through to the plain codec name.
    if (family) {
        switch (PoolKind()) {
        case skAudio:
            return services->AudioCodecFamilyName(codecId);
        case skVideo:
            return services->VideoCodecFamilyName(codecId);
        case skFiles:
            return QString();
        default:
            break;
        }
    }
    return services->CodecName(codecId);
}
