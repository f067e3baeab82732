/*
 * Derives the flags a scan reads from its criteria: which kinds and criteria are switched on,
 * which ones are exact or have a tolerance, when media information and metadata are gathered, and
 * which value sorts and groups the items. Criteria come in three forms, and overloaded helpers
 * handle each: an int32_t where -1 is off and 0 is exact, a TCritValue with its bActive switch and
 * Value, and a plain bool. GetGroupingKey reads bCompareContentWithSameCRC2, which only Update
 * sets, so Update has to run after the criteria, the mode or the media switches change.
 */
#include "model/ScanGroupCriteria.h"

namespace {

// An int32_t criterion is off at -1; any other value, 0 included, switches it on.
bool on(int32_t criterion)
{
    return criterion != -1;
}

template <typename T>
bool on(const TCritValue<T>& entry)
{
    return entry.bActive;
}

bool on(bool criterion)
{
    return criterion;
}

// True when any of the criteria, in any mix of the three forms, is on; the fold gives false for an
// empty list.
template <typename... Criteria>
bool anyOn(const Criteria&... criteria)
{
    return (on(criteria) || ...);
}

// An exact criterion: the two values must be equal.
bool exact(int32_t criterion)
{
    return criterion == 0;
}

// A TCritValue is exact only while it is active with Value 0; an inactive entry with Value 0 is
// not.
template <typename T>
bool exact(const TCritValue<T>& entry)
{
    return entry.bActive && entry.Value == 0;
}

// Any value other than off (-1) and exact (0): 5 counts as a tolerance.
bool hasTolerance(int32_t criterion)
{
    return criterion != -1 && criterion != 0;
}

// An active entry whose Value is not 0.
template <typename T>
bool hasTolerance(const TCritValue<T>& entry)
{
    return entry.bActive && entry.Value != 0;
}

template <typename... Criteria>
bool anyTolerance(const Criteria&... criteria)
{
    return (hasTolerance(criteria) || ...);
}

// The criteria of each kind, whatever its switch and the mode say.

bool imageInfoCritOn(const TScanCriteria& c)
{
    return anyOn(c.CritImageProportion, c.CritImageDimension, c.CritImageOrientation, c.CritImageAngle);
}

bool imageMetadataCritOn(const TScanCriteria& c)
{
    return anyOn(c.CritImageMetadataDeviceName, c.CritImageMetadataDay, c.CritImageMetadataDateTime,
                 c.CritImageMetadataGPS);
}

bool videoInfoCritOn(const TScanCriteria& c)
{
    return anyOn(c.CritVideoProportion, c.CritVideoDimension, c.CritVideoOrientation, c.CritVideoAngle,
                 c.CritVideoFPS, c.CritVideoBitrate, c.CritVideoCodec, c.CritVideoDuration);
}

bool videoMetadataCritOn(const TScanCriteria& c)
{
    return anyOn(c.CritVideoMetadataDeviceName, c.CritVideoMetadataDay, c.CritVideoMetadataDateTime,
                 c.CritVideoMetadataGPS);
}

bool audioInfoCritOn(const TScanCriteria& c)
{
    return anyOn(c.CritAudioCodec, c.CritAudioSampleRate, c.CritAudioBitrate, c.CritAudioDuration);
}

bool audioMetadataCritOn(const TScanCriteria& c)
{
    return anyOn(c.CritAudioMetadataYear, c.CritAudioMetadataTitle, c.CritAudioMetadataAlbum,
                 c.CritAudioMetadataArtist, c.CritAudioMetadataGenre, c.CritAudioMetadataComment);
}

// A filter counts when its reference entry is active.

bool imageInfoFiltOn(const TScanCriteria& c)
{
    return anyOn(c.FiltImageProportion, c.FiltImageDimensionWidth, c.FiltImageOrientation, c.FiltImageAngle);
}

bool imageMetadataFiltOn(const TScanCriteria& c)
{
    return anyOn(c.FiltImageMetadataDeviceName, c.FiltImageMetadataDay, c.FiltImageMetadataDateTime,
                 c.FiltImageMetadataGPSLat);
}

bool videoInfoFiltOn(const TScanCriteria& c)
{
    return anyOn(c.FiltVideoProportion, c.FiltVideoDimensionWidth, c.FiltVideoOrientation, c.FiltVideoAngle,
                 c.FiltVideoFPS, c.FiltVideoBitrate, c.FiltVideoDuration, c.FiltVideoCodec);
}

bool videoMetadataFiltOn(const TScanCriteria& c)
{
    return anyOn(c.FiltVideoMetadataDeviceName, c.FiltVideoMetadataDay, c.FiltVideoMetadataDateTime,
                 c.FiltVideoMetadataGPSLat);
}

bool audioInfoFiltOn(const TScanCriteria& c)
{
    return anyOn(c.FiltAudioSampleRate, c.FiltAudioBitrate, c.FiltAudioDuration, c.FiltAudioCodec);
}

bool audioMetadataFiltOn(const TScanCriteria& c)
{
    return anyOn(c.FiltAudioMetadataTitle, c.FiltAudioMetadataAlbum, c.FiltAudioMetadataArtist,
                 c.FiltAudioMetadataGenre, c.FiltAudioMetadataComment, c.FiltAudioMetadataYear);
}

// Takes the first criterion, in a fixed order, that lets items be sorted by one value: an exact
// proportion beats everything, so with proportion 0 and the angle on, the key is gkProportion.
uint32_t imageGroupingKey(const TScanCriteria& c)
{
    if (exact(c.CritImageProportion))
        return gkProportion;
    // Angle and orientation are taken whenever the criterion converts to true, not only when it is
    // exact.
    if (c.CritImageAngle)
        return gkAngle;
    if (c.CritImageOrientation)
        return gkOrientation;
    if (exact(c.CritImageMetadataDay))
        return gkShootingDay;
    if (exact(c.CritImageMetadataDeviceName))
        return gkDeviceName;
    return gkNone;
}

uint32_t videoGroupingKey(const TScanCriteria& c)
{
    // Video puts an exact rate, bitrate and duration and any codec criterion before angle and
    // orientation; shooting day and device name come last, as for images.
    if (exact(c.CritVideoProportion))
        return gkProportion;
    if (exact(c.CritVideoFPS))
        return gkRate;
    if (exact(c.CritVideoBitrate))
        return gkBitrate;
    if (exact(c.CritVideoDuration))
        return gkDuration;
    if (c.CritVideoCodec)
        return gkCodec;
    if (c.CritVideoAngle)
        return gkAngle;
    if (c.CritVideoOrientation)
        return gkOrientation;
    if (exact(c.CritVideoMetadataDay))
        return gkShootingDay;
    if (exact(c.CritVideoMetadataDeviceName))
        return gkDeviceName;
    return gkNone;
}

uint32_t audioGroupingKey(const TScanCriteria& c)
{
    // Audio has no proportion, so an exact sample rate comes first, and the metadata texts follow
    // in the order title, album, year, artist, genre, comment.
    if (exact(c.CritAudioSampleRate))
        return gkRate;
    if (exact(c.CritAudioBitrate))
        return gkBitrate;
    if (exact(c.CritAudioDuration))
        return gkDuration;
    if (c.CritAudioCodec)
        return gkCodec;
    if (exact(c.CritAudioMetadataTitle))
        return gkTitle;
    if (exact(c.CritAudioMetadataAlbum))
        return gkAlbum;
    if (exact(c.CritAudioMetadataYear))
        return gkYear;
    if (exact(c.CritAudioMetadataArtist))
        return gkArtist;
    if (exact(c.CritAudioMetadataGenre))
        return gkGenre;
    if (exact(c.CritAudioMetadataComment))
        return gkComment;
    return gkNone;
}

} // namespace

