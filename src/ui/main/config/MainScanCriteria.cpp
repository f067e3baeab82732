/*
 * Turns the states of the Criteria and Filters controls, read by name through TCriteriaControls,
 * into a TScanCriteria record. BuildScanCriteria calls the writers in a fixed order: general
 * fields, file criteria, media criteria, then the image, video and audio filters, and Update last.
 * Each control name is a prefix (cbCrit, udCrit, cmbCrit for criteria; cbFilt, eFilt, udFilt,
 * cmbFilt, dtpFilt for filters) joined to a shared suffix, so a renamed control must keep that
 * pattern. Criteria with a unit are written only while their box is checked. Filters are always
 * written, and their box's state becomes the active flag.
 */
#include "ui/main/config/MainScanCriteria.h"

#include "foundation/LibGenDateTexts.h"
#include "foundation/LibGenDecimalPoint.h"
#include "foundation/LibGenGps.h"
#include "foundation/LibGenNumbers.h"
#include "foundation/LibGenOrientation.h"
#include "foundation/LibclassDates.h"
#include "foundation/StringtoolsWildcard.h"
#include "settings/SettingsTextNormalise.h"
#include "ui/main/config/MainCritValues.h"
#include "ui/main/config/MainScanConfigRules.h"

#include <algorithm>
#include <limits>

