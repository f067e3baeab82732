#include "model/ScanItemFilters.h"

#include "filekinds/IdCardsCard.h"
#include "foundation/StringtoolsDistance.h"
#include "foundation/StringtoolsWildcard.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemMediaValues.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

int64_t distance(int64_t x, int64_t y)
{
    return std::abs(x - y);
}

const TItemMetadata& metadataOf(const TScanItem& item)
{
    static const TItemMetadata unknown;
    return item.Metadata() ? *item.Metadata() : unknown;
}

// A text filter: plain texts within the edit distance, patterns (unit 26)
// by wildcards, both sides in lower case.
bool textPasses(const QString& value, const TCritText& filter, uint32_t maximum)
{
    return TextMatchesFilter(value.toLower(), filter.Value.toLower(), int(std::min<uint32_t>(maximum, INT_MAX)),
                             filter.Unit == vuPattern, kWildcardEscape);
}

// The shape filters of images or of videos.
struct TShapeFilters {
    const TCritFloat& Proportion;
    const TCritInt32& ProportionDelta;
    const TCritUInt16& Width;
    const TCritUInt16& Height;
    const TCritInt32& DimensionDelta;
    const TCritUInt8& Orientation;
    const TCritUInt8& Angle;
};

bool proportionAndDimensionsPass(const TScanItem& item, const TShapeFilters& filt)
{
    if (filt.Proportion.bActive &&
        !WithinPercent(ItemProportion(item), filt.Proportion.Value, filt.ProportionDelta.Value))
        return false;
    if (!filt.Width.bActive)
        return true;
    const uint16_t width = ItemWidth(item);
    const uint16_t height = ItemHeight(item);
    const int32_t delta = filt.DimensionDelta.Value;
    if (filt.DimensionDelta.Unit == vuPercent)
        return WithinPercent(width, filt.Width.Value, delta) && WithinPercent(height, filt.Height.Value, delta);
    return distance(height, filt.Height.Value) <= delta && distance(width, filt.Width.Value) <= delta;
}

bool orientationAndAnglePass(const TScanItem& item, const TShapeFilters& filt)
{
    if (filt.Orientation.bActive && ItemOrientationClass(item) != filt.Orientation.Value)
        return false;
    return !filt.Angle.bActive || ItemRotation(item) == filt.Angle.Value;
}

bool codecPasses(const TScanItem& item, const TCritUInt8& filter)
{
    return !filter.bActive || uint8_t(GetCodecKey(item, true)) == filter.Value;
}

bool imageInfoPasses(const TScanItem& item, const TScanCriteria& c)
{
    const TShapeFilters shape{c.FiltImageProportion,      c.FiltImageProportionDelta, c.FiltImageDimensionWidth,
                              c.FiltImageDimensionHeight, c.FiltImageDimensionDelta,  c.FiltImageOrientation,
                              c.FiltImageAngle};
    return proportionAndDimensionsPass(item, shape) && orientationAndAnglePass(item, shape);
}

bool videoInfoPasses(const TScanItem& item, const TScanCriteria& c)
{
    const TShapeFilters shape{c.FiltVideoProportion,      c.FiltVideoProportionDelta, c.FiltVideoDimensionWidth,
                              c.FiltVideoDimensionHeight, c.FiltVideoDimensionDelta,  c.FiltVideoOrientation,
                              c.FiltVideoAngle};
    if (!proportionAndDimensionsPass(item, shape))
        return false;
    if (c.FiltVideoFPS.bActive && !WithinPercent(ItemRate(item), c.FiltVideoFPS.Value, c.FiltVideoFPSDelta.Value))
        return false;
    if (c.FiltVideoBitrate.bActive &&
        !WithinPercent(GetDataRate(item), c.FiltVideoBitrate.Value, c.FiltVideoBitrateDelta.Value))
        return false;
    if (c.FiltVideoDuration.bActive &&
        distance(ItemRoundedDuration(item), c.FiltVideoDuration.Value) > c.FiltVideoDurationDelta.Value)
        return false;
    return codecPasses(item, c.FiltVideoCodec) && orientationAndAnglePass(item, shape);
}

bool audioInfoPasses(const TScanItem& item, const TScanCriteria& c)
{
    if (c.FiltAudioSampleRate.bActive &&
        !WithinPercent(ItemRate(item), c.FiltAudioSampleRate.Value, c.FiltAudioSampleRateDelta.Value))
        return false;
    if (c.FiltAudioBitrate.bActive &&
        !WithinPercent(GetDataRate(item), c.FiltAudioBitrate.Value, c.FiltAudioBitrateDelta.Value))
        return false;
    if (c.FiltAudioDuration.bActive &&
        distance(c.FiltAudioDuration.Value, ItemRoundedDuration(item)) > c.FiltAudioDurationDelta.Value)
        return false;
    return codecPasses(item, c.FiltAudioCodec);
}