void TScanCriteria::Update()
{
    // File name, extension and path are the text criteria; day, date-time and size join them for
    // the properties flag.
    const bool textPropertyCrit = anyOn(CritFileName, CritFileExt, CritFilePath);
    bPropertiesCrit = textPropertyCrit || anyOn(CritFileDay, CritFileDateTime, CritFileSize);
    bAnyPropertiesCrit = bPropertiesCrit;
    // Texts are compared when any text property or text metadata criterion is on, even for a kind
    // whose media switch is off.
    bCompareTexts = textPropertyCrit || anyOn(CritImageMetadataDeviceName, CritVideoMetadataDeviceName,
                                              CritAudioMetadataTitle, CritAudioMetadataAlbum, CritAudioMetadataArtist,
                                              CritAudioMetadataGenre, CritAudioMetadataComment);

    // An unknown mode derives no mode flag, layout or media summary.
    bCompareContent = false;
    bCompareContentWithSameCRC2 = false;
    GridLayout = 0;
    ThumbLayout = 0;
    switch (Mode) {
    case smIdentical:
        bCompareContent = CritAllFilesCRC;
        bCompareContentWithSameCRC2 = CritAllFilesCRC;
        // In identical mode the CRC criterion sets both content flags; without it the thumbnail
        // layout follows the extension criterion: 1 when it is exact (0), 2 otherwise, off
        // included.
        if (CritAllFilesCRC) {
            GridLayout = 1;
            ThumbLayout = 0;
        } else {
            ThumbLayout = CritFileExt == 0 ? 1 : 2;
        }
        break;
    case smMediaSimilarContent:
        bCompareContent = true;
        // Similar content always compares content, and compares it with the same CRC2 only at
        // Sensibility 6.
        bCompareContentWithSameCRC2 = Sensibility == 6;
        ThumbLayout = 2;
        break;
    case smMediaNotSimilarContent:
        ThumbLayout = 2;
        break;
    default:
        break;
    }
    // True in the not-similar media mode, and in the similar mode at Sensibility 6, the same case
    // that set bCompareContentWithSameCRC2.
    bModeMediaInModeFileX = Mode == smMediaNotSimilarContent || (Mode == smMediaSimilarContent && Sensibility == 6);
    bModeIdentical = Mode == smIdentical;
    bGridCommandVisible = true;
    bModeSimilar = Mode == smMediaSimilarContent;

    // Each per-kind flag needs the kind's switch too: CritImageAngle on with Images off leaves
    // bImageInfoCrit false.
    bImageInfoCrit = Images && imageInfoCritOn(*this);
    bVideoInfoCrit = Videos && videoInfoCritOn(*this);
    bAudioInfoCrit = Audios && audioInfoCritOn(*this);
    bImageMetadataCrit = Images && imageMetadataCritOn(*this);
    bVideoMetadataCrit = Videos && videoMetadataCritOn(*this);
    bAudioMetadataCrit = Audios && audioMetadataCritOn(*this);
    bImageInfoFilt = Images && imageInfoFiltOn(*this);
    bVideoInfoFilt = Videos && videoInfoFiltOn(*this);
    bAudioInfoFilt = Audios && audioInfoFiltOn(*this);
    bImageMetadataFilt = Images && imageMetadataFiltOn(*this);
    bVideoMetadataFilt = Videos && videoMetadataFiltOn(*this);
    bAudioMetadataFilt = Audios && audioMetadataFiltOn(*this);

    // Information criteria are gathered when an item is created only where no
    // content is compared; everything else of a media kind in both media modes.
    const bool media = Mode == smMediaSimilarContent || Mode == smMediaNotSimilarContent;
    const bool notSimilar = Mode == smMediaNotSimilarContent;
    bImageInfoCritAtInit = bImageInfoCrit && notSimilar;
    bVideoInfoCritAtInit = bVideoInfoCrit && notSimilar;
    bAudioInfoCritAtInit = bAudioInfoCrit && notSimilar;
    bImageMetadataCritAtInit = bImageMetadataCrit && media;
    bVideoMetadataCritAtInit = bVideoMetadataCrit && media;
    bAudioMetadataCritAtInit = bAudioMetadataCrit && media;
    bImageInfoFiltAtInit = bImageInfoFilt && media;
    bVideoInfoFiltAtInit = bVideoInfoFilt && media;
    bAudioInfoFiltAtInit = bAudioInfoFilt && media;
    bImageMetadataFiltAtInit = bImageMetadataFilt && media;
    bVideoMetadataFiltAtInit = bVideoMetadataFilt && media;
    bAudioMetadataFiltAtInit = bAudioMetadataFilt && media;

    // In the not-similar mode with Images on and only CritImageAngle on, bImageInfoCritAtInit,
    // bAreInfoCritCalc, bInfoCritAtInit and bAnyAtInit become true and bInfoOnDemand false; in the
    // similar mode bAreInfoCritCalc is still true but bInfoCritAtInit stays false.
    bAreInfoCritCalc = media && (bImageInfoCrit || bVideoInfoCrit || bAudioInfoCrit);
    bAreInfoFiltCalc = media && (bImageInfoFilt || bVideoInfoFilt || bAudioInfoFilt);
    bIsInfoNeeded = bAreInfoCritCalc || bAreInfoFiltCalc;
    bAreMetadataCritCalc = media && (bImageMetadataCrit || bVideoMetadataCrit || bAudioMetadataCrit);
    bAreMetadataFiltCalc = media && (bImageMetadataFilt || bVideoMetadataFilt || bAudioMetadataFilt);
    bIsMetadataNeeded = bAreMetadataCritCalc || bAreMetadataFiltCalc;
    bInfoCritAtInit = bImageInfoCritAtInit || bVideoInfoCritAtInit || bAudioInfoCritAtInit;
    // These three take the mode-wide values directly, which equal the matching per-kind AtInit
    // flags joined by OR.
    bInfoFiltAtInit = bAreInfoFiltCalc;
    bMetadataCritAtInit = bAreMetadataCritCalc;
    bMetadataFiltAtInit = bAreMetadataFiltCalc;
    bInfoAtInit = bInfoCritAtInit || bInfoFiltAtInit;
    bMetadataAtInit = bMetadataCritAtInit || bMetadataFiltAtInit;
    bAnyAtInit = bInfoAtInit || bMetadataAtInit;

    // Filters are gathered at creation anyway, so they never make anything
    // wait for demand.
    bMetadataOnDemand = media && !bAreMetadataCritCalc;
    // Information waits for demand only in the not-similar mode, and only when neither its
    // criteria nor its filters are gathered at creation; in the similar mode it never does.
    bInfoOnDemand = notSimilar && !bAreInfoCritCalc && !bAreInfoFiltCalc;

    // These ignore the Images, Videos and Audios switches and the mode, unlike the flags above.
    bImageAnyCrit = imageInfoCritOn(*this) || imageMetadataCritOn(*this);
    bVideoAnyCrit = videoInfoCritOn(*this) || videoMetadataCritOn(*this);
    bAudioAnyCrit = audioInfoCritOn(*this) || audioMetadataCritOn(*this);
    bAnyCrit = bAnyPropertiesCrit || bImageAnyCrit || bVideoAnyCrit || bAudioAnyCrit;
}

