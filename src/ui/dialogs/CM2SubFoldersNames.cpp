/*
 * Turns a scan's groups into folder names. kOffers fixes which criteria a scan offers and in what
 * list order, rawValue reads one criterion from a group's first visible file, and TNameChars
 * replaces the characters a name may not hold. checkedLevels then guards every level of a finished
 * line. BuildSubFolderLines joins the values as the TSubFolderNaming from SubFolderNaming says,
 * and SubFolderPreview joins the box captions the same way for display. Each call that builds
 * values creates its own TNameChars, so it reads the replacement settings once.
 */
#include "ui/dialogs/CM2SubFoldersNames.h"

#include "decode/MediaInfoRecord.h"
#include "foundation/LibGenDateTexts.h"
#include "foundation/LibGenDurations.h"
#include "foundation/LibGenPaths.h"
#include "foundation/LibclassDates.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemMediaValues.h"
#include "settings/Lang.h"

#include <QLocale>

#include <numeric>

namespace {

// What the nested mode and an empty level become.
const QString kEmptyLevel = QStringLiteral("{}");
// A codec text made from the file's extension is cut to its first 99 characters.
constexpr int kMaxCodecTextLength = 99;

// One row of kOffers: a criterion, and the test on the scan's criteria that decides whether its
// box is offered.
struct TOffer {
    eSubFolderCriterion Criterion;
    bool (*Offered)(const TScanCriteria&);
};

// An integer criterion counts as active for any value but -1, so 0 is active too.
bool on(int32_t criterion)
{
    return criterion != -1;
}

// The list order of the boxes, with the criterion that makes each one offered.
const TOffer kOffers[] = {
    {sfGroupId, [](const TScanCriteria&) { return true; }},
    {sfFileName, [](const TScanCriteria& c) { return on(c.CritFileName); }},
    {sfFileExtension, [](const TScanCriteria& c) { return on(c.CritFileExt); }},
    {sfFilePath, [](const TScanCriteria& c) { return on(c.CritFilePath); }},
    {sfDay, [](const TScanCriteria& c) { return on(c.CritFileDay); }},
    {sfPeriod, [](const TScanCriteria& c) { return c.CritFileDateTime.bActive; }},
    {sfFileSize, [](const TScanCriteria& c) { return c.CritFileSize.bActive; }},
    {sfAspectRatio,
     [](const TScanCriteria& c) { return c.CritImageProportion.bActive || c.CritVideoProportion.bActive; }},
    {sfDimensions, [](const TScanCriteria& c) { return c.CritImageDimension.bActive || c.CritVideoDimension.bActive; }},
    {sfOrientation, [](const TScanCriteria& c) { return c.CritImageOrientation || c.CritVideoOrientation; }},
    {sfAngle, [](const TScanCriteria& c) { return c.CritImageAngle || c.CritVideoAngle; }},
    {sfMetadataDay, [](const TScanCriteria& c) { return on(c.CritImageMetadataDay) || on(c.CritVideoMetadataDay); }},
    {sfMetadataPeriod,
     [](const TScanCriteria& c) { return c.CritImageMetadataDateTime.bActive || c.CritVideoMetadataDateTime.bActive; }},
    {sfGeolocation,
     [](const TScanCriteria& c) { return c.CritImageMetadataGPS.bActive || c.CritVideoMetadataGPS.bActive; }},
    {sfModel,
     [](const TScanCriteria& c) {
         return c.CritImageMetadataDeviceName.bActive || c.CritVideoMetadataDeviceName.bActive;
     }},
    {sfCodec, [](const TScanCriteria& c) { return c.CritVideoCodec || c.CritAudioCodec; }},
    {sfDuration, [](const TScanCriteria& c) { return c.CritVideoDuration.bActive || c.CritAudioDuration.bActive; }},
    {sfBitrate, [](const TScanCriteria& c) { return on(c.CritVideoBitrate) || on(c.CritAudioBitrate); }},
    {sfFps, [](const TScanCriteria& c) { return on(c.CritVideoFPS); }},
    {sfSampleRate, [](const TScanCriteria& c) { return on(c.CritAudioSampleRate); }},
    {sfTitle, [](const TScanCriteria& c) { return on(c.CritAudioMetadataTitle); }},
    {sfAlbum, [](const TScanCriteria& c) { return on(c.CritAudioMetadataAlbum); }},
    {sfArtist, [](const TScanCriteria& c) { return on(c.CritAudioMetadataArtist); }},
    {sfGenre, [](const TScanCriteria& c) { return on(c.CritAudioMetadataGenre); }},
    {sfComment, [](const TScanCriteria& c) { return on(c.CritAudioMetadataComment); }},
    {sfYear, [](const TScanCriteria& c) { return on(c.CritAudioMetadataYear); }},
};

// The replacement of every character a name may not hold, taken once per
// list from the user's settings: what ApplyWinCharReplacement gives for
// each, "/" standing for NUL too.
class TNameChars {
public:
    // m_replacements runs parallel to kForbidden: position i holds the replacement for
    // kForbidden[i]. Replaced and OneLevel index it directly, so they rely on
    // ApplyWinCharReplacement returning at least nine characters.
    TNameChars()
        : m_replacements(ApplyWinCharReplacement(kForbidden))
    {
    }
    // The value with the nine characters replaced.
    QString Replaced(QString text) const
    {
        // Each character is looked up in kForbidden, and its position picks the replacement: "a:b"
        // finds ":" at position 2 and takes m_replacements[2].
        for (QChar& c : text)
            if (const qsizetype at = kForbidden.indexOf(c); at >= 0)
                c = m_replacements[at];
        return text;
    }
    // The value kept to one level: only "/" and NUL replaced.
    QString OneLevel(QString text) const
    {
        // NUL takes the same replacement as "/", at position 0, so a value can never split into
        // two levels. A backslash or a colon is left as it is here.
        for (QChar& c : text)
            if (c == u'/' || c == QChar(0))
                c = m_replacements[0];
        return text;
    }
    // Position 2 of kForbidden is ":".
    QChar Colon() const { return m_replacements[2]; }

private:
    // The order is fixed: OneLevel reads position 0 and Colon reads position 2.
    inline static const QString kForbidden = QStringLiteral("/\\:|*?\"><");
    QString m_replacements;
};

bool isKind(const TScanItem& item, std::initializer_list<uint8_t> kinds)
{
    const uint8_t kind = IdCardKind(*item.Card);
    for (uint8_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

bool isVisual(const TScanItem& item)
{
    return isKind(item, {FT_IMAGE, FT_VIDEO});
}

bool isTimed(const TScanItem& item)
{
    return isKind(item, {FT_VIDEO, FT_AUDIO});
}

// The number is zero-padded to six digits: 7 gives "000007". Numbers of seven or more digits are
// written in full.
QString groupIdText(int64_t number)
{
    return QStringLiteral("%1").arg(number, 6, 10, QChar(u'0'));
}

// The name from its last dot on (the dot may be the first character).
qsizetype extensionStart(const QString& name)
{
    // "photo.jpg" gives 5, which splits it into "photo" and ".jpg". "README" has no dot, so it
    // gives 6: the whole name, and an empty extension. ".bashrc" gives 0: an empty name, and
    // ".bashrc" as the extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name.size() : dot;
}

// Fixed notation with `decimals` after rounding to 7 significant digits,
// the way a single-precision value reads.
QString fixedOfSingle(double value, int decimals, QChar point)
{
    // Rounding through the 'g' text trims digits past the seventh. 48.8566123456 reads as
    // "48.85661" and is printed with 6 decimals as "48.856610".
    const double rounded = QString::number(value, 'g', 7).toDouble();
    QString text = QString::number(rounded, 'f', decimals);
    // QString::number always writes ".", so the user's separator is put in its place afterwards.
    if (point != u'.')
        text.replace(u'.', point);
    return text;
}

QString durationText(const TScanItem& item, const TNameChars& chars)
{
    // The format is printf-style, where a lone "%" would start a conversion. A colon replacement
    // of "%" is therefore doubled. The result is three fields, the last two at least two digits
    // wide, each pair joined by the colon's replacement.
    const QString colon = chars.Colon() == u'%' ? QStringLiteral("%%") : QString(chars.Colon());
    const QString format = QStringLiteral("%.1d") + colon + QStringLiteral("%.2d") + colon + QStringLiteral("%.2d");
    return FormatDuration(ItemRoundedDuration(item), format, false);
}

QString metadataText(const TScanItem& item, QString TItemMetadata::*field, const TNameChars& chars)
{
    const TItemMetadata* metadata = item.Metadata();
    // Metadata text is given only for audio files, with all nine characters replaced.
    return metadata != nullptr && isKind(item, {FT_AUDIO}) ? chars.Replaced(metadata->*field) : QString();
}

QString dateOfDay(const TScanItem& item)
{
    return FormatPackedDate(item.PackedDate, 1);
}

// The value before it is made safe.
QString rawValue(eSubFolderCriterion criterion, const TScanItem& item, int64_t groupNumber,
                 const TSubFolderContext& context, const TNameChars& chars)
{
    const TItemMetadata* metadata = item.Metadata();
    const QString& name = *item.Name;
    switch (criterion) {
    case sfGroupId:
        return groupIdText(groupNumber);
    case sfFileName:
        return name.left(extensionStart(name));
    case sfFileExtension:
        return name.mid(extensionStart(name));
    case sfFilePath:
        // The whole folder path is replaced, its separators included, so the path becomes a single
        // name.
        return chars.Replaced(*item.Folder);
    case sfDay:
        return chars.Replaced(dateOfDay(item));
    case sfPeriod:
        return chars.Replaced(dateOfDay(item) + u' ' + FileTimeToText(item.FileDate, false, true));
    case sfFileSize:
        return QString::number(item.Size);
    case sfAspectRatio: {
        uint32_t width = ItemWidth(item);
        uint32_t height = ItemHeight(item);
        // With a positive height, gcd is at least 1, so the division is defined. 1920 by 1080 has
        // a gcd of 120 and gives "16x9".
        if (height == 0)
            return {};
        const uint32_t divisor = std::gcd(width, height);
        return QString::number(width / divisor) + u'x' + QString::number(height / divisor);
    }
    case sfDimensions:
        if (ItemHeight(item) == 0)
            return {};
        return QString::number(ItemWidth(item)) + u'x' + QString::number(ItemHeight(item));
    case sfOrientation:
        return isVisual(item) ? GetOrientationText(int8_t(ItemOrientationClass(item))) : QString();
    case sfAngle:
        return isVisual(item) ? QString::number(OrientationToAngle(ItemRotation(item), true)) + u'\u00B0' : QString();
    case sfMetadataDay:
    case sfMetadataPeriod:
        if (metadata == nullptr || !isVisual(item))
            return {};
        // Day and Period share this text and differ only in the flag that adds the time.
        return chars.Replaced(UnixTimeText(&metadata->DateTaken, 1, criterion == sfMetadataPeriod));
    case sfGeolocation:
        // A position that IsGpsPositionValid rejects gives an empty value rather than numbers.
        if (metadata == nullptr || !isVisual(item) || !IsGpsPositionValid(metadata->Latitude, metadata->Longitude))
            return {};
        return fixedOfSingle(metadata->Latitude, 6, context.DecimalPoint) + QStringLiteral(", ")
               + fixedOfSingle(metadata->Longitude, 6, context.DecimalPoint);
    case sfModel:
        return metadata != nullptr && isVisual(item) ? metadata->CameraModel + metadata->CameraSerial : QString();
    case sfCodec:
        // A known codec id gives the codec's name. Otherwise the text is the extension without its
        // dot, upper-cased in the user's locale: "song.flac" gives "FLAC". A name with no dot
        // gives "", because mid starts past the end.
        if (item.RowImage.Get(kTfCodecId) != 0)
            return item.GetCodecName(context.CodecByFamily);
        return QLocale().toUpper(name.mid(extensionStart(name) + 1)).left(kMaxCodecTextLength);
    case sfDuration:
        return isTimed(item) ? durationText(item, chars) : QString();
    case sfBitrate:
        // The integer division truncates: 128500 gives "128 kbps".
        return isTimed(item) ? QString::number(GetDataRate(item) / 1000) + QStringLiteral(" kbps") : QString();
    case sfFps:
        // The rate is stored times 1000: 29970 gives 29.97, written as "29.9700 fps".
        return isKind(item, {FT_VIDEO}) ? fixedOfSingle(ItemRate(item) / 1000.0, 4, context.DecimalPoint)
                                              + QStringLiteral(" fps")
                                        : QString();
    case sfSampleRate:
        return isKind(item, {FT_AUDIO}) ? QString::number(ItemRate(item)) : QString();
    case sfTitle:
        return metadataText(item, &TItemMetadata::Title, chars);
    case sfAlbum:
        return metadataText(item, &TItemMetadata::Album, chars);
    case sfArtist:
        return metadataText(item, &TItemMetadata::Artist, chars);
    case sfGenre:
        return metadataText(item, &TItemMetadata::Genre, chars);
    case sfComment:
        return metadataText(item, &TItemMetadata::Comment, chars);
    case sfYear:
        // Unlike the other metadata fields, the year is given for a file of any kind that has
        // metadata.
        return metadata != nullptr ? QString::number(metadata->Year) : QString();
    }
    // Reached only for a number outside the enum.
    return {};
}

// Every level of the line a valid name; a separator that ends the line
// names no level.
QString checkedLevels(const QString& line)
{
    // An empty line would place the group in the parent folder itself, so it becomes "{}".
    if (line.isEmpty())
        return kEmptyLevel;
    // "a//b/" splits into a, "", b, "". The trailing separator is dropped and kept aside, and the
    // empty level becomes "{}", giving "a/{}/b/". "../x" gives "{}/x".
    QStringList levels = line.split(u'/');
    const bool closed = line.endsWith(u'/');
    if (closed)
        levels.removeLast();
    for (QString& level : levels)
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String(".."))
            level = kEmptyLevel;
    QString checked = levels.join(u'/');
    if (closed)
        checked += u'/';
    return checked;
}

} // namespace

// The result keeps the order of kOffers, with Group Id first because its test always passes.
std::vector<eSubFolderCriterion> OfferedSubFolderCriteria(const TScanCriteria& criteria)
{
    std::vector<eSubFolderCriterion> offered;
    for (const TOffer& offer : kOffers)
        if (offer.Offered(criteria))
            offered.push_back(offer.Criterion);
    return offered;
}

QString SubFolderCriterionCaption(eSubFolderCriterion criterion)
{
    // The table is indexed by the criterion's number. The two cases handled in the switch never
    // read it.
    static const int32_t textIds[] = {16100, 13552, 16102, 16103, 10572, 10614, 10568, 10512, 10514,
                                      10618, 10658, 10632, 10630, 10634, 10610, 10572, 0,     10616,
                                      0,     10626, 10620, 10622, 10624, 10638, 10640, 10636};
    switch (criterion) {
    case sfMetadataPeriod:
        return GetLangText(10614) + QStringLiteral(" (") + GetLangText(15950) + u')';
    case sfFps:
        return QStringLiteral("fps");
    default:
        // A number outside the enum gets an empty caption.
        return criterion >= sfGroupId && criterion <= sfYear ? GetLangText(textIds[criterion]) : QString();
    }
}

// Nested: "/" follows each value, the last one is dropped, and the prefix is ignored, so the
// values A and B give "A/B". With "_", A and B give "A_B". With "[]" they give "[A][B]" and
// nothing is dropped. With no delimiter, or a longer one, the values run together.
TSubFolderNaming SubFolderNaming(bool nested, const QString& prefix, const QString& delimiter)
{
    TSubFolderNaming naming;
    naming.Nested = nested;
    if (nested) {
        naming.Closing = QStringLiteral("/");
        naming.DropLast = true;
        return naming;
    }
    naming.Prefix = prefix;
    if (delimiter.size() == 1) {
        naming.Closing = delimiter;
        naming.DropLast = true;
    } else if (delimiter.size() == 2) {
        naming.Opening = delimiter.left(1);
        naming.Closing = delimiter.mid(1);
    }
    return naming;
}

QString SubFolderValue(eSubFolderCriterion criterion, const TScanItem& item, int64_t groupNumber,
                       const TSubFolderContext& context)
{
    // A new TNameChars per call, so each value reads the current replacement settings.
    const TNameChars chars;
    return chars.OneLevel(rawValue(criterion, item, groupNumber, context, chars));
}

QStringList BuildSubFolderLines(const std::vector<TGroupItems*>& groups,
                                const std::vector<eSubFolderCriterion>& checked, const TSubFolderNaming& naming,
                                const TSubFolderContext& context)
{
    const TNameChars chars;
    const QString prefix = chars.OneLevel(naming.Prefix);
    const QString opening = chars.OneLevel(naming.Opening);
    // The nested separator is not passed through OneLevel, which would replace it.
    const QString closing = naming.Nested ? QStringLiteral("/") : chars.OneLevel(naming.Closing);
    QStringList lines;
    lines.reserve(qsizetype(groups.size()));
    int64_t number = 0;
    for (const TGroupItems* group : groups) {
        // The number counts every group, including those with no visible file, so group ids follow
        // the positions in `groups`.
        ++number;
        const TScanItem* first = group->GetVisibleItem(0);
        // A group with no visible file is named by its id alone, whatever criteria are checked.
        // The closing text is kept, since DropLast is not applied on this path.
        if (first == nullptr) {
            lines.append(checkedLevels(prefix + opening + groupIdText(number) + closing));
            continue;
        }
        QString name;
        for (eSubFolderCriterion criterion : checked) {
            QString value = chars.OneLevel(rawValue(criterion, *first, number, context, chars));
            // In the nested mode an empty value would leave an empty level, so it becomes "{}". In
            // the one-folder mode an empty value leaves only its delimiters.
            if (value.isEmpty() && naming.Nested)
                value = kEmptyLevel;
            name += opening + value + closing;
        }
        // Nested with the values A and B: "A/B/" becomes "A/B". Only the last character is
        // removed, so this relies on a one-character closing text.
        if (naming.DropLast && !name.isEmpty())
            name.chop(1);
        // The prefix comes after the chop. With no criteria checked and no prefix the line is
        // empty, and checkedLevels turns it into "{}".
        lines.append(checkedLevels(prefix + name));
    }
    return lines;
}

// The captions are not passed through TNameChars: the preview shows the shape of the name, not a
// valid name. The captions Group Id and Day with "_" give "<Group Id>_<Day>".
QString SubFolderPreview(const QStringList& checkedCaptions, const TSubFolderNaming& naming)
{
    QString part;
    for (const QString& caption : checkedCaptions)
        part += naming.Opening + u'<' + caption + u'>' + naming.Closing;
    if (naming.DropLast && !part.isEmpty())
        part.chop(1);
    return naming.Prefix + part;
}
