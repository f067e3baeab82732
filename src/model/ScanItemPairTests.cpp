/*
 * Same-value pair tests that decide whether two items of one pool may be grouped, each checking
 * only the criteria the user switched on. Every test reads its criteria from A alone: A's scan
 * criteria, and A's device for the regroup-empty-metadata and codec-family settings. Missing
 * compare texts or metadata read as empty or default values, so a test never has to check for
 * null. TestInfoCriteria and TestMetadataCriteria choose the image, video or audio rules by the
 * kind of A's card. Within each test the criteria are checked in a fixed order, and the first one
 * that fails ends it with false.
 */
#include "model/ScanItemPairTests.h"

#include "filekinds/IdCardsCard.h"
#include "foundation/LibclassDates.h"
#include "foundation/StringtoolsDistance.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemMediaValues.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace {

// DateTaken is divided by this to get whole day numbers. Two shots at 23:59 and at 00:01 the next
// day therefore lie one day apart, although they are only two minutes apart.
constexpr uint32_t kSecondsPerDay = 86400;

// An item without compare texts reads as an empty text for every field. The static keeps the
// returned reference valid after the call.
const QString& compareText(const TScanItem& item, TCompareText which)
{
    static const QString none;
    return item.CompareTexts() ? (*item.CompareTexts())[which] : none;
}

// An item without metadata reads as a default-constructed record, held static so the returned
// reference outlives the call.
const TItemMetadata& metadataOf(const TScanItem& item)
{
    static const TItemMetadata unknown;
    return item.Metadata() ? *item.Metadata() : unknown;
}

// Works in 64 bits, so the difference of two int32 or int16 values cannot overflow.
int64_t distance(int64_t x, int64_t y)
{
    return std::abs(x - y);
}

// In bytes unless the unit is a percentage. With Value 100, sizes of 1000 and 1100 differ by 100
// and match, while 1000 and 1101 do not. The difference is taken in unsigned form, larger minus
// smaller, so it never wraps. A negative absolute value matches nothing.
bool sizesMatch(uint64_t a, uint64_t b, const TCritInt64& crit)
{
    if (crit.Unit == vuPercent) {
        // Equality is asked of the sizes themselves, which a float could not
        // tell apart past 16 MiB.
        if (crit.Value == 0)
            return a == b;
        return WithinPercent(static_cast<float>(a), static_cast<float>(b), crit.Value);
    }
    const uint64_t difference = a > b ? a - b : b - a;
    return crit.Value >= 0 && difference <= uint64_t(crit.Value);
}

// Width and height must both lie within the limit, either as a percentage or in pixels. With 2
// pixels, 1920x1080 and 1920x1082 pass, while 1920x1083 fails.
bool dimensionsMatch(const TScanItem& a, const TScanItem& b, const TCritInt32& crit)
{
    const uint16_t widthA = ItemWidth(a), widthB = ItemWidth(b);
    const uint16_t heightA = ItemHeight(a), heightB = ItemHeight(b);
    if (crit.Unit == vuPercent)
        return WithinPercent(widthA, widthB, crit.Value) && WithinPercent(heightA, heightB, crit.Value);
    return distance(heightA, heightB) <= crit.Value && distance(widthA, widthB) <= crit.Value;
}

// The proportion is tested before the dimensions. An inactive criterion passes.
bool shapesMatch(const TScanItem& a, const TScanItem& b, const TCritInt32& proportion, const TCritInt32& dimension)
{
    if (proportion.bActive && !WithinPercent(ItemProportion(a), ItemProportion(b), proportion.Value))
        return false;
    return !dimension.bActive || dimensionsMatch(a, b, dimension);
}

// The orientation compares only the class of each item; the angle demands exactly equal rotations.
bool orientationsMatch(const TScanItem& a, const TScanItem& b, bool orientation, bool angle)
{
    if (orientation && ItemOrientationClass(a) != ItemOrientationClass(b))
        return false;
    return !angle || ItemRotation(a) == ItemRotation(b);
}

// Compares rounded durations, not raw ones, so small differences that rounding absorbs never
// count.
bool durationsMatch(const TScanItem& a, const TScanItem& b, const TCritInt32& crit)
{
    const int64_t roundedA = ItemRoundedDuration(a);
    const int64_t roundedB = ItemRoundedDuration(b);
    if (crit.Unit == vuPercent)
        return WithinPercent(roundedA, roundedB, crit.Value);
    return distance(roundedB, roundedA) <= crit.Value;
}

// Both codec keys are built in the same mode, family or exact, as A's device chooses, so the two
// keys are always comparable.
bool codecsMatch(const TScanItem& a, const TScanItem& b)
{
    const bool byFamily = a.Device->CompareCodecByFamily();
    return GetCodecKey(a, byFamily) == GetCodecKey(b, byFamily);
}

