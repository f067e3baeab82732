/*
 * Renders a TScanCriteria as labelled text lines, each label followed directly by its value and
 * ended by CR LF, appended to the caller's string. GetText picks the blocks: the mode line and the
 * one-item-groups line always, the file-properties block only when bPropertiesCrit is set, the
 * image, video and audio blocks only outside identical mode, and the derived flags only for the
 * long form. The valueText overloads, chosen by each field's type, turn flags, integers where -1
 * means off, and entries into one shared off/on notation.
 */
#include "model/ScanGroupCriteria.h"

// The readable form of a scan's criteria, for the log at the scan start and
// the scan report.

namespace {

const QString kEndOfLine = QStringLiteral("\r\n");

QString valueText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// -1 is the off value of an int criterion; any other value, including 0 for "must be equal",
// prints as on with its tolerance, e.g. 2 gives "true 2" and 0 gives "true 0".
QString valueText(int32_t criterion)
{
    return criterion == -1 ? QStringLiteral("false") : QStringLiteral("true ") + QString::number(criterion);
}

// An entry prints its Value only while bActive is set; an inactive entry prints "false" whatever
// Value holds, so a leftover Value never reaches the text.
template <typename T>
QString valueText(const TCritValue<T>& entry)
{
    return entry.bActive ? QStringLiteral("true ") + QString::number(entry.Value) : QStringLiteral("false");
}

// Every line is its label followed directly by its value.
template <typename Value>
void line(QString& text, const char* label, const Value& value)
{
    text += QLatin1String(label);
    // The valueText overload is picked by the field's declared type, so a bool, an int32_t
    // criterion and a TCritValue entry each keep their own notation under the same line format.
    text += valueText(value);
    text += kEndOfLine;
}

void heading(QString& text, const char* label)
{
    text += QLatin1String(label);
    text += kEndOfLine;
}

void modeLine(QString& text, const TScanCriteria& c)
{
    switch (c.Mode) {
    case smIdentical:
        // Each known mode adds only the setting it uses, after a tab: identical mode its
        // Same-content flag, similar-content mode its Sensibility level.
        text += QStringLiteral("Mode: Identical\tSame content:") + valueText(c.CritAllFilesCRC);
        break;
    case smMediaSimilarContent:
        text += QStringLiteral("Mode: Media Similar Content\tSensibility:") + QString::number(c.Sensibility);
        break;
    case smMediaNotSimilarContent:
        text += QStringLiteral("Mode: Media Not Similar Content");
        break;
    // A mode outside the three known ones is printed as its raw number rather than dropped, so the
    // text still shows what the record held.
    default:
        text += QStringLiteral("Mode: ") + QString::number(c.Mode);
        break;
    }
    text += kEndOfLine;
}

void propertiesBlock(QString& text, const TScanCriteria& c)
{
    heading(text, "Properties criteria");
    line(text, "\tSame filename:", c.CritFileName);
    line(text, "\tSame extension:", c.CritFileExt);
    line(text, "\tSame path:", c.CritFilePath);
    line(text, "\tSame size:", c.CritFileSize);
    line(text, "\tSame day:", c.CritFileDay);
    line(text, "\tSame datetime:", c.CritFileDateTime);
    // The properties block alone ends with an empty line; the media blocks follow one another
    // without one.
    text += kEndOfLine;
}

void imageBlock(QString& text, const TScanCriteria& c)
{
    heading(text, "Image criteria:");
    line(text, "\tImages:", c.Images);
    line(text, "\tSame proportion:", c.CritImageProportion);
    line(text, "\tSame Dimension:", c.CritImageDimension);
    line(text, "\tInclude Rot:", c.CritImageRot);
    line(text, "\tInclude Sym:", c.CritImageSym);
    line(text, "\tInclude Negative:", c.CritImageNegative);
    line(text, "\tSame device name:", c.CritImageMetadataDeviceName);
    line(text, "\tSame day:", c.CritImageMetadataDay);
    line(text, "\tSame period:", c.CritImageMetadataDateTime);
    line(text, "\tSame position GPS:", c.CritImageMetadataGPS);
    line(text, "\tSame orientation:", c.CritImageOrientation);
    line(text, "\tSame angle:", c.CritImageAngle);
}

void videoBlock(QString& text, const TScanCriteria& c)
{
    heading(text, "Video criteria:");
    line(text, "\tVideos:", c.Videos);
    line(text, "\tSame proportion:", c.CritVideoProportion);
    line(text, "\tSame dimension:", c.CritVideoDimension);
    line(text, "\tSame orientation:", c.CritVideoOrientation);
    line(text, "\tSame angle:", c.CritVideoAngle);
    line(text, "\tSame fps:", c.CritVideoFPS);
    line(text, "\tSame Bitrate:", c.CritVideoBitrate);
    line(text, "\tSame duration:", c.CritVideoDuration);
    line(text, "\tSame codec:", c.CritVideoCodec);
    line(text, "\tSame day:", c.CritVideoMetadataDay);
    line(text, "\tSame period:", c.CritVideoMetadataDateTime);
    line(text, "\tSame position GPS:", c.CritVideoMetadataGPS);
}

void audioBlock(QString& text, const TScanCriteria& c)
{
    heading(text, "Audio criteria:");
    line(text, "\tAudios:", c.Audios);
    line(text, "\tSame title:", c.CritAudioMetadataTitle);
    line(text, "\tSame album:", c.CritAudioMetadataAlbum);
    line(text, "\tSame artist:", c.CritAudioMetadataArtist);
    line(text, "\tSame genre:", c.CritAudioMetadataGenre);
    line(text, "\tSame comment:", c.CritAudioMetadataComment);
    line(text, "\tSame year:", c.CritAudioMetadataYear);
    line(text, "\tSame sampling rate:", c.CritAudioSampleRate);
    line(text, "\tSame Bitrate:", c.CritAudioBitrate);
    line(text, "\tSame duration:", c.CritAudioDuration);
    line(text, "\tSame codec:", c.CritAudioCodec);
}

void derivedBlock(QString& text, const TScanCriteria& c)
{
    // The blank line sets the derived flags apart from the user's criteria above; five of the
    // derived flags are listed.
    text += kEndOfLine;
    heading(text, "Constantes calculated");
    line(text, "\tbCompareContent:", c.bCompareContent);
    line(text, "\tbCompareContentWithSameCRC2:", c.bCompareContentWithSameCRC2);
    line(text, "\tbAreInfoCritCalc:", c.bAreInfoCritCalc);
    line(text, "\tbModeMediaInModeFileX:", c.bModeMediaInModeFileX);
    line(text, "\tbAreMetadataCritCalc:", c.bAreMetadataCritCalc);
}

} // namespace

// Appends only: text is never cleared, so a caller wanting a fresh report passes an empty string.
// Example: identical mode with bPropertiesCrit off and bShort set yields just two lines, the mode
// line and the one-item-groups line.
void TScanCriteria::GetText(QString& text, bool bShort) const
{
    modeLine(text, *this);
    line(text, "Display Groups With 1 Item:", DisplayGroupsWith1Item);
    if (bPropertiesCrit)
        propertiesBlock(text, *this);
    if (Mode != smIdentical) {
        imageBlock(text, *this);
        videoBlock(text, *this);
        audioBlock(text, *this);
    }
    if (!bShort)
        derivedBlock(text, *this);
}
