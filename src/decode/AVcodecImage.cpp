/*
 * Decodes the first frame of a picture file and turns it into a fingerprint, a thumbnail, a
 * caller's bitmap or a QImage. ProcessImage opens the container through TAVcodecInput, builds a
 * decoder from the stream's parameters, checks the size and pixel format and fills the media
 * record. It returns early when only information is wanted. Otherwise it opens the decoder and
 * calls ProcessImageNext1, which reads packets until the stream's first frame decodes, sets the
 * rotation and passes the frame on: to FrameToPicture when pictureTarget_ is set, else to
 * AVFrame2BMP. Results are 0 for success, 3 for failure and 1 once the wrapper is aborted.
 */
#include "decode/AVcodecImage.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecFrames.h"
#include "decode/AVcodecInput.h"
#include "decode/AVcodecLog.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsCodecIds.h"
#include "model/ScanItem.h"
#include "platform/PictureMemory.h"
#include "settings/SettingsLimits.h"

#include <QImage>

#include <cfloat>

using platform::gFfmpeg;

// Lets another part of the program supply the rotation reader for TIFF files; with none installed
// every TIFF reads as unrotated.
std::atomic<TFileRotationFn> gGetFileRotation{nullptr};

int32_t FileRotationOf(const QString& path)
{
    const TFileRotationFn reader = gGetFileRotation.load(std::memory_order_acquire);
    return reader != nullptr ? reader(path) : 0;
}

