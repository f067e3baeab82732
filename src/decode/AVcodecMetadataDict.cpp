#include "decode/AVcodecMetadata.h"

#include "decode/AVcodecDict.h"

#include "decode/MediaInfoRecord.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenDateTexts.h"
#include "foundation/SystemTime.h"

using platform::gFfmpeg;

namespace {

const char* DictValue(const AVDictionary* dictionary, const char* key)
{
    if (dictionary == nullptr)
        return nullptr;
    const AVDictionaryEntry* entry = gFfmpeg.av_dict_get(dictionary, key, nullptr, 0);
    return entry != nullptr ? entry->value : nullptr;
}

// A text field: written even when missing (empty), available when present.
void ReadText(const AVDictionary* dictionary, const char* key, QString& field, uint32_t bit,
              MediaInfoRecord& record)
{
    const char* value = DictValue(dictionary, key);
    field = value != nullptr ? QString::fromUtf8(value) : QString();
    if (value != nullptr)
        record.Available |= bit;
}

void ReadNumber(const AVDictionary* dictionary, const char* key, uint16_t& field, uint32_t bit,
                MediaInfoRecord& record)
{
    bool found = false;
    field = uint16_t(GetDictInt(dictionary, key, found));
    if (found)
        record.Available |= bit;
}

void ReadDateTaken(const AVDictionary* dictionary, MediaInfoRecord& record)
{
    static const QStringList keys{QStringLiteral("creation_time"), QStringLiteral("DateTime")};
    int32_t index = -1;
    const QString text = GetDictFirstText(dictionary, keys, index);
    if (index < 0)
        return;
    SYSTEMTIME time{};
    try {
        time = ParseMetaDateTime(text);
    } catch (const ExceptionEx&) {
        // A date with letters where digits belong is no date.
        return;
    }
    FILETIME fileTime = 0;
    if (IsValidSystemTime(time) && SystemTimeToFileTime(time, fileTime)) {
        record.Date = fileTime;
        record.Available |= MI_DATE_TAKEN;
    }
}

void ReadCameraModel(const AVDictionary* dictionary, MediaInfoRecord& record)
{
    static const QStringList keys{QStringLiteral("model"), QStringLiteral("make"),
                                  QStringLiteral("com.apple.quicktime.model"), QStringLiteral("com.android.model"),
                                  QStringLiteral("com.xiaomi.product.marketname")};
    int32_t index = -1;
    record.CameraModel = GetDictFirstText(dictionary, keys, index);
    if (index >= 0)
        record.Available |= MI_CAMERA_MODEL;
}

void ReadGps(const AVDictionary* dictionary, MediaInfoRecord& record)
{
    static const QStringList keys{QStringLiteral("location"), QStringLiteral("com.apple.quicktime.location.ISO6709")};
    int32_t index = -1;
    const QString text = GetDictFirstText(dictionary, keys, index);
    float latitude = 0.0f;
    float longitude = 0.0f;
    int16_t altitude = 0;
    if (ParseGpsText(text, latitude, longitude, altitude)) {
        record.Latitude = latitude;
        record.Longitude = longitude;
        record.Altitude = altitude;
        record.Available |= MI_GPS;
    }
}

} // namespace

QString GetDictFirstText(const AVDictionary* dictionary, const QStringList& keys, int32_t& index)
{
    for (int32_t i = 0; i < int32_t(keys.size()); ++i) {
        if (const char* value = DictValue(dictionary, keys[i].toUtf8().constData())) {
            index = i;
            return QString::fromUtf8(value);
        }
    }
    index = -1;
    return {};
}

void ReadDictMetadata(const AVDictionary* dictionary, MediaInfoRecord& record, uint32_t mask)
{
    if (mask & MI_ALBUM)
        ReadText(dictionary, "album", record.Album, MI_ALBUM, record);
    if (mask & MI_ARTIST)
        ReadText(dictionary, "artist", record.Artist, MI_ARTIST, record);
    if (mask & MI_TRACK)
        ReadNumber(dictionary, "track", record.TrackNumber, MI_TRACK, record);
    if (mask & MI_TITLE)
        ReadText(dictionary, "title", record.Title, MI_TITLE, record);
    if (mask & MI_YEAR)
        ReadNumber(dictionary, "date", record.Year, MI_YEAR, record);
    if (mask & MI_GENRE)
        ReadText(dictionary, "genre", record.Genre, MI_GENRE, record);
    if (mask & MI_COMMENT)
        ReadText(dictionary, "comment", record.Comment, MI_COMMENT, record);
    if (mask & MI_DATE_TAKEN)
        ReadDateTaken(dictionary, record);
    if (mask & MI_CAMERA_MODEL)
        ReadCameraModel(dictionary, record);
    if (mask & MI_GPS)
        ReadGps(dictionary, record);
}