// The metadata filters of images or of videos.
struct TCameraFilters {
    const TCritText& DeviceName;
    uint32_t DeviceNameDelta;
    const TCritDate& Day;
    const TCritInt32& DayDelta;
    const TCritDate& DateTime;
    const TCritInt32& DateTimeDelta;
    const TCritFloat& Latitude;
    const TCritFloat& Longitude;
    const TCritInt32& Radius;
};

bool cameraFiltersPass(const TScanItem& item, const TCameraFilters& filt)
{
    const TItemMetadata& meta = metadataOf(item);
    if (filt.DeviceName.bActive &&
        !textPasses(meta.CameraModel + meta.CameraSerial, filt.DeviceName, filt.DeviceNameDelta))
        return false;
    if (filt.Day.bActive &&
        distance(meta.DateTaken / kSecondsPerDay, filt.Day.Value / kSecondsPerDay) > filt.DayDelta.Value)
        return false;
    if (filt.DateTime.bActive && distance(meta.DateTaken, filt.DateTime.Value) > filt.DateTimeDelta.Value)
        return false;
    // Both positions must be known: a missing one is never measured.
    return !filt.Latitude.bActive ||
           GpsWithin(meta.Latitude, meta.Longitude, filt.Latitude.Value, filt.Longitude.Value, filt.Radius.Value);
}

bool audioMetadataPasses(const TScanItem& item, const TScanCriteria& c)
{
    const TItemMetadata& meta = metadataOf(item);
    struct TTagFilter {
        const QString& Tag;
        const TCritText& Filter;
        uint32_t Delta;
    };
    const TTagFilter tags[] = {
        {meta.Title, c.FiltAudioMetadataTitle, c.FiltAudioMetadataTitleDelta},
        {meta.Album, c.FiltAudioMetadataAlbum, c.FiltAudioMetadataAlbumDelta},
        {meta.Artist, c.FiltAudioMetadataArtist, c.FiltAudioMetadataArtistDelta},
        {meta.Genre, c.FiltAudioMetadataGenre, c.FiltAudioMetadataGenreDelta},
        {meta.Comment, c.FiltAudioMetadataComment, c.FiltAudioMetadataCommentDelta},
    };
    for (const TTagFilter& tag : tags) {
        if (tag.Filter.bActive && !textPasses(tag.Tag, tag.Filter, tag.Delta))
            return false;
    }
    return !c.FiltAudioMetadataYear.bActive ||
           distance(meta.Year, c.FiltAudioMetadataYear.Value) <= c.FiltAudioMetadataYearDelta.Value;
}

} // namespace

bool TestInfoFilters(const TScanItem& item)
{
    const TScanCriteria& c = item.Criteria();
    switch (IdCardKind(*item.Card)) {
    case FT_IMAGE:
        return !c.bImageInfoFilt || imageInfoPasses(item, c);
    case FT_VIDEO:
        return !c.bVideoInfoFilt || videoInfoPasses(item, c);
    case FT_AUDIO:
        return !c.bAudioInfoFilt || audioInfoPasses(item, c);
    default:
        return true;
    }
}

bool TestMetadataFilters(const TScanItem& item)
{
    const TScanCriteria& c = item.Criteria();
    switch (IdCardKind(*item.Card)) {
    case FT_IMAGE:
        return !c.bImageMetadataFilt ||
               cameraFiltersPass(item, {c.FiltImageMetadataDeviceName, c.FiltImageMetadataDeviceNameDelta,
                                        c.FiltImageMetadataDay, c.FiltImageMetadataDayDelta,
                                        c.FiltImageMetadataDateTime, c.FiltImageMetadataDateTimeDelta,
                                        c.FiltImageMetadataGPSLat, c.FiltImageMetadataGPSLon,
                                        c.FiltImageMetadataGPSDelta});
    case FT_VIDEO:
        return !c.bVideoMetadataFilt ||
               cameraFiltersPass(item, {c.FiltVideoMetadataDeviceName, c.FiltVideoMetadataDeviceNameDelta,
                                        c.FiltVideoMetadataDay, c.FiltVideoMetadataDayDelta,
                                        c.FiltVideoMetadataDateTime, c.FiltVideoMetadataDateTimeDelta,
                                        c.FiltVideoMetadataGPSLat, c.FiltVideoMetadataGPSLon,
                                        c.FiltVideoMetadataGPSDelta});
    case FT_AUDIO:
        return !c.bAudioMetadataFilt || audioMetadataPasses(item, c);
    default:
        return true;
    }
}