// The metadata criteria of images or of videos.
struct TCameraCriteria {
    // Day is a plain number, with -1 meaning off, while the other three carry their own active
    // flag.
    const TCritInt32& DeviceName;
    int32_t Day;
    const TCritInt32& DateTime;
    const TCritInt32& Gps;
};

// Criteria run in this order: camera name, day, date-time, GPS. When empty values do not regroup,
// a missing camera name or date on both sides fails the pair before any distance is taken. When
// they do regroup, two empty names or two zero dates compare at distance 0 and pass. One missing
// value against a present one goes through the ordinary distance test.
bool cameraCriteriaHold(const TScanItem& a, const TScanItem& b, const TCameraCriteria& crit, bool regroup)
{
    if (crit.DeviceName.bActive) {
        const QString& nameA = compareText(a, kCompareDeviceName);
        const QString& nameB = compareText(b, kCompareDeviceName);
        if (nameA.isEmpty() && nameB.isEmpty() && !regroup)
            return false;
        if (!TextsWithinDistance(nameA, nameB, crit.DeviceName.Value))
            return false;
    }
    const TItemMetadata& metaA = metadataOf(a);
    const TItemMetadata& metaB = metadataOf(b);
    const bool bothUndated = metaA.DateTaken == 0 && metaB.DateTaken == 0;
    if (crit.Day != -1) {
        if (bothUndated && !regroup)
            return false;
        // Day numbers are whole days, so the example at kSecondsPerDay applies here.
        if (distance(metaA.DateTaken / kSecondsPerDay, metaB.DateTaken / kSecondsPerDay) > crit.Day)
            return false;
    }
    if (crit.DateTime.bActive) {
        if (bothUndated && !regroup)
            return false;
        if (distance(metaA.DateTaken, metaB.DateTaken) > crit.DateTime.Value)
            return false;
    }
    if (crit.Gps.bActive) {
        const bool placedA = IsGpsPositionValid(metaA.Latitude, metaA.Longitude);
        const bool placedB = IsGpsPositionValid(metaB.Latitude, metaB.Longitude);
        // Two unplaced files lie at distance 0 of each other when empty
        // values regroup; one unplaced file is never near a placed one.
        if (!placedA && !placedB)
            return regroup;
        // The GPS test comes last, so returning regroup early above skips no other criterion.
        if (!GpsWithin(metaA.Latitude, metaA.Longitude, metaB.Latitude, metaB.Longitude, crit.Gps.Value))
            return false;
    }
    return true;
}

// The year is tested first, then the five tags in the order of the table. A -1 limit switches each
// one off.
bool audioCriteriaHold(const TScanItem& a, const TScanItem& b, const TScanCriteria& crit, bool regroup)
{
    if (crit.CritAudioMetadataYear != -1) {
        const int16_t yearA = metadataOf(a).Year;
        const int16_t yearB = metadataOf(b).Year;
        // A year of 0 on both sides counts as unknown. When empty values regroup, the distance 0
        // then passes.
        if (yearA == 0 && yearB == 0 && !regroup)
            return false;
        if (distance(yearA, yearB) > crit.CritAudioMetadataYear)
            return false;
    }
    const std::array<std::pair<int32_t, TCompareText>, 5> tags = {{
        {crit.CritAudioMetadataTitle, kCompareTitle},
        {crit.CritAudioMetadataAlbum, kCompareAlbum},
        {crit.CritAudioMetadataArtist, kCompareArtist},
        {crit.CritAudioMetadataGenre, kCompareGenre},
        {crit.CritAudioMetadataComment, kCompareComment},
    }};
    for (const auto& [maximum, which] : tags) {
        if (maximum == -1)
            continue;
        const QString& tagA = compareText(a, which);
        const QString& tagB = compareText(b, which);
        if (tagA.isEmpty() && tagB.isEmpty() && !regroup)
            return false;
        if (!TextsWithinDistance(tagA, tagB, maximum))
            return false;
    }
    return true;
}

} // namespace

