#include "ui/scantab/ScanViewCriteriaHint.h"

#include "foundation/LibGenDateTexts.h"
#include "foundation/LibGenSizes.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"

#include <algorithm>
#include <cstdint>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kItem = QStringLiteral("\r\n         \u2611 ");
const QString kTolerance = QStringLiteral(" (\u2206=");
const QString kAlpha = QStringLiteral("\u03B1");
// Longer path filters are cut, so that the hint stays a readable width.
constexpr qsizetype kPathFilterShown = 70;

QString heading(const char16_t* sign, int32_t id)
{
    return QStringLiteral("\r\n\r\n   ") + QString::fromUtf16(sign) + u' ' + GetLangText(id);
}

// The lines of one section, each written only when its criterion is on.
class TLines {
public:
    void Plain(int32_t id, bool on)
    {
        if (on)
            m_text += kItem + GetLangText(id);
    }
    template <typename T>
    void Entry(int32_t id, const TCritValue<T>& entry, bool alpha = false)
    {
        if (entry.bActive)
            m_text += kItem + GetLangText(id) + kTolerance + entry.sText + GetUnitText(entry.DisplayUnit)
                      + (alpha ? u' ' + kAlpha : QString()) + u')';
    }
    void Alpha(int32_t id, int32_t tolerance)
    {
        if (tolerance != -1)
            m_text += kItem + GetLangText(id) + kTolerance + QString::number(tolerance) + u' ' + kAlpha + u')';
    }
    void Days(int32_t id, int32_t tolerance)
    {
        if (tolerance != -1)
            m_text += kItem + GetLangText(id) + kTolerance + QString::number(tolerance) + u' ' + GetLangText(12230)
                      + u')';
    }
    void Percent(int32_t id, int32_t tolerance, bool spaced)
    {
        if (tolerance != -1)
            m_text += kItem + GetLangText(id) + kTolerance + QString::number(tolerance)
                      + (spaced ? QStringLiteral(" %)") : QStringLiteral("%)"));
    }
    void Text(const QString& line) { m_text += kItem + line; }

    const QString& Result() const { return m_text; }

private:
    QString m_text;
};

QString modeTitle(uint32_t mode)
{
    return GetLangText(mode == smIdentical ? 10500 : mode == smMediaSimilarContent ? 10504 : 10522);
}

QString sensitivityLine(int32_t sensibility)
{
    const int32_t level = sensibility - 3;
    QString text = QStringLiteral("\r\n\r\n   \u29F0 ") + GetLangText(10558) + QStringLiteral(" = ")
                   + (sensibility >= 4 ? QStringLiteral("+") : QString()) + QString::number(level);
    if (level == 0)
        text += QStringLiteral(" (") + GetLangText(10548) + u')';
    return text;
}

QString imageSection(const TScanCriteria& c)
{
    TLines lines;
    lines.Plain(10674, c.CritImageRot);
    lines.Plain(10676, c.CritImageSym);
    lines.Plain(10678, c.CritImageNegative);
    lines.Entry(10512, c.CritImageProportion);
    lines.Entry(10514, c.CritImageDimension);
    lines.Plain(10618, c.CritImageOrientation);
    lines.Plain(10658, c.CritImageAngle);
    lines.Entry(10610, c.CritImageMetadataDeviceName, true);
    lines.Days(10572, c.CritImageMetadataDay);
    lines.Entry(10614, c.CritImageMetadataDateTime);
    lines.Entry(10616, c.CritImageMetadataGPS);
    return heading(u"\u2713", 10510) + lines.Result();
}

QString videoSection(const TScanCriteria& c)
{
    TLines lines;
    lines.Entry(10512, c.CritVideoProportion);
    lines.Entry(10514, c.CritVideoDimension);
    lines.Percent(10628, c.CritVideoFPS, false);
    lines.Percent(10634, c.CritVideoBitrate, true);
    lines.Plain(10618, c.CritVideoOrientation);
    lines.Plain(10658, c.CritVideoAngle);
    lines.Entry(10630, c.CritVideoDuration);
    lines.Plain(10632, c.CritVideoCodec);
    // The camera model is a criterion of videos too; its line reads as the
    // images' one does.
    lines.Entry(10610, c.CritVideoMetadataDeviceName, true);
    lines.Days(10572, c.CritVideoMetadataDay);
    lines.Entry(10614, c.CritVideoMetadataDateTime);
    lines.Entry(10616, c.CritVideoMetadataGPS);
    return heading(u"\u2713", 10524) + lines.Result();
}

QString audioSection(const TScanCriteria& c)
{
    TLines lines;
    lines.Alpha(10620, c.CritAudioMetadataTitle);
    lines.Alpha(10622, c.CritAudioMetadataAlbum);
    lines.Alpha(10624, c.CritAudioMetadataArtist);
    lines.Alpha(10638, c.CritAudioMetadataGenre);
    // The comment is compared like its sister tags, so it is described too.
    lines.Alpha(10640, c.CritAudioMetadataComment);
    lines.Alpha(10636, c.CritAudioMetadataYear);
    lines.Percent(10626, c.CritAudioSampleRate, true);
    lines.Percent(10634, c.CritAudioBitrate, true);
    lines.Entry(10630, c.CritAudioDuration);
    lines.Plain(10632, c.CritAudioCodec);
    return heading(u"\u2713", 10530) + lines.Result();
}

