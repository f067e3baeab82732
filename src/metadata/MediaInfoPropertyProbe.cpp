#include "metadata/MediaInfoPropertyStore.h"

#include "decode/AVcodecLibraries.h"
#include "metadata/MediaInfoPropertyValues.h"
#include "platform/FfmpegLibraries.h"

#include <cmath>
#include <initializer_list>

using platform::gFfmpeg;

namespace {

constexpr uint32_t kProbeBits = MI_FRAME_SIZE | MI_CHANNELS | MI_SAMPLE_RATE | MI_DURATION | MI_GPS |
                                MI_CAMERA_MODEL | MI_TITLE | MI_ALBUM | MI_ARTIST | MI_GENRE | MI_TRACK |
                                MI_VIDEO_BIT_RATE | MI_AUDIO_BIT_RATE | MI_FRAME_RATE | MI_DATE_TAKEN |
                                MI_DATE_CREATED | MI_YEAR | MI_VIDEO_ORIENTATION;

// The container, closed on every way out.
class ProbedFile {
public:
    ~ProbedFile()
    {
        if (Format != nullptr)
            gFfmpeg.avformat_close_input(&Format);
    }
    AVFormatContext* Format = nullptr;
};

// The value of the first key found, the container's metadata first and
// then its streams' in their order; the metadata keys match without case.
bool FindTag(const AVFormatContext* format, std::initializer_list<const char*> keys, QString& value)
{
    for (const char* key : keys) {
        if (const AVDictionaryEntry* e = gFfmpeg.av_dict_get(format->metadata, key, nullptr, 0)) {
            value = QString::fromUtf8(e->value);
            return true;
        }
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (const AVDictionaryEntry* e = gFfmpeg.av_dict_get(format->streams[i]->metadata, key, nullptr, 0)) {
                value = QString::fromUtf8(e->value);
                return true;
            }
        }
    }
    return false;
}

// The first stream of the type; a cover picture is no video.
const AVStream* FirstStream(const AVFormatContext* format, AVMediaType type)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == type && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return stream;
    }
    return nullptr;
}

// The clockwise turn the display matrix asks for, 0 without one.
int32_t DisplayRotation(AVStream* stream)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    size_t size = 0;
    const uint8_t* matrix = gFfmpeg.av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
#pragma GCC diagnostic pop
    if (matrix == nullptr || size < 9 * sizeof(int32_t))
        return 0;
    const double counterClockwise = gFfmpeg.av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(counterClockwise))
        return 0;
    const int32_t degrees = int32_t(std::lround(-counterClockwise)) % 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

void ReadText(const AVFormatContext* format, uint32_t mask, uint32_t bit, const char* key, QString& field,
              uint32_t& available)
{
    if ((mask & bit) == 0)
        return;
    QString value;
    if (FindTag(format, {key}, value)) {
        field = value;
        available |= bit;
    }
}

void ReadLeadingInteger(const AVFormatContext* format, uint32_t mask, uint32_t bit, const char* key,
                        uint16_t& field, uint32_t& available)
{
    QString value;
    if ((mask & bit) == 0 || !FindTag(format, {key}, value))
        return;
    if (const std::optional<uint16_t> number = LeadingInteger(value.trimmed())) {
        field = *number;
        available |= bit;
    }
}

void ReadPosition(const AVFormatContext* format, MediaInfoRecord& record)
{
    QString text;
    if (!FindTag(format, {"location", "com.apple.quicktime.location.ISO6709"}, text))
        return;
    const TIso6709 position = ParseIso6709(text.trimmed());
    if (position.Latitude) {
        record.Latitude = float(*position.Latitude);
        record.Available |= MI_GPS;
    }
    if (position.Longitude) {
        record.Longitude = float(*position.Longitude);
        record.Available |= MI_GPS;
    }
    if (position.Altitude && (position.Latitude || position.Longitude))
        record.Altitude = AltitudeToInt16(*position.Altitude);
}