bool TScanCriteria::IsKindEnabled(int32_t kind) const
{
    // Identical mode runs the files pool alone, whatever the media switches say.
    if (Mode == smIdentical)
        return kind == skFiles;
    switch (kind) {
    case skImage:
        return Images;
    case skVideo:
        return Videos;
    case skAudio:
        return Audios;
    default:
        return false;
    }
}

uint32_t TScanCriteria::GetGroupingKey(int32_t kind) const
{
    // File criteria come first for every kind: an exact size, or the same-CRC2 content case, sorts
    // by size and content before any media criterion is looked at.
    if (bCompareContentWithSameCRC2 || exact(CritFileSize))
        return gkSizeAndContent;
    if (exact(CritFileDay))
        return gkDay;
    if (exact(CritFileDateTime))
        return gkDateTime;
    // CritFileName 0 with CritFileExt 0 gives gkNameAndExt; with the extension off (-1) or
    // tolerant it gives gkName.
    if (exact(CritFileName))
        return exact(CritFileExt) ? gkNameAndExt : gkName;
    if (exact(CritFilePath))
        return gkPath;
    if (exact(CritFileExt))
        return gkExt;
    // A media kind falls back to its own order only while its switch is on; a kind whose switch is
    // off, and skFiles, get gkNone.
    if (kind == skImage && Images)
        return imageGroupingKey(*this);
    if (kind == skVideo && Videos)
        return videoGroupingKey(*this);
    if (kind == skAudio && Audios)
        return audioGroupingKey(*this);
    return gkNone;
}