namespace {

constexpr TAVcodecOpenTexts kImageTexts{"ProcessImage",
                                        "\r\n",
                                        "AVcodec: avformat_open_input failed: Couldn't open file!",
                                        "AVcodec: avformat_find_stream_info failed: Couldn't find stream information!",
                                        "AVcodec: No video stream found!",
                                        LOG_ERROR};

void LogImage(const char* function, const QString& message, const QString& dump, int32_t level = LOG_ERROR)
{
    ZT_LOG_AT(QStringLiteral("AVcodec"), QLatin1String(function), message, level, dump);
}

// The frame at its size into `picture`, by the same point sampling the
// bitmaps get; the fourth byte made opaque, as those bitmaps have none.
bool FrameToPicture(const AVCodecContext* decoder, const AVFrame* frame, QImage& picture)
{
    // Allocated at the frame's own size: no scaling, only format conversion.
    picture = platform::newPicture(frame->width, frame->height, QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    SwsContext* scaler = gFfmpeg.sws_getContext(frame->width, frame->height, decoder->pix_fmt, frame->width,
                                                frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return false;
    // One packed plane; BGRA bytes match QImage's RGB32 words on a little-endian machine.
    uint8_t* planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    const int rows = gFfmpeg.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    gFfmpeg.sws_freeContext(scaler);
    if (rows != frame->height)
        return false;
    // RGB32 expects 0xFF in the top byte, which the converted fourth byte does not assure.
    for (int y = 0; y < picture.height(); ++y) {
        auto* pixel = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            pixel[x] |= 0xFF000000u;
    }
    return true;
}

} // namespace

// Starts the item and takes the file format from its card, or 0 without one, so only a card marked
// TIFF reads the file's own rotation.
int32_t TAVcodec::ProcessImage(TScanItem& item, bool bThumbnail, bool bHash, MediaInfoRecord* record,
                               TBitmapEx* bitmap)
{
    Rotation = 0;
    BeginItem(item);
    return ProcessImage(item.Card != nullptr ? item.Card->FF : uint16_t(0), bThumbnail, bHash, record, bitmap);
}

// Returns 0 on success and 3 on any failure; an abort overrides both with 1.
int32_t TAVcodec::ProcessImage(uint16_t fileFormat, bool bThumbnail, bool bHash, MediaInfoRecord* record,
                               TBitmapEx* bitmap)
{
    Rotation = 0;
    const int32_t result = [&]() -> int32_t {
        // TIFF rotation comes from the file reader, as ProcessImageNext1 skips the stream rotation
        // for TIFF.
        if (fileFormat == FF_TIFF) {
            Rotation = int16_t(FileRotationOf(Path));
            if (record != nullptr)
                record->Rotation = Rotation;
        }
        TAVcodecInput input(*this);
        if (!input.OpenContainer(kImageTexts))
            return 3;
        if (!input.ChooseStream(AVMEDIA_TYPE_VIDEO, kImageTexts))
            return 3;
        AVFormatContext* format = input.Format;
        const AVCodecID codecId = input.Stream->codecpar->codec_id;
        const AVCodec* codec = gFfmpeg.avcodec_find_decoder(codecId);
        if (codec == nullptr) {
            LogImage("ProcessImage", QStringLiteral("AVcodec: Codec not found!"), LogText);
            return 3;
        }
        input.Decoder = gFfmpeg.avcodec_alloc_context3(codec);
        if (input.Decoder == nullptr) {
            LogImage("ProcessImage", QStringLiteral("AVcodec: Failed!"), LogText);
            return 3;
        }
        const int32_t copied = gFfmpeg.avcodec_parameters_to_context(input.Decoder, input.Stream->codecpar);
        if (copied < 0) {
            AppendError("\r\n", copied);
            LogImage("ProcessImage", QStringLiteral("AVcodec: Failed!"), LogText);
            return 3;
        }
        AVCodecContext* decoder = input.Decoder;
        const int32_t width = decoder->width;
        const int32_t height = decoder->height;
        if (width == 0 || height == 0) {
            LogImage("ProcessImage", QStringLiteral("AVcodec: With or Height seems =0!"),
                     LogText + QStringLiteral("\r\nWidth=%1 Height=%2").arg(width).arg(height));
            return 3;
        }
        if (decoder->pix_fmt == AV_PIX_FMT_NONE) {
            LogImage("ProcessImage", QStringLiteral("AVcodec: Pixel format NONE!"), LogText);
            return 3;
        }
        // Filled before the dimension check, so a refused picture still reports its size and
        // depth.
        if (record != nullptr) {
            record->Width = width;
            record->Height = height;
            record->BitsPerPixel = GetBitsPerPixel(decoder->codec_id, decoder->pix_fmt);
            record->CodecId = decoder->codec_id;
        }
        if (!ImageDimensionsAccepted(width, height)) {
            LogImage("ProcessImage", QStringLiteral("AVcodec: Bad image dimension!"),
                     LogText + QStringLiteral(" %1x%2").arg(width).arg(height), LOG_VERBOSE);
            return 3;
        }
        // Information only: the decoder is never opened.
        if (!bThumbnail && !bHash && bitmap == nullptr)
            return 0;
        // The JPEG decoder fills a missing end in: for a fingerprint such a
        // picture is refused. (Other decoders' strict mode would refuse
        // sound files for tags they merely do not know.)
        if (bHash && codecId == AV_CODEC_ID_MJPEG)
            decoder->err_recognition |= AV_EF_EXPLODE;
        // A decoder that fails to open and a frame that fails to convert are logged alike.
        if (gFfmpeg.avcodec_open2(decoder, codec, nullptr) < 0 ||
            ProcessImageNext1(input.StreamIndex, format, decoder, bThumbnail, bHash, record, bitmap) != 0) {
            LogImage("ProcessImage", QStringLiteral("AVcodec: failed!"), LogText);
            return 3;
        }
        return 0;
    }();
    // An abort during the work wins over whatever the work returned.
    return IsAborted() ? 1 : result;
}

// Sets pictureTarget_ around the call, so ProcessImageNext1 fills `picture` instead of making a
// BMP. Passing bHash true makes the decoder open, and for MJPEG makes it strict.
int32_t TAVcodec::ProcessImageToPicture(uint16_t fileFormat, QImage& picture)
{
    picture = QImage();
    pictureTarget_ = &picture;
    MediaInfoRecord record;
    const int32_t result = ProcessImage(fileFormat, false, true, &record, nullptr);
    pictureTarget_ = nullptr;
    // A failed run leaves no partly filled picture.
    if (result != 0)
        picture = QImage();
    return result;
}

int32_t TAVcodec::ProcessImageNext1(int32_t streamIndex, AVFormatContext* format, AVCodecContext* decoder,
                                    bool bThumbnail, bool bHash, MediaInfoRecord* record, TBitmapEx* bitmap)
{
    // With a bitmap no flags are set, so only the bitmap is loaded; a thumbnail request takes
    // precedence over a hash.
    uint8_t flags = 0;
    if (bitmap == nullptr)
        flags = bThumbnail ? kFrameThumbnail : bHash ? kFrameFingerprint : 0;
    // The sampler works on grey; a picture someone looks at stays in colour.
    const int32_t pixelFormat = bitmap == nullptr && !bThumbnail ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;

    AVPacket* packet = gFfmpeg.av_packet_alloc();
    AVFrame* frame = gFfmpeg.av_frame_alloc();
    // Stays -1 unless a frame reaches a conversion, including when packet or frame allocation
    // failed.
    int32_t result = -1;
    while (packet != nullptr && frame != nullptr) {
        const int32_t read = gFfmpeg.av_read_frame(format, packet);
        if (read < 0) {
            AppendError("\r\r", read);
            LogImage("ProcessImageNext1", QStringLiteral("AVcodec failed!"), LogText);
            break;
        }
        if (packet->stream_index != streamIndex) {
            gFfmpeg.av_packet_unref(packet);
            continue;
        }
        // Only the stream's first frame is used.
        if (Decode(decoder, frame, packet, false) < 0)
            break;
        // For non-TIFF streams the rotation comes from the stream and frame metadata; the record's
        // sides are swapped to the displayed shape.
        if (decoder->codec_id != CodecId::TIFF) {
            Rotation = int16_t(GetStreamRotation(format->streams[streamIndex], frame->metadata));
            if (record != nullptr) {
                record->Rotation = Rotation;
                if (IsRotation90or270(Rotation))
                    std::swap(record->Width, record->Height);
            }
        }
        if (pictureTarget_ != nullptr) {
            result = FrameToPicture(decoder, frame, *pictureTarget_) ? 0 : -1;
            break;
        }
        // With divisors of FLT_MAX both sides become 0 and the minimums decide: a picture at least
        // 1008 on each side becomes 1008x1008, and a smaller one keeps its size.
        sScaleLimits limits{FLT_MAX, FLT_MAX, 1008, 1008, 0};
        if (flags == kFrameThumbnail) {
            // A thumbnail keeps its shape, with minimum sides of the screen width rounded down to
            // a multiple of 24: 1366 gives 1344.
            limits.MinW = limits.MinH = ScreenWidth / 24 * 24;
            limits.bKeepAspect = 1;
        }
        // AVFrame2BMP answers true on failure, turned here into -1.
        result = AVFrame2BMP(*this, decoder, frame, kFrameStillImage, pixelFormat, flags, &limits, nullptr, bitmap)
                     ? -1
                     : 0;
        break;
    }
    // Freeing the packet drops its data too.
    gFfmpeg.av_frame_free(&frame);
    gFfmpeg.av_packet_free(&packet);
    return result;
}