void ReadDate(const AVFormatContext* format, MediaInfoRecord& record, uint32_t mask)
{
    const uint32_t bits = mask & (MI_DATE_TAKEN | MI_DATE_CREATED);
    QString text;
    if (bits == 0 || !FindTag(format, {"creation_time", "DateTime"}, text))
        return;
    if (const std::optional<uint64_t> time = MetaDateToFileTime(text.trimmed())) {
        record.Date = *time;
        record.Available |= bits;
    }
}

} // namespace

void ReadMediaProbe(MediaInfoRecord& record, const QString& path, uint32_t mask)
{
    if ((mask & kProbeBits) == 0 || !IsAVcodecLoaded())
        return;
    const QByteArray name = platform::ffmpegInputName(path);
    ProbedFile file;
    if (gFfmpeg.avformat_open_input(&file.Format, name.constData(), nullptr, nullptr) != 0) {
        file.Format = nullptr;
        return;
    }
    if (gFfmpeg.avformat_find_stream_info(file.Format, nullptr) < 0)
        return;
    AVFormatContext* format = file.Format;
    AVStream* video = const_cast<AVStream*>(FirstStream(format, AVMEDIA_TYPE_VIDEO));
    const AVStream* audio = FirstStream(format, AVMEDIA_TYPE_AUDIO);

    if (video != nullptr) {
        const AVCodecParameters* p = video->codecpar;
        if ((mask & MI_FRAME_SIZE) && p->width > 0 && p->height > 0) {
            record.Width = p->width;
            record.Height = p->height;
            record.Available |= MI_FRAME_SIZE;
        }
        if (mask & MI_VIDEO_ORIENTATION) {
            record.Rotation = DisplayRotation(video);
            record.Available |= MI_VIDEO_ORIENTATION;
        }
        if ((mask & MI_VIDEO_BIT_RATE) && p->bit_rate > 0) {
            record.BitRate = uint32_t(p->bit_rate);
            record.Available |= MI_VIDEO_BIT_RATE;
        }
        if (mask & MI_FRAME_RATE) {
            if (const std::optional<uint16_t> rate = FrameRateField(video->avg_frame_rate.num, video->avg_frame_rate.den)) {
                record.FrameRate = *rate;
                record.Available |= MI_FRAME_RATE;
            }
        }
    }
    if (audio != nullptr) {
        const AVCodecParameters* p = audio->codecpar;
        if ((mask & MI_CHANNELS) && p->ch_layout.nb_channels > 0) {
            record.Channels = p->ch_layout.nb_channels;
            record.Available |= MI_CHANNELS;
        }
        if ((mask & MI_SAMPLE_RATE) && p->sample_rate > 0) {
            record.SampleRate = p->sample_rate;
            record.Available |= MI_SAMPLE_RATE;
        }
        // Asked together with the video's, the audio's bit rate is the one kept.
        if ((mask & MI_AUDIO_BIT_RATE) && p->bit_rate > 0) {
            record.BitRate = uint32_t(p->bit_rate);
            record.Available |= MI_AUDIO_BIT_RATE;
        }
    }
    if ((mask & MI_DURATION) && format->duration != AV_NOPTS_VALUE && format->duration >= 0) {
        record.Duration = uint32_t(format->duration / 1000);
        record.Available |= MI_DURATION;
    }
    if (mask & MI_GPS)
        ReadPosition(format, record);
    if (mask & MI_CAMERA_MODEL) {
        QString model;
        if (FindTag(format, {"model", "com.apple.quicktime.model", "com.android.model", "com.xiaomi.product.marketname"},
                    model)) {
            record.CameraModel = model;
            record.Available |= MI_CAMERA_MODEL;
        }
    }
    ReadText(format, mask, MI_ALBUM, "album", record.Album, record.Available);
    ReadText(format, mask, MI_ARTIST, "artist", record.Artist, record.Available);
    ReadText(format, mask, MI_GENRE, "genre", record.Genre, record.Available);
    ReadLeadingInteger(format, mask, MI_TRACK, "track", record.TrackNumber, record.Available);
    ReadLeadingInteger(format, mask, MI_YEAR, "date", record.Year, record.Available);
    ReadText(format, mask, MI_TITLE, "title", record.Title, record.Available);
    ReadDate(format, record, mask);
}