bool TScanCriteria::HasToleranceCriteria(int32_t kind) const
{
    // Kinds outside the range skFiles to skAudio have no tolerance.
    if (kind < skFiles || kind > skAudio)
        return false;
    // The video shooting day, period and position are not consulted.
    const bool kindTolerance =
        (kind == skImage && anyTolerance(CritImageMetadataDeviceName, CritImageProportion, CritImageDimension,
                                         CritImageMetadataDay, CritImageMetadataDateTime, CritImageMetadataGPS))
        || (kind == skVideo && anyTolerance(CritVideoMetadataDeviceName, CritVideoProportion, CritVideoDimension,
                                            CritVideoFPS, CritVideoBitrate, CritVideoDuration))
        || (kind == skAudio && anyTolerance(CritAudioSampleRate, CritAudioBitrate, CritAudioMetadataYear,
                                            CritAudioMetadataTitle, CritAudioMetadataAlbum, CritAudioMetadataArtist,
                                            CritAudioMetadataGenre, CritAudioMetadataComment, CritAudioDuration));
    // File criteria with a tolerance count for every kind in range, skFiles included. Codec, angle
    // and orientation criteria appear in none of these lists, so they never make a tolerance.
    return kindTolerance
        || anyTolerance(CritFileName, CritFileExt, CritFilePath, CritFileDay, CritFileDateTime, CritFileSize);
}
