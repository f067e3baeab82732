#include "decode/AVcodecMetadata.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecInput.h"
#include "decode/AVcodecLog.h"
#include "decode/Avcodecid.h"
#include "decode/BitmapExMemory.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsCodecCards.h"
#include "filekinds/IdCardsCodecIds.h"
#include "model/ScanItem.h"

using platform::gFfmpeg;

namespace {

constexpr TAVcodecOpenTexts kMetadataTexts{"ProcessMetadata",
                                           "\r\n",
                                           "AVcodec: Couldn't open file!",
                                           "AVcodec: Couldn't find stream information!",
                                           "",
                                           LOG_ERROR};

bool IsPictureStream(const AVStream* stream)
{
    const AVMediaType type = stream->codecpar->codec_type;
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_ATTACHMENT;
}

// Only these kinds carry their cover as a picture stream worth decoding.
bool HasCoverStream(uint16_t fileFormat)
{
    return fileFormat == FF_JPEG || fileFormat == FF_MP3 || fileFormat == FF_MKA;
}

bool IsPictureCodec(AVCodecID id)
{
    return id == CodecId::MJPEG || id == CodecId::BMP || id == CodecId::PNG;
}

} // namespace

int32_t TAVcodec::ProcessMetadata(TScanItem& item, MediaInfoRecord& record, uint64_t mask)
{
    BeginItem(item);
    return ProcessMetadata(item.Card != nullptr ? item.Card->FF : uint16_t(0), record, mask);
}

int32_t TAVcodec::ProcessMetadata(uint16_t fileFormat, MediaInfoRecord& record, uint64_t mask)
{
    const uint32_t wanted = uint32_t(mask);
    TAVcodecInput input(*this);
    if (!input.OpenContainer(kMetadataTexts))
        return IsAborted() ? 1 : 3;
    AVFormatContext* format = input.Format;

    ReadDictMetadata(format->metadata, record, wanted);
    uint32_t remaining = wanted & ~record.Available;
    for (unsigned i = 0; remaining != 0 && i < format->nb_streams; ++i) {
        if (IsPictureStream(format->streams[i])) {
            ReadDictMetadata(format->streams[i]->metadata, record, remaining);
            remaining &= ~record.Available;
        }
    }
    int32_t result = 0;
    if (remaining != 0 && format->nb_streams > 0 && HasCoverStream(fileFormat))
        result = ReadPictureStreams(format, record, remaining);
    return IsAborted() ? 1 : result;
}

int32_t TAVcodec::ReadPictureStreams(AVFormatContext* format, MediaInfoRecord& record, uint32_t remaining)
{
    int32_t result = 0;
    const auto fail = [&](const char* message) {
        AVCODEC_LOG("ProcessMetadata", QLatin1String(message), LOG_ERROR, LogText, -1);
        result = 3;
    };
    for (unsigned i = 0; i < format->nb_streams && remaining != 0 && !IsAborted(); ++i) {
        const AVStream* stream = format->streams[i];
        if (!IsPictureStream(stream))
            continue;
        const AVCodecID codecId = stream->codecpar->codec_id;
        const AVCodec* codec = gFfmpeg.avcodec_find_decoder(codecId);
        if (codec == nullptr) {
            AVCODEC_LOG("ProcessMetadata", QStringLiteral("AVcodec: Codec not found!"), LOG_WARNING, LogText, -1);
            result = 3;
            continue;
        }
        CodecCard = CodecCardOf(codecId);
        if (CodecCard != nullptr && CodecCard->Excluded != 0) {
            AVCODEC_LOG("ProcessMetadata", QStringLiteral("AVcodec: Codec rejected!"), LOG_WARNING,
                        LogText + QStringLiteral("\r\nCodecId:") + QString::number(int32_t(codecId)) +
                            QStringLiteral(" (") + GetCodecName(int32_t(codecId)) + QStringLiteral(")"),
                        -1);
            result = 3;
            continue;
        }
        AVCodecContext* decoder = gFfmpeg.avcodec_alloc_context3(codec);
        if (decoder == nullptr) {
            fail("AVcodec: Failed!");
            continue;
        }
        int32_t code = gFfmpeg.avcodec_parameters_to_context(decoder, stream->codecpar);
        if (code < 0)
            AppendError("\r\n", code);
        if (code < 0 || gFfmpeg.avcodec_open2(decoder, codec, nullptr) < 0 || decoder->pix_fmt == AV_PIX_FMT_NONE) {
            fail("AVcodec: Failed!");
            gFfmpeg.avcodec_free_context(&decoder);
            continue;
        }
        AVPacket* packet = gFfmpeg.av_packet_alloc();
        AVFrame* frame = gFfmpeg.av_frame_alloc();
        if (packet == nullptr || frame == nullptr)
            fail("AVcodec: Failed!");
        // Reading goes on from where the previous stream left it.
        while (packet != nullptr && frame != nullptr && remaining != 0 && !IsAborted() &&
               gFfmpeg.av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == int32_t(i) && gFfmpeg.avcodec_send_packet(decoder, packet) >= 0) {
                while (remaining != 0 && gFfmpeg.avcodec_receive_frame(decoder, frame) >= 0) {
                    if (IsPictureCodec(decoder->codec_id)) {
                        if (remaining & MI_COVER) {
                            // The packet holds the whole picture file; the
                            // program's own loaders read it as they read
                            // covers from tags.
                            auto cover = std::make_unique<TBitmapEx>();
                            if (LoadBitmapFromMemory(*cover, packet->data, size_t(packet->size), 0) != 0) {
                                const uint32_t before = record.Available;
                                record.Cover = std::move(cover);
                                record.Available |= MI_COVER;
                                remaining &= ~before & ~uint32_t(MI_COVER);
                            }
                        }
                    } else {
                        ReadDictMetadata(frame->metadata, record, remaining);
                        remaining &= ~record.Available;
                    }
                    gFfmpeg.av_frame_unref(frame);
                }
            }
            gFfmpeg.av_packet_unref(packet);
        }
        gFfmpeg.av_frame_free(&frame);
        gFfmpeg.av_packet_free(&packet);
        gFfmpeg.avcodec_free_context(&decoder);
    }
    return result;
}
