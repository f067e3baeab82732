#include "metadata/MediaInfo.h"

#include "metadata/MediaInfoPropertyStore.h"
#include "metadata/MetadataAudio.h"
#include "metadata/MetadataImageExif.h"
#include "metadata/MetadataImageExifData.h"

#include "filekinds/IdCardsCard.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenDateTexts.h"
#include "foundation/Logs.h"
#include "foundation/SystemTime.h"
#include "model/ScanItem.h"

#include <atomic>

namespace {

std::atomic<TMediaMetadataReader> gMediaMetadataReader{nullptr};

// EXIF tags and the GPS pseudo-tags of the directory reader.
constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagModel = 272;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagExposureTime = 33434;
constexpr uint16_t kTagFNumber = 33437;
constexpr uint16_t kTagIsoSpeed = 34855;
constexpr uint16_t kTagDateTimeOriginal = 36867;
constexpr uint16_t kTagFocalLength = 37386;
constexpr uint16_t kTagRating = 18246;
constexpr uint16_t kTagSerialNumber = 50735;
constexpr uint16_t kTagLongitude = 0x5001;
constexpr uint16_t kTagLatitude = 0x5002;
constexpr uint16_t kTagAltitude = 0x5003;

// The date of an EXIF text "YYYY:MM:DD hh:mm:ss"; false for a text that is
// no valid date. Cameras write blanks or other filler for an unknown date,
// which is no date rather than a failure of the whole reading.
bool ExifDateToFileTime(const QString& text, uint64_t& date)
{
    SYSTEMTIME st;
    try {
        st = ParseMetaDateTime(text);
    } catch (const ExceptionEx&) {
        return false;
    }
    FILETIME time = 0;
    if (!IsValidSystemTime(st) || !SystemTimeToFileTime(st, time))
        return false;
    date = time;
    return true;
}

double RationalValue(const ExifData::Rational& value)
{
    return value.Denominator == 0 ? 0.0 : double(value.Numerator) / double(value.Denominator);
}

// 0 read with EXIF data (the record filled); 1 read without EXIF data; 2 the
// reading failed.
int32_t ReadExif(MediaInfoRecord& record, const QString& path, uint32_t mask)
{
    TExif exif;
    if (exif.Open(path) != 0 || exif.Read() != 0)
        return 2;
    if (!exif.Exif)
        return 1;
    ExifToMediaInfo(record, *exif.Exif, mask);
    return 0;
}

} // namespace

void SetMediaMetadataReader(TMediaMetadataReader reader)
{
    gMediaMetadataReader.store(reader, std::memory_order_release);
}

void ExifToMediaInfo(MediaInfoRecord& record, const ExifData& exif, uint32_t mask)
{
    bool found = false;
    if (mask & MI_DATE_TAKEN) {
        QString text = exif.GetText(kTagDateTimeOriginal, &found);
        if (text.isEmpty())
            text = exif.GetText(kTagDateTime, &found);
        uint64_t date = 0;
        if (found && ExifDateToFileTime(text, date)) {
            record.Date = date;
            record.Available |= MI_DATE_TAKEN;
        }
    }
    if (mask & MI_IMAGE_SIZE) {
        record.Width = int32_t(exif.GetInteger(kTagImageWidth));
        record.Height = int32_t(exif.GetInteger(kTagImageLength, &found));
        if (found)
            record.Available |= MI_IMAGE_SIZE;
    }
    if (mask & MI_CAMERA_MODEL) {
        record.CameraModel = exif.GetText(kTagModel, &found);
        if (found)
            record.Available |= MI_CAMERA_MODEL;
    }
    if (mask & MI_SERIAL_NUMBER) {
        record.SerialNumber = exif.GetText(kTagSerialNumber, &found);
        if (found)
            record.Available |= MI_SERIAL_NUMBER;
    }
    if (mask & MI_PHOTO_ORIENTATION) {
        const int64_t orientation = exif.GetInteger(kTagOrientation, &found);
        record.Rotation = orientation >= 1 && orientation <= 8 ? OrientationToAngle(uint8_t(orientation), false) : 0;
        if (found)
            record.Available |= MI_PHOTO_ORIENTATION;
    }
    if (mask & MI_EXPOSURE) {
        const ExifData::Rational exposure = exif.GetRational(kTagExposureTime, &found);
        if (found) {
            record.ExposureNumerator = exposure.Numerator;
            record.ExposureDenominator = exposure.Denominator;
            record.Available |= MI_EXPOSURE;
        }
    }
    if (mask & MI_ISO_SPEED) {
        record.IsoSpeed = uint16_t(exif.GetInteger(kTagIsoSpeed, &found));
        if (found)
            record.Available |= MI_ISO_SPEED;
    }
    if (mask & MI_RATING) {
        record.Rating = uint8_t(exif.GetInteger(kTagRating, &found));
        if (found)
            record.Available |= MI_RATING;
    }
    if (mask & MI_F_NUMBER) {
        const ExifData::Rational fNumber = exif.GetRational(kTagFNumber, &found);
        if (found) {
            record.FNumber = RationalValue(fNumber);
            record.Available |= MI_F_NUMBER;
        }
    }
    if (mask & MI_FOCAL_LENGTH) {
        const ExifData::Rational focalLength = exif.GetRational(kTagFocalLength, &found);
        if (found) {
            record.FocalLength = RationalValue(focalLength);
            record.Available |= MI_FOCAL_LENGTH;
        }
    }
    if (mask & MI_GPS) {
        const double latitude = exif.GetReal(kTagLatitude, &found);
        double longitude = 0;
        int64_t altitude = 0;
        if (found)
            longitude = exif.GetReal(kTagLongitude, &found);
        if (found)
            altitude = exif.GetInteger(kTagAltitude, &found);
        if (found) {
            record.Latitude = float(latitude);
            record.Longitude = float(longitude);
            record.Altitude = int16_t(altitude);
            record.Available |= MI_GPS;
        } else {
            record.Latitude = kUnknownCoordinate;
            record.Longitude = kUnknownCoordinate;
            record.Altitude = kUnknownAltitude;
        }
    }
}

void RetreiveInfo(MediaInfoRecord& record, const IdCard* card, TScanItem* item, const QString& path,
                  uint32_t mask)
{
    if (mask == 0)
        return;
    // Sign extension, as the readers take the mask.
    const uint64_t wideMask = uint64_t(int64_t(int32_t(mask)));
    switch (card ? card->Metadata : 0) {
    case eCodecFFmpeg:
        if (const TMediaMetadataReader reader = gMediaMetadataReader.load(std::memory_order_acquire))
            reader(item, path, record, wideMask);
        return;
    case eCodecAudioTags: {
        TMetadataAudio audio;
        if (audio.OpenFile(path, card->FF) == 0 && audio.Read(wideMask, record) == 0)
            return;
        break;
    }
    case eCodecImageMetadata: {
        const int32_t read = ReadExif(record, path, mask);
        if (read == 0)
            return;
        if (read == 2)
            ZT_LOG_AT(QStringLiteral("MediaInfo"), QStringLiteral("RetreiveInfo"),
                      QStringLiteral("TExif Metadata extraction failed!!"), LOG_VERBOSE, path);
        break;
    }
    default:
        break;
    }
    ReadPropertyStore(record, path, mask);
}

TMediaInfoOfFile::TMediaInfoOfFile(TScanItem& item, const QString& path, uint32_t mask)
{
    RetreiveInfo(*this, item.Card, &item, path, mask);
}