QString propertySection(const TScanCriteria& c)
{
    TLines lines;
    lines.Alpha(10562, c.CritFileName);
    lines.Alpha(10564, c.CritFileExt);
    lines.Alpha(10570, c.CritFilePath);
    lines.Days(10572, c.CritFileDay);
    lines.Entry(10614, c.CritFileDateTime);
    lines.Entry(10568, c.CritFileSize);
    return lines.Result().isEmpty() ? QString() : heading(u"\u25B1", 10560) + lines.Result();
}

// A filter's text, reversed or not; any mode but 1 and -1 is off.
void filterLine(TLines& lines, int8_t mode, const QString& text)
{
    if (mode == 1)
        lines.Text(text);
    else if (mode == -1)
        lines.Text(GetLangText(11278) + QStringLiteral(" (") + text + u')');
}

// The path filter on one line, cut to its first 70 characters; a cut never
// leaves half of a surrogate pair. The filter box gives its lines joined by
// LF, a stored filter may hold CR LF: each line break is one separator.
QString shownPathFilter(const QString& filter)
{
    QString text = filter;
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral(" | "));
    if (text.size() <= kPathFilterShown)
        return text;
    qsizetype cut = kPathFilterShown;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + u'\u2026';
}

QString dateBound(uint64_t utc, const TCriteriaHintFormat& format)
{
    FILETIME local = 0;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(utc, local) || !FileTimeToSystemTime(local, st))
        return QString();
    return FormatDatePattern(DateFormatPattern(format.DateOrder, 2), st, format.Separators);
}

QString sizeBound(uint64_t bytes)
{
    return FormatByteSize(int64_t(std::min<uint64_t>(bytes, uint64_t(INT64_MAX))), 0, QStringLiteral(" "))
           + GetLangText(11041);
}

QString filterSection(const ScanParams& p, const TCriteriaHintFormat& format)
{
    TLines lines;
    filterLine(lines, p.FilterFileNameMode, p.FilterFileName);
    filterLine(lines, p.FilterPathMode, shownPathFilter(p.FilterPath));
    if (p.FilterFileDateMode == 1 || p.FilterFileDateMode == -1) {
        const QString sign = p.FilterFileDateMode == 1 ? QStringLiteral(" < ") : QStringLiteral(" > ");
        lines.Text(dateBound(p.FilterFileDateMin, format) + sign + GetLangText(10566) + sign
                   + dateBound(p.FilterFileDateMax, format));
    }
    if (p.FilterFileSizeMode == 1 || p.FilterFileSizeMode == -1) {
        const QString sign = p.FilterFileSizeMode == 1 ? QStringLiteral(" < ") : QStringLiteral(" > ");
        lines.Text(sizeBound(p.FilterFileSizeMin) + sign + GetLangText(11011) + sign
                   + sizeBound(p.FilterFileSizeMax));
    }
    return lines.Result().isEmpty() ? QString() : heading(u"\u2235", 10402) + lines.Result();
}

} // namespace

QString GetUnitText(uint32_t displayUnit)
{
    switch (displayUnit) {
    case vuPercent: return QStringLiteral("%");
    case vuPixel: return QStringLiteral("px");
    case 5: return kAlpha;
    case vuMillimetre: return QStringLiteral("mm");
    case vuMetre: return QStringLiteral("m");
    case vuKilometre: return QStringLiteral("km");
    case vuMillisecond: return QStringLiteral("ms");
    case vuSecond: return QStringLiteral("s");
    case vuMinute: return QStringLiteral("min");
    case vuHour: return QStringLiteral("h");
    // The day sits between the hour and the year, and reads like them.
    case vuDay: return QStringLiteral("d");
    case vuYear: return QStringLiteral("y");
    case vuBit: return QStringLiteral("b");
    case vuByte: return QStringLiteral("B");
    case vuKiloByte: return QStringLiteral("kB");
    case vuMegaByte: return QStringLiteral("MB");
    case vuGigaByte: return QStringLiteral("GB");
    case vuBps: return QStringLiteral("bps");
    case vuKbps: return QStringLiteral("kbps");
    case vuMbps: return QStringLiteral("Mbps");
    case vuGbps: return QStringLiteral("Gbps");
    default: return QString();
    }
}

QString CriteriaHintText(const TScanCriteria& criteria, const ScanParams& params, const QStringList& folders,
                         const TCriteriaHintFormat& format)
{
    QString text = QStringLiteral("\u25BC  ") + modeTitle(criteria.Mode) + QStringLiteral("  \u25BC");
    if (criteria.Mode == smMediaSimilarContent)
        text += sensitivityLine(criteria.Sensibility);
    if (criteria.Mode == smIdentical) {
        if (criteria.bCompareContent)
            text += kItem + GetLangText(11570);
    } else {
        if (criteria.Images)
            text += imageSection(criteria);
        if (criteria.Videos)
            text += videoSection(criteria);
        if (criteria.Audios)
            text += audioSection(criteria);
    }
    text += propertySection(criteria);
    text += filterSection(params, format);
    text += heading(u"\u25B0", 11303) + QStringLiteral("  ");
    for (const QString& folder : folders)
        text += kItem + platform::displayName(folder);
    return text;
}
