/*
 * Builds the metadata list shown for one selected file. ItemPropertiesInput gathers the item's
 * pool and card kinds, its row-image fields and a pointer to the caller's MediaInfoRecord.
 * BuildItemProperties turns that input into parallel name and value lists, plus an optional GPS
 * pair. A row appears only when the record's Available flags or the pool and card kinds allow it,
 * and rows always come in the fixed order of the code. Labels come from GetLangText, and the small
 * helpers here format rates, ratings, durations, orientations and dates.
 */
#include "ui/results/ScanGrid2Properties.h"

#include "decode/Avcodecid.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/LibGenDurations.h"
#include "foundation/LibGenSizes.h"
#include "foundation/SystemTime.h"
#include "model/ScanItem.h"
#include "model/ScanItemMediaValues.h"
#include "settings/Lang.h"

#include <QLocale>

namespace {

constexpr int64_t kHourMs = 3600000;

QString FrameRateText(uint32_t rate)
{
    // Example: 29970 splits into 29 and 970, giving "29.970 fps"; 25000 gives "25.000 fps" because
    // the remainder is padded to three digits.
    return QStringLiteral("%1.%2 fps").arg(rate / 1000).arg(rate % 1000, 3, 10, QLatin1Char('0'));
}

QString StarsText(uint8_t rating)
{
    // A rating above five gives an empty value. A rating of 3 gives three of the first star
    // character followed by two of the second, five characters in all.
    if (rating > 5)
        return QString();
    return QString(rating, QChar(0x2605)) + QString(5 - rating, QChar(0x2606));
}

QString DurationText(uint32_t ms)
{
    // Under an hour the text shows minutes and seconds only; from 3600000 ms on, hours are added.
    return ms < kHourMs ? FormatDurationMinSec(ms, QStringLiteral("%.2d:%.2d"), false)
                        : FormatDuration(ms, QStringLiteral("%.1d:%.2d:%.2d"), false);
}

int32_t OrientationDegrees(uint8_t code)
{
    // Codes 8, 3 and 6 give a turned angle; every other code shows 0 degrees.
    switch (code) {
    case 8:
        return 90;
    case 3:
        return 180;
    case 6:
        return -90;
    default:
        return 0;
    }
}

} // namespace

QString PropertiesDateText(uint64_t fileTime, int32_t dateFormat)
{
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(fileTime, st))
        return QString();
    // Each field is padded to at least two digits, so day 5 becomes 05, while a four-digit year
    // keeps all four digits because the width is only a minimum.
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString date;
    switch (dateFormat) {
    case 0:
        date = two(st.wDay) + u'/' + two(st.wMonth) + u'/' + two(st.wYear);
        break;
    case 1:
        date = two(st.wYear) + u'/' + two(st.wMonth) + u'/' + two(st.wDay);
        break;
    case 2:
        date = two(st.wMonth) + u'/' + two(st.wDay) + u'/' + two(st.wYear);
        break;
    default:
        return QString();
    }
    return date + u' ' + two(st.wHour) + u':' + two(st.wMinute) + u':' + two(st.wSecond);
}