// Only A's scan criteria are read. A pair from two scans with different settings is judged by A's
// settings.
bool TestPropertiesCriteria(const TScanItem& a, const TScanItem& b)
{
    const TScanCriteria& crit = a.Criteria();
    if (!crit.bPropertiesCrit)
        return true;
    if (crit.CritFileSize.bActive && !sizesMatch(a.Size, b.Size, crit.CritFileSize))
        return false;
    // The packed dates may give a negative count, so its absolute value is compared.
    if (crit.CritFileDay != -1 && std::abs(DaysBetweenPackedDates(&a.PackedDate, &b.PackedDate)) > crit.CritFileDay)
        return false;
    if (crit.CritFileDateTime.bActive) {
        // The quotient is taken as milliseconds, so FileDate counts ten-thousandths of a
        // millisecond. A gap of 25,000,000 gives 2500, which fails a limit of 2000.
        const int64_t milliseconds = (int64_t(a.FileDate) - int64_t(b.FileDate)) / 10000;
        if (std::abs(milliseconds) > crit.CritFileDateTime.Value)
            return false;
    }
    // The folder uses its lower-case compare text, so folders that differ only in case count as
    // near here.
    const std::array<std::pair<int32_t, TCompareText>, 3> names = {{
        {crit.CritFileName, kCompareBaseName},
        {crit.CritFileExt, kCompareExtension},
        {crit.CritFilePath, kCompareFolderLower},
    }};
    for (const auto& [maximum, which] : names) {
        if (maximum != -1 && !TextsWithinDistance(compareText(a, which), compareText(b, which), maximum))
            return false;
    }
    return true;
}

bool TestImageInfoCriteria(const TScanItem& a, const TScanItem& b)
{
    const TScanCriteria& crit = a.Criteria();
    return shapesMatch(a, b, crit.CritImageProportion, crit.CritImageDimension) &&
           orientationsMatch(a, b, crit.CritImageOrientation, crit.CritImageAngle);
}

bool TestVideoInfoCriteria(const TScanItem& a, const TScanItem& b)
{
    const TScanCriteria& crit = a.Criteria();
    if (!shapesMatch(a, b, crit.CritVideoProportion, crit.CritVideoDimension))
        return false;
    if (crit.CritVideoCodec && !codecsMatch(a, b))
        return false;
    if (crit.CritVideoFPS != -1 && !WithinPercent(ItemRate(a), ItemRate(b), crit.CritVideoFPS))
        return false;
    if (crit.CritVideoBitrate != -1 && !WithinPercent(GetDataRate(a), GetDataRate(b), crit.CritVideoBitrate))
        return false;
    if (crit.CritVideoDuration.bActive && !durationsMatch(a, b, crit.CritVideoDuration))
        return false;
    return orientationsMatch(a, b, crit.CritVideoOrientation, crit.CritVideoAngle);
}

bool TestAudioInfoCriteria(const TScanItem& a, const TScanItem& b)
{
    const TScanCriteria& crit = a.Criteria();
    if (crit.CritAudioSampleRate != -1 && !WithinPercent(ItemRate(a), ItemRate(b), crit.CritAudioSampleRate))
        return false;
    if (crit.CritAudioBitrate != -1 && !WithinPercent(GetDataRate(a), GetDataRate(b), crit.CritAudioBitrate))
        return false;
    if (crit.CritAudioCodec && !codecsMatch(a, b))
        return false;
    return !crit.CritAudioDuration.bActive || durationsMatch(a, b, crit.CritAudioDuration);
}

bool TestInfoCriteria(const TScanItem& a, const TScanItem& b)
{
    // Only A's card is read. B is taken to be of the same kind, and kinds other than image, video
    // and audio pass.
    switch (IdCardKind(*a.Card)) {
    case FT_IMAGE:
        return TestImageInfoCriteria(a, b);
    case FT_VIDEO:
        return TestVideoInfoCriteria(a, b);
    case FT_AUDIO:
        return TestAudioInfoCriteria(a, b);
    default:
        return true;
    }
}

bool TestMetadataCriteria(const TScanItem& a, const TScanItem& b)
{
    const TScanCriteria& crit = a.Criteria();
    // Read from A's device for every kind, before the kind is known.
    const bool regroup = a.Device->RegroupEmptyMetadata();
    switch (IdCardKind(*a.Card)) {
    case FT_IMAGE:
        return !crit.bImageMetadataCrit ||
               cameraCriteriaHold(a, b,
                                  {crit.CritImageMetadataDeviceName, crit.CritImageMetadataDay,
                                   crit.CritImageMetadataDateTime, crit.CritImageMetadataGPS},
                                  regroup);
    case FT_VIDEO:
        return !crit.bVideoMetadataCrit ||
               cameraCriteriaHold(a, b,
                                  {crit.CritVideoMetadataDeviceName, crit.CritVideoMetadataDay,
                                   crit.CritVideoMetadataDateTime, crit.CritVideoMetadataGPS},
                                  regroup);
    case FT_AUDIO:
        return !crit.bAudioMetadataCrit || audioCriteriaHold(a, b, crit, regroup);
    default:
        return true;
    }
}