namespace {

using TCtl = const TCriteriaControls;
using U = TCritUnitTable;

// Kept as int64 so that it can be the `hi` of FilterNumber, and the saturated result still fits
// when cast back to int32.
constexpr int64_t kMaxI32 = std::numeric_limits<int32_t>::max();

// Picture 0 is tested first, so if both pictures carry Tag 1, identical files win. When neither
// does, the result is mode 2.
int32_t ModeOf(TCtl& c)
{
    const auto& pictures = ModePictureNames();
    if (c.Tag(pictures[0]) == 1)
        return smIdentical;
    if (c.Tag(pictures[1]) == 1)
        return smMediaSimilarContent;
    return smMediaNotSimilarContent;
}

// A criterion given as a distance or tolerance, -1 while it is off.
int32_t Plain(TCtl& c, const QString& suffix, bool needsEnabled = false)
{
    // For example, the suffix "FileName" reads "cbCritFileName" and, when it is on, the position
    // of "udCritFileName".
    const QString box = "cbCrit" + suffix;
    const bool on = c.Checked(box) && (!needsEnabled || c.Enabled(box));
    return on ? c.Position("udCrit" + suffix) : -1;
}

// A criterion with a unit: written only while its box is checked, so that
// an unchecked one keeps its reset (inactive) state.
template <typename T>
void WithUnit(TCtl& c, TCritValue<T>& entry, const QString& suffix, uint32_t unit, uint32_t base = 0)
{
    // The early return relies on the record being fresh, as BuildScanCriteria requires. A box that
    // is unchecked leaves the entry exactly as it was.
    if (!c.Checked("cbCrit" + suffix))
        return;
    SetCritValue<T>(entry, T(c.Position("udCrit" + suffix)), unit);
    if (base != 0)
        ConvertCritUnit(entry, base);
}

// The combo's item index is mapped through the given unit table. The unit therefore follows the
// order of the combo's items.
uint32_t UnitOf(TCtl& c, TCritUnitTable table, const QString& combo) { return CritUnit(table, c.Index(combo)); }

// A tolerance beside a filter, converted to `base` when it has one.
void Tolerance(TCtl& c, TCritInt32& entry, const QString& upDown, uint32_t unit, bool active, uint32_t base = 0)
{
    // Unlike WithUnit, this always writes the value. `active` alone tells whether the tolerance
    // counts.
    SetCritValue<int32_t>(entry, c.Position(upDown), unit, {}, 0, active);
    if (base != 0)
        ConvertCritUnit(entry, base);
}

// A numeric filter edit stored with `unit`, then converted to `base`.
void NumberFilter(TCtl& c, TCritInt32& entry, const QString& suffix, uint32_t unit, uint32_t base = 0)
{
    // An entry that is not a number, or is negative, becomes 0. An entry past the int32 range
    // becomes its maximum, so the cast never wraps.
    SetCritValue<int32_t>(entry, int32_t(FilterNumber(c.Text("eFilt" + suffix), kMaxI32)), unit, {}, 0,
                          c.Checked("cbFilt" + suffix));
    if (base != 0)
        ConvertCritUnit(entry, base);
}

void TextFilter(TCtl& c, TCritText& entry, uint32_t& delta, const QString& suffix)
{
    const QString raw = c.Text("eFilt" + suffix);
    // "/" as the escape character means none: any wildcard in the raw text counts.
    const uint32_t unit = HasWildcards(raw, u'/') ? vuPattern : vuText;
    SetCritValue<QString>(entry, NormaliseCompareText(raw), unit, {}, 0, c.Checked("cbFilt" + suffix));
    // A negative up-down position is clamped to 0 before the cast to unsigned. For example, -3
    // becomes 0, not a huge delta.
    delta = uint32_t(std::max(0, c.Position("udFilt" + suffix + "Delta")));
}

void DateFilter(TCtl& c, TCritDate& entry, const QString& suffix)
{
    // The pickers already show the value the files are compared with.
    const uint64_t fileTime = DateTimeToFileTime(c.DateTime("dtpFilt" + suffix), false);
    uint32_t seconds = 0;
    // The 64-bit file time is passed as its low and high 32-bit halves.
    FileTimePartsToUnix(&seconds, uint32_t(fileTime), uint32_t(fileTime >> 32));
    SetCritValueDate(entry, seconds, vuNumber, c.Checked("cbFilt" + suffix));
}

void ProportionFilter(TCtl& c, TCritFloat& entry, const QString& kind)
{
    SetCritValue<float>(entry, StrToFloatDefDot(c.Text("eFilt" + kind + "Proportion"), 0.0f), vuNumber, {}, 0,
                        c.Checked("cbFilt" + kind + "Proportion"));
}

void DimensionFilter(TCtl& c, TCritUInt16& width, TCritUInt16& height, const QString& kind)
{
    const bool active = c.Checked("cbFilt" + kind + "Dimension");
    // Widths past the 16-bit range mean "as large as can be", not their low bits.
    const auto edit = [&](const char* side) {
        // For example, "70000" becomes 65535, and "abc" or "-1" becomes 0.
        return uint16_t(FilterNumber(c.Text("eFilt" + kind + "Dimension" + side), 65535));
    };
    SetCritValue<uint16_t>(width, edit("Width"), vuNumber, {}, 0, active);
    SetCritValue<uint16_t>(height, edit("Height"), vuNumber, {}, 0, active);
}

void IndexFilter(TCtl& c, TCritUInt8& entry, const QString& suffix, bool asOrientation = false)
{
    int32_t index = c.Index("cmbFilt" + suffix);
    // Angle combos list rotations, so their index is mapped to an orientation value before it is
    // stored.
    if (asOrientation)
        index = RotationIndexToOrientation(index);
    SetCritValue<uint8_t>(entry, uint8_t(index), vuNumber, {}, 0, c.Checked("cbFilt" + suffix));
}

void GpsFilter(TCtl& c, TCritFloat& lat, TCritFloat& lon, const QString& kind)
{
    float latitude = 0.0f;
    float longitude = 0.0f;
    // Both coordinates start at 0, which is what is stored if parsing leaves them unchanged.
    // Latitude and longitude share one active flag, so they are on or off together.
    ParseGpsCoordinates(c.Text("eFilt" + kind + "MetadataGPS"), &latitude, &longitude);
    const bool active = c.Checked("cbFilt" + kind + "MetadataGPS");
    SetCritValue<float>(lat, latitude, vuNumber, {}, 0, active);
    SetCritValue<float>(lon, longitude, vuNumber, {}, 0, active);
}

// The metadata filters that images and videos share.
struct TMetadataFilters {
    // References into the record, so that images and videos can share one MetadataFilters routine.
    // The braced list built at the call lives until that call returns.
    TCritText& DeviceName;
    uint32_t& DeviceNameDelta;
    TCritDate& Day;
    TCritInt32& DayDelta;
    TCritDate& DateTime;
    TCritInt32& DateTimeDelta;
    TCritFloat& Latitude;
    TCritFloat& Longitude;
    TCritInt32& GpsDelta;
};

void MetadataFilters(TCtl& c, const TMetadataFilters& f, const QString& kind)
{
    const QString meta = kind + "Metadata";
    TextFilter(c, f.DeviceName, f.DeviceNameDelta, meta + "DeviceName");
    DateFilter(c, f.Day, meta + "Day");
    // The day tolerance is active only while the day filter's box is checked. The date-time and
    // GPS tolerances below are always active.
    Tolerance(c, f.DayDelta, "udFilt" + meta + "DayDelta", vuNumber, c.Checked("cbFilt" + meta + "Day"));
    DateFilter(c, f.DateTime, meta + "DateTime");
    Tolerance(c, f.DateTimeDelta, "udFilt" + meta + "DateTimeDelta",
              UnitOf(c, U::Period, "cmbFilt" + meta + "DateTimeDelta"), true, vuSecond);
    GpsFilter(c, f.Latitude, f.Longitude, kind);
    Tolerance(c, f.GpsDelta, "udFilt" + meta + "GPSDelta", UnitOf(c, U::Distance, "cmbFilt" + meta + "GPSDelta"),
              true, vuMetre);
}

// The bitrate and duration filters that videos and audio share.
void StreamFilters(TCtl& c, TCritInt32& bitrate, TCritInt32& bitrateDelta, TCritInt32& duration,
                   TCritInt32& durationDelta, const QString& kind)
{
    // Bitrates are stored in the combo's unit and then converted to bits per second; durations are
    // converted to milliseconds. Both tolerances are always active.
    NumberFilter(c, bitrate, kind + "Bitrate", UnitOf(c, U::Bitrate, "cmbFilt" + kind + "Bitrate"), vuBps);
    Tolerance(c, bitrateDelta, "udFilt" + kind + "BitrateDelta", vuPercent, true);
    NumberFilter(c, duration, kind + "Duration", UnitOf(c, U::DurationFilter, "cmbFilt" + kind + "Duration"),
                 vuMillisecond);
    Tolerance(c, durationDelta, "udFilt" + kind + "DurationDelta",
              UnitOf(c, U::DurationTolerance, "cmbFilt" + kind + "DurationDelta"), true, vuMillisecond);
}

void GeneralFields(TCtl& c, TScanCriteria& k)
{
    k.Mode = uint32_t(ModeOf(c));
    k.DisplayGroupsWith1Item = c.Checked("cbFiltDisplayGroupsWith1Item") && c.Enabled("cbFiltDisplayGroupsWith1Item");
    // Set only when the box is enabled and left unchecked.
    k.CritAllFilesCRC = c.Enabled("cbCritAllFilesCRC") && !c.Checked("cbCritAllFilesCRC");
    // The slider's level 0..6 is inverted, so level 0 gives 6 and level 6 gives 0. For example,
    // level 2 gives 4.
    k.Sensibility = 6 - c.SensibilityLevel();
    k.Images = c.Enabled("sbImages") && c.Checked("sbImages");
    k.Videos = c.Enabled("sbVideos") && c.Checked("sbVideos");
    k.Audios = c.Enabled("sbAudios") && c.Checked("sbAudios");
}

void FileCriteria(TCtl& c, TScanCriteria& k)
{
    // The name, extension, path and day criteria count only while their box is also enabled. The
    // size is converted to bytes and the date-time to milliseconds.
    k.CritFileName = Plain(c, "FileName", true);
    k.CritFileExt = Plain(c, "FileExt", true);
    k.CritFilePath = Plain(c, "FilePath", true);
    k.CritFileDay = Plain(c, "FileDay", true);
    WithUnit(c, k.CritFileSize, "FileSize", UnitOf(c, U::Size, "cmbCritFileSize"), vuByte);
    WithUnit(c, k.CritFileDateTime, "FileDateTime", UnitOf(c, U::FileDateTime, "cmbCritFileDateTime"),
             vuMillisecond);
}

void MediaCriteria(TCtl& c, TScanCriteria& k)
{
    // These flags follow the checked state alone; a disabled but checked box still sets them.
    k.CritImageRot = c.Checked("cbCritImageRot");
    k.CritImageSym = c.Checked("cbCritImageSym");
    k.CritImageNegative = c.Checked("cbCritImageNegative");
    k.CritImageOrientation = c.Checked("cbCritImageOrientation");
    k.CritImageAngle = c.Checked("cbCritImageAngle");
    k.CritVideoOrientation = c.Checked("cbCritVideoOrientation");
    k.CritVideoAngle = c.Checked("cbCritVideoAngle");
    k.CritVideoCodec = c.Checked("cbCritVideoCodec");
    k.CritAudioCodec = c.Checked("cbCritAudioCodec");

    k.CritImageMetadataDay = Plain(c, "ImageMetadataDay");
    k.CritVideoMetadataDay = Plain(c, "VideoMetadataDay");
    k.CritVideoFPS = Plain(c, "VideoFPS");
    k.CritVideoBitrate = Plain(c, "VideoBitrate");
    k.CritAudioSampleRate = Plain(c, "AudioSampleRate");
    k.CritAudioBitrate = Plain(c, "AudioBitrate");
    k.CritAudioMetadataTitle = Plain(c, "AudioMetadataTitle");
    k.CritAudioMetadataAlbum = Plain(c, "AudioMetadataAlbum");
    k.CritAudioMetadataArtist = Plain(c, "AudioMetadataArtist");
    k.CritAudioMetadataGenre = Plain(c, "AudioMetadataGenre");
    k.CritAudioMetadataComment = Plain(c, "AudioMetadataComment");
    k.CritAudioMetadataYear = Plain(c, "AudioMetadataYear");

    // Picks the image or video fields by kind, so that one body writes both sets of fields.
    // Proportions are in percent, periods in seconds and GPS distances in metres.
    for (const char* kind : {"Image", "Video"}) {
        const QString K = kind;
        const bool image = K == "Image";
        TCritInt32& proportion = image ? k.CritImageProportion : k.CritVideoProportion;
        TCritInt32& dimension = image ? k.CritImageDimension : k.CritVideoDimension;
        TCritInt32& device = image ? k.CritImageMetadataDeviceName : k.CritVideoMetadataDeviceName;
        TCritInt32& period = image ? k.CritImageMetadataDateTime : k.CritVideoMetadataDateTime;
        TCritInt32& gps = image ? k.CritImageMetadataGPS : k.CritVideoMetadataGPS;
        WithUnit(c, proportion, K + "Proportion", vuPercent);
        WithUnit(c, dimension, K + "Dimension", UnitOf(c, U::Dimension, "cmbCrit" + K + "Dimension"));
        // The device-name distance is always written; its box only says whether it counts.
        SetCritValue<int32_t>(device, c.Position("udCrit" + K + "MetadataDeviceName"), vuNumber, {}, 0,
                              c.Checked("cbCrit" + K + "MetadataDeviceName"));
        WithUnit(c, period, K + "MetadataDateTime", UnitOf(c, U::Period, "cmbCrit" + K + "MetadataDateTime"),
                 vuSecond);
        WithUnit(c, gps, K + "MetadataGPS", UnitOf(c, U::Distance, "cmbCrit" + K + "MetadataGPS"), vuMetre);
    }
    // Durations are converted from the combo's unit to milliseconds.
    WithUnit(c, k.CritVideoDuration, "VideoDuration", UnitOf(c, U::DurationCriterion, "cmbCritVideoDuration"),
             vuMillisecond);
    WithUnit(c, k.CritAudioDuration, "AudioDuration", UnitOf(c, U::DurationCriterion, "cmbCritAudioDuration"),
             vuMillisecond);
}

void ImageFilters(TCtl& c, TScanCriteria& k)
{
    ProportionFilter(c, k.FiltImageProportion, "Image");
    // The proportion tolerance is active only while the proportion box is checked. The dimension
    // tolerance is always active.
    Tolerance(c, k.FiltImageProportionDelta, "udFiltImageProportionDelta", vuPercent,
              c.Checked("cbFiltImageProportion"));
    DimensionFilter(c, k.FiltImageDimensionWidth, k.FiltImageDimensionHeight, "Image");
    Tolerance(c, k.FiltImageDimensionDelta, "udFiltImageDimensionDelta",
              UnitOf(c, U::Dimension, "cmbFiltImageDimensionDelta"), true);
    IndexFilter(c, k.FiltImageOrientation, "ImageOrientation");
    IndexFilter(c, k.FiltImageAngle, "ImageAngle", true);
    MetadataFilters(c, {k.FiltImageMetadataDeviceName, k.FiltImageMetadataDeviceNameDelta, k.FiltImageMetadataDay,
                        k.FiltImageMetadataDayDelta, k.FiltImageMetadataDateTime, k.FiltImageMetadataDateTimeDelta,
                        k.FiltImageMetadataGPSLat, k.FiltImageMetadataGPSLon, k.FiltImageMetadataGPSDelta},
                    "Image");
}

void VideoFilters(TCtl& c, TScanCriteria& k)
{
    ProportionFilter(c, k.FiltVideoProportion, "Video");
    Tolerance(c, k.FiltVideoProportionDelta, "udFiltVideoProportionDelta", vuPercent, true);
    DimensionFilter(c, k.FiltVideoDimensionWidth, k.FiltVideoDimensionHeight, "Video");
    Tolerance(c, k.FiltVideoDimensionDelta, "udFiltVideoDimensionDelta",
              UnitOf(c, U::Dimension, "cmbFiltVideoDimension"), true);
    IndexFilter(c, k.FiltVideoOrientation, "VideoOrientation");
    IndexFilter(c, k.FiltVideoAngle, "VideoAngle", true);
    // The FPS edit is read in thousandths of a frame per second, saturated to the int32 range.
    SetCritValue<int32_t>(k.FiltVideoFPS, int32_t(FilterFrameRate(c.Text("eFiltVideoFPS"))), vuNumber, {}, 0,
                          c.Checked("cbFiltVideoFPS"));
    Tolerance(c, k.FiltVideoFPSDelta, "udFiltVideoFPSDelta", vuPercent, true);
    StreamFilters(c, k.FiltVideoBitrate, k.FiltVideoBitrateDelta, k.FiltVideoDuration, k.FiltVideoDurationDelta, "Video");
    IndexFilter(c, k.FiltVideoCodec, "VideoCodec");
    MetadataFilters(c, {k.FiltVideoMetadataDeviceName, k.FiltVideoMetadataDeviceNameDelta, k.FiltVideoMetadataDay,
                        k.FiltVideoMetadataDayDelta, k.FiltVideoMetadataDateTime, k.FiltVideoMetadataDateTimeDelta,
                        k.FiltVideoMetadataGPSLat, k.FiltVideoMetadataGPSLon, k.FiltVideoMetadataGPSDelta},
                    "Video");
}

void AudioFilters(TCtl& c, TScanCriteria& k)
{
    // Sample rate and year are plain numbers with no unit combo. The year tolerance is stored in
    // years.
    NumberFilter(c, k.FiltAudioSampleRate, "AudioSampleRate", vuNumber);
    Tolerance(c, k.FiltAudioSampleRateDelta, "udFiltAudioSampleRateDelta", vuNumber, true);
    StreamFilters(c, k.FiltAudioBitrate, k.FiltAudioBitrateDelta, k.FiltAudioDuration, k.FiltAudioDurationDelta, "Audio");
    IndexFilter(c, k.FiltAudioCodec, "AudioCodec");
    TextFilter(c, k.FiltAudioMetadataTitle, k.FiltAudioMetadataTitleDelta, "AudioMetadataTitle");
    TextFilter(c, k.FiltAudioMetadataAlbum, k.FiltAudioMetadataAlbumDelta, "AudioMetadataAlbum");
    TextFilter(c, k.FiltAudioMetadataArtist, k.FiltAudioMetadataArtistDelta, "AudioMetadataArtist");
    TextFilter(c, k.FiltAudioMetadataGenre, k.FiltAudioMetadataGenreDelta, "AudioMetadataGenre");
    TextFilter(c, k.FiltAudioMetadataComment, k.FiltAudioMetadataCommentDelta, "AudioMetadataComment");
    NumberFilter(c, k.FiltAudioMetadataYear, "AudioMetadataYear", vuNumber);
    Tolerance(c, k.FiltAudioMetadataYearDelta, "udFiltAudioMetadataYearDelta", vuYear, true);
}

} // namespace

int64_t FilterNumber(const QString& text, int64_t hi)
{
    bool ok = false;
    // The text is trimmed first, so " 42 " gives 42.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Text that fails to parse, or is negative, gives 0. For example, "abc" and "-5" both give 0.
    if (!ok || value < 0)
        return 0;
    // Saturates at `hi`. With kMaxI32, "99999999999" gives 2147483647.
    return std::min<int64_t>(value, hi);
}

int64_t FilterFrameRate(const QString& text)
{
    // The point is moved three places right before parsing, so the result is a whole number of
    // thousandths. The FilterNumber rules then apply to that text.
    return FilterNumber(ShiftDecimalPointRight(text.trimmed(), 3, QChar('.')), kMaxI32);
}

void BuildScanCriteria(const TCriteriaControls& controls, TScanCriteria& criteria)
{
    GeneralFields(controls, criteria);
    FileCriteria(controls, criteria);
    MediaCriteria(controls, criteria);
    ImageFilters(controls, criteria);
    VideoFilters(controls, criteria);
    AudioFilters(controls, criteria);
    // Runs after every writer so that the derived fields see all the user's values.
    criteria.Update();
}