TItemProperties BuildItemProperties(const TItemPropertiesInput& in)
{
    TItemProperties out;
    const MediaInfoRecord& r = *in.Record;
    const uint32_t flags = r.Available;
    const QLocale locale;
    // A position of exactly 0,0 counts as no position, so Gps stays empty and no pair is shown.
    if ((flags & MI_GPS) != 0 && (r.Latitude != 0.0f || r.Longitude != 0.0f))
        out.Gps = {locale.toString(double(r.Latitude), 'g', 15), locale.toString(double(r.Longitude), 'g', 15)};

    // Each row appends to both lists at once, which keeps Names and Values the same length.
    auto row = [&out](int32_t id, const QString& value) {
        out.Names.append(GetLangText(id));
        out.Values.append(value);
    };
    const int8_t pool = in.PoolKind;
    const uint8_t card = in.CardKind;
    // Only pool 0 with card 2 or 3 takes its duration, bit rate and channels from the record.
    const bool identicalMedia = pool == 0 && (card == 2 || card == 3);

    if (flags & MI_RATING)
        row(15922, StarsText(r.Rating));
    // Keywords are not read on this system, so their row never comes.
    if ((flags & (MI_DATE_TAKEN | MI_DATE_CREATED)) && r.Date != 0)
        row(10566, PropertiesDateText(r.Date, in.DateFormat));
    // Example: 1920 by 1080 gives "1920x1080"; a zero side drops the row.
    if (pool == 0 && (card == 1 || card == 2) && r.Width != 0 && r.Height != 0)
        row(10514, QStringLiteral("%1x%2").arg(uint32_t(r.Width)).arg(uint32_t(r.Height)));
    if (identicalMedia && r.Duration != 0)
        row(10630, DurationText(r.Duration));
    if (flags & MI_CAMERA_MODEL)
        row(10610, r.SerialNumber.isEmpty() ? r.CameraModel : r.CameraModel + QStringLiteral(" SN:") + r.SerialNumber);
    if (in.Orientation != 0)
        row(10618, QString::number(OrientationDegrees(in.Orientation)) + QChar(0xB0));
    // A zero denominator drops the row rather than showing a fraction over zero.
    if ((flags & MI_EXPOSURE) && r.ExposureDenominator != 0)
        row(15904, QStringLiteral("%1/%2 s").arg(int32_t(r.ExposureNumerator)).arg(int32_t(r.ExposureDenominator)));
    if ((flags & MI_ISO_SPEED) && r.IsoSpeed != 0)
        row(15903, QString::number(r.IsoSpeed));
    if ((flags & MI_F_NUMBER) && r.FNumber != 0.0)
        row(15916, QStringLiteral("F/") + locale.toString(r.FNumber, 'f', 2));
    if ((flags & MI_FOCAL_LENGTH) && r.FocalLength != 0.0)
        row(15917, locale.toString(r.FocalLength, 'f', 2) + QStringLiteral(" mm"));
    if (flags & MI_TITLE)
        row(10620, r.Title);
    if ((flags & MI_TRACK) && r.TrackNumber != 0)
        row(15907, QString::number(r.TrackNumber));
    if (flags & MI_ARTIST)
        row(10624, r.Artist);
    if (flags & MI_ALBUM)
        row(10622, r.Album);
    if (flags & MI_GENRE)
        row(10638, r.Genre);
    if (flags & MI_COMMENT)
        row(10640, r.Comment);
    if ((flags & MI_YEAR) && r.Year != 0)
        row(10636, QString::number(r.Year));
    if (pool >= 1 && pool <= 3 && in.CodecId != 0)
        row(10632, GetCodecName(in.CodecId));
    // The data, frame and sample rate rows take the input's own fields for pools 2 and 3, and fall
    // back to the record only in pool 0. For example, a record bit rate of 128000 shows "128
    // kbps".
    if (pool == 2 && in.DataRate != 0)
        row(10634, FormatMetricValue(in.DataRate, 3, QStringLiteral(" ")) + QStringLiteral("bps"));
    else if (identicalMedia && r.BitRate != 0)
        row(10634, QString::number(r.BitRate / 1000) + QStringLiteral(" kbps"));
    if (pool == 2 && in.Rate != 0)
        row(10628, FrameRateText(in.Rate));
    else if (pool == 0 && card == 2 && r.FrameRate != 0)
        row(10628, FrameRateText(r.FrameRate));
    if (pool == 3)
        row(10626, QString::number(in.Rate) + QStringLiteral(" Hz"));
    else if (pool == 0 && card == 3 && r.SampleRate != 0)
        row(10626, QString::number(r.SampleRate) + QStringLiteral(" Hz"));
    // Pools 2 and 3 show Depth in this row, while pool 1 shows Depth under its own label below.
    if (pool == 2 || pool == 3)
        row(15914, QString::number(in.Depth));
    else if (identicalMedia && r.Channels != 0)
        row(15914, QString::number(r.Channels));
    if (pool == 1 && in.Depth != 0)
        row(15901, QString::number(in.Depth));
    return out;
}

TItemPropertiesInput ItemPropertiesInput(const TScanItem& item, const MediaInfoRecord& record, int32_t dateFormat)
{
    TItemPropertiesInput in;
    in.PoolKind = item.PoolKind();
    // An item without a card gets card kind 0, which matches none of the card tests in
    // BuildItemProperties.
    in.CardKind = item.Card ? IdCardKind(*item.Card) : 0;
    in.Depth = uint8_t(item.RowImage.Get(kTfBitsOrChannels));
    in.Orientation = uint8_t(item.RowImage.Get(kTfOrientation));
    in.Rate = uint32_t(item.RowImage.Get(kTfRate));
    in.CodecId = int32_t(item.RowImage.Get(kTfCodecId));
    in.DataRate = GetDataRate(item);
    // Only the address is kept, so the record must outlive the returned input until
    // BuildItemProperties has run.
    in.Record = &record;
    in.DateFormat = dateFormat;
    return in;
}
