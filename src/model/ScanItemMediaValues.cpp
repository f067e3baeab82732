/*
 * Derives comparable media values from an item's row image and supplies the tolerance arithmetic
 * around them. GetDataRate and GetCodecKey fall back to values computed by the item's pool kind.
 * The codec tables come through gCodecFamilies, read with acquire so that their contents are
 * complete once the pointer is seen.
 */
#include "model/ScanItemMediaValues.h"

#include "foundation/LibGenDurations.h"
#include "foundation/LibGenGps.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::atomic<const TCodecFamilies*> gCodecFamilies{nullptr};

long double RelativeDifference(long double x, long double y)
{
    // Equal values, two zeros included, differ by 0 before any division.
    if (x == y)
        return 0;
    const long double larger = std::max(x, y);
    // Reached only when x and y differ and neither is positive, e.g. 0 and -5: no division by
    // zero.
    if (larger == 0)
        return kNoRatio;
    const long double quotient = std::min(x, y) / larger;
    // Example: 80 and 100 give quotient 0.8 and difference 20. A NaN operand ends as kNoRatio
    // through this test or the one above.
    return std::isnan(quotient) ? kNoRatio : 100 * (1 - quotient);
}

bool WithinPercent(long double x, long double y, int64_t percent)
{
    if (percent == 0)
        return x == y;
    // kNoRatio is larger than any int64 percent, so values without a ratio never match here.
    // Example: 90 and 100 differ by 10, within a percent of 10.
    return static_cast<long double>(percent) >= RelativeDifference(x, y);
}

long double Proportion(uint32_t width, uint32_t height)
{
    if (height == 0)
        return width != 0 ? kNoRatio : 0;
    return static_cast<long double>(width) / height;
}

uint8_t OrientationClass(uint32_t width, uint32_t height)
{
    if (width < height)
        return 0;
    // Equal sides fail both tests: 100 x 100 gives 2.
    return height < width ? 1 : 2;
}

bool IsGpsPositionValid(float latitude, float longitude)
{
    return latitude >= -90.0f && latitude <= 90.0f && longitude >= -180.0f && longitude <= 180.0f;
}

bool GpsWithin(float latitude1, float longitude1, float latitude2, float longitude2, int64_t metres)
{
    if (!IsGpsPositionValid(latitude1, longitude1) || !IsGpsPositionValid(latitude2, longitude2))
        return false;
    // Half the Earth's circumference fits an int64 many times over.
    return static_cast<int64_t>(GpsDistance(latitude1, longitude1, latitude2, longitude2)) <= metres;
}

uint16_t ItemWidth(const TScanItem& item)
{
    return uint16_t(item.RowImage.Get(kTfWidth));
}

uint16_t ItemHeight(const TScanItem& item)
{
    return uint16_t(item.RowImage.Get(kTfHeight));
}

uint8_t ItemRotation(const TScanItem& item)
{
    const auto code = uint8_t(item.RowImage.Get(kTfOrientation));
    return code == 0 ? 1 : code;
}

uint32_t ItemRate(const TScanItem& item)
{
    return uint32_t(item.RowImage.Get(kTfRate));
}

uint32_t ItemDuration(const TScanItem& item)
{
    return uint32_t(item.RowImage.Get(kTfDurationMs));
}

int64_t ItemRoundedDuration(const TScanItem& item)
{
    return RoundMilliseconds(ItemDuration(item), 1);
}

long double ItemProportion(const TScanItem& item)
{
    return Proportion(ItemWidth(item), ItemHeight(item));
}

uint8_t ItemOrientationClass(const TScanItem& item)
{
    return OrientationClass(ItemWidth(item), ItemHeight(item));
}

namespace {

uint32_t saturated(uint64_t value)
{
    // Clamps to 4294967295 instead of letting the narrowing wrap.
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(value);
}

} // namespace

uint32_t GetDataRate(const TScanItem& item)
{
    // A stored rate of 0 means none was stored; the rate is then estimated from size and duration
    // or pixels.
    if (const auto stored = uint32_t(item.RowImage.Get(kTfBitRate)); stored != 0)
        return stored;
    switch (item.PoolKind()) {
    case skVideo:
    case skAudio: {
        // Under half a second the duration rounds to 0 seconds, which gives
        // no rate: such a file counts as one of unknown rate.
        const auto roundedMs = uint64_t(ItemRoundedDuration(item));
        if (roundedMs == 0)
            return 0;
        // Example: 1,000,000 bytes over 4000 ms give 1,000,000*1000/4000 = 250,000 bytes a second,
        // times 8 = 2,000,000 bits a second.
        return saturated(item.Size * 1000 / roundedMs * 8);
    }
    case skImage: {
        const uint64_t pixels = uint64_t(ItemWidth(item)) * ItemHeight(item);
        // Example: 3,000,000 bytes at 2000 x 1500 = 3,000,000 pixels give
        // 3,000,000*1,000,000/3,000,000 = 1,000,000.
        return pixels == 0 ? 0 : saturated(item.Size * 1000000 / pixels);
    }
    case skFiles:
        // A constant, so every identical-files item has the same rate.
        return 10000;
    default:
        return 0;
    }
}

int32_t GetCodecKey(const TScanItem& item, bool byFamily)
{
    const auto codecId = uint32_t(item.RowImage.Get(kTfCodecId));
    // Without byFamily every kind, the identical-files pool too, keys by the raw codec id.
    if (!byFamily)
        return int32_t(codecId);
    const TCodecFamilies* families = gCodecFamilies.load(std::memory_order_acquire);
    switch (item.PoolKind()) {
    case skImage:
        return int32_t(codecId);
    case skVideo:
        // The int8_t cast turns 255 into -1, the same key with or without installed tables.
        return int8_t(families != nullptr ? families->VideoCodecFamily(codecId) : kNoCodecFamily);
    case skAudio:
        return int8_t(families != nullptr ? families->AudioCodecFamily(codecId) : kNoCodecFamily);
    default:
        return 0;
    }
}
