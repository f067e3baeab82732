/*
 * Turns decoded frames into in-memory BMP files and hands them to the consumers. AVFrame2BMP sizes
 * the frame with ScaledFrameSize and scales it by point sampling into a freshly allocated image.
 * It encodes that image with FFmpeg's BMP encoder through the wrapper's Encode. It then loads the
 * result into a caller's bitmap when one is given, and routes it by mode either to the thumbnail
 * and grid sampler (still image) or to the video hasher, thumbnail and stripe (video). Every
 * FFmpeg object of one conversion sits in ConversionResources, so each early return frees it.
 */
#include "decode/AVcodecFrames.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecLog.h"
#include "decode/AVcodecThumbnails.h"
#include "decode/BitmapEx.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCodecIds.h"
#include "model/ScanItem.h"
#include "platform/PlatformError.h"

#include <cmath>
#include <cstring>

using platform::gFfmpeg;

// The BMP encoder is looked up through the program's own id, which must equal FFmpeg's.
static_assert(CodecId::BMP == AV_CODEC_ID_BMP);

namespace {

// Point sampling, for every conversion: fingerprints were made from such
// frames, and no filter may soften what the hashers compare.
constexpr int kScaleFlags = SWS_POINT;

// A side divided by a ratio, truncated toward zero; a ratio that gives no
// finite size in range keeps the side.
int32_t Divided(int32_t side, double ratio)
{
    // Side 1920 with ratio 2.0 gives 960; ratio 0 gives infinity and keeps 1920; ratio FLT_MAX
    // gives 0, which the minimums then raise.
    const double value = double(side) / ratio;
    if (!std::isfinite(value) || value < 0.0 || value >= 2147483647.0)
        return side;
    return int32_t(value);
}

// Everything one conversion allocates, released on every way out.
struct ConversionResources {
    SwsContext* Scaler = nullptr;
    AVPacket* Packet = nullptr;
    AVFrame* Destination = nullptr;
    // Set only after av_image_alloc succeeded, so the pixel buffer is freed only when one exists;
    // the frame itself is freed either way.
    bool DestinationImage = false;
    AVCodecContext* Encoder = nullptr;

    ~ConversionResources()
    {
        if (Scaler != nullptr)
            gFfmpeg.sws_freeContext(Scaler);
        if (Packet != nullptr)
            gFfmpeg.av_packet_free(&Packet);
        if (Destination != nullptr) {
            if (DestinationImage)
                gFfmpeg.av_freep(static_cast<void*>(&Destination->data[0]));
            gFfmpeg.av_frame_free(&Destination);
        }
        if (Encoder != nullptr)
            gFfmpeg.avcodec_free_context(&Encoder);
    }
};

// The fields of a BMP file's headers that the consumers need.
struct BmpLayout {
    // Read from the BMP headers at byte offsets 10, 18, 22, 28 and 34.
    uint32_t PixelOffset = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitsPerPixel = 0;
    uint32_t ImageSize = 0;
};

template <typename T>
T ReadField(const uint8_t* data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// False when the headers do not describe bottom-up pixels inside the file.
bool ReadBmpLayout(const uint8_t* data, size_t size, BmpLayout& layout)
{
    // 54 bytes cover the 14-byte file header and the 40-byte info header; a positive height is the
    // bottom-up row order.
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    layout.PixelOffset = ReadField<uint32_t>(data, 10);
    layout.Width = ReadField<int32_t>(data, 18);
    layout.Height = ReadField<int32_t>(data, 22);
    layout.BitsPerPixel = ReadField<uint16_t>(data, 28);
    layout.ImageSize = ReadField<uint32_t>(data, 34);
    // Summed in 64 bits, so a huge offset plus size cannot wrap round and pass the bound.
    return layout.Width > 0 && layout.Height > 0 && layout.ImageSize != 0 &&
           uint64_t(layout.PixelOffset) + layout.ImageSize <= size;
}

void LogFailure(const TAVcodec& wrapper, const QString& message)
{
    AVCODEC_LOG("AVFrame2BMP", message, LOG_ERROR, wrapper.LogText, -1);
}

// Binds the still picture to the frame consumer and samples it; true on
// failure.
bool FeedFrameConsumer(TAVcodec& wrapper, const AVCodecContext* decoder, const uint8_t* bmp, size_t size)
{
    BmpLayout layout;
    if (wrapper.FrameConsumer == nullptr || !ReadBmpLayout(bmp, size, layout)) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed!"));
        return true;
    }
    MediaInfoRecord info;
    info.BitsPerPixel = GetBitsPerPixel(decoder->codec_id, decoder->pix_fmt);
    const bool turned = IsRotation90or270(wrapper.Rotation);
    // The record gets the displayed size, so a 90 or 270 degree turn swaps the decoder's sides.
    info.Width = turned ? decoder->height : decoder->width;
    info.Height = turned ? decoder->width : decoder->height;
    info.Rotation = wrapper.Rotation;
    info.CodecId = decoder->codec_id;
    // BMP rows are padded to four bytes: five 24-bit pixels take 15 bytes, stored as 16, so
    // ImageSize is 16 times the height and the stride is 16.
    const int32_t stride = int32_t(layout.ImageSize / uint32_t(layout.Height));
    // The first stored row of a bottom-up BMP is the picture's last row, hence the pixel offset as
    // `bottomRow`.
    if (wrapper.FrameConsumer->SetImage2GridSource(bmp + layout.PixelOffset, stride, layout.BitsPerPixel, layout.Width,
                                                   layout.Height, 0, decoder->codec_id, &info)) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed!"));
        return true;
    }
    wrapper.FrameConsumer->Image2Grid(wrapper.Rotation);
    return false;
}

// The video frame's uses; true on failure.
bool FeedVideoConsumers(TAVcodec& wrapper, const AVFrame* frame, const uint8_t* bmp, size_t size, uint8_t flags,
                        TFrameCheck* check)
{
    const bool darkCheck = (flags & kFrameDarkCheck) != 0;
    // Thumbnail and stripe also need the hasher, because it is the hasher that decides the dark
    // state they wait on.
    if ((flags & (kFrameFingerprint | kFrameThumbnail | kFrameStripe)) != 0 && !wrapper.VideoHash) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed! No video hasher."));
        return true;
    }
    // Lets callers pass no record; the results then go nowhere.
    TFrameCheck ownCheck;
    if (check == nullptr)
        check = &ownCheck;
    // With kFrameDarkCheck set, the fingerprint call also records the dark state, which the
    // thumbnail and stripe below then reuse without hashing again.
    if ((flags & kFrameFingerprint) != 0)
        wrapper.VideoHash->ComputeFrameHash(bmp, size, wrapper.Rotation, check, darkCheck, true);
    bool failed = false;
    if ((flags & kFrameThumbnail) != 0) {
        // A dark state still unknown is asked for without a hash; only a state of 0 (usable) leads
        // on, so a too-dark frame gets no thumbnail and counts as no failure.
        if (check->DarkState == -1)
            wrapper.VideoHash->ComputeFrameHash(bmp, size, wrapper.Rotation, check, darkCheck, false);
        if (check->DarkState == 0)
            failed = CreateVideoThumbnail(wrapper, bmp, size);
    }
    if ((flags & kFrameStripe) != 0) {
        if (check->DarkState == -1)
            wrapper.VideoHash->ComputeFrameHash(bmp, size, wrapper.Rotation, check, darkCheck, false);
        // The stripe takes the frame's decode timestamp, cut to 32 bits.
        if (check->DarkState == 0 && CreateVideoStripe(wrapper, bmp, size, uint32_t(frame->pkt_dts)))
            failed = true;
    }
    return failed;
}

} // namespace

// Example with 4000x3000, both divisors FLT_MAX and minimums 1008: both sides divide to 0. Keeping
// aspect, the width rises to 1008 with height 756, then the height rises to 1008 with width 1344,
// giving 1344x1008. Without aspect the result is 1008x1008.
void ScaledFrameSize(int32_t width, int32_t height, const sScaleLimits* limits, int32_t& outWidth,
                     int32_t& outHeight)
{
    outWidth = width;
    outHeight = height;
    // A frame under either minimum keeps its own size, and no limits means the same.
    if (limits == nullptr || limits->MinW > width || limits->MinH > height)
        return;
    int32_t w = Divided(width, double(limits->DivW));
    int32_t h = Divided(height, double(limits->DivH));
    // With both minimums zero the divided size stands as it is.
    if (limits->MinW != 0 || limits->MinH != 0) {
        if (limits->bKeepAspect == 0) {
            w = std::max(w, limits->MinW);
            h = std::max(h, limits->MinH);
        } else {
            if (w < limits->MinW) {
                h = Divided(height, double(width) / double(limits->MinW));
                w = limits->MinW;
            }
            if (h < limits->MinH) {
                w = Divided(width, double(height) / double(limits->MinH));
                h = limits->MinH;
            }
        }
    }
    outWidth = w;
    outHeight = h;
}

bool AVFrame2BMP(TAVcodec& wrapper, const AVCodecContext* decoder, const AVFrame* frame, uint8_t mode,
                 int32_t dstFormat, uint8_t flags, const sScaleLimits* limits, TFrameCheck* check, TBitmapEx* bitmap)
{
    int32_t width = 0;
    int32_t height = 0;
    ScaledFrameSize(frame->width, frame->height, limits, width, height);
    const AVPixelFormat destinationFormat = AVPixelFormat(dstFormat);

    ConversionResources res;
    res.Packet = gFfmpeg.av_packet_alloc();
    res.Destination = gFfmpeg.av_frame_alloc();
    if (res.Packet == nullptr || res.Destination == nullptr) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed!"));
        return true;
    }
    // One context both scales from the source size and converts from the decoder's pixel format to
    // the target.
    res.Scaler = gFfmpeg.sws_getContext(frame->width, frame->height, decoder->pix_fmt, width, height,
                                        destinationFormat, kScaleFlags, nullptr, nullptr, nullptr);
    if (res.Scaler == nullptr) {
        LogFailure(wrapper, QStringLiteral("AVcodec: Failed!"));
        return true;
    }
    AVFrame* destination = res.Destination;
    // Rows aligned to 32 bytes; the buffer is owned by `res` from the next step on.
    if (gFfmpeg.av_image_alloc(destination->data, destination->linesize, width, height, destinationFormat, 32) < 0) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed!"));
        return true;
    }
    res.DestinationImage = true;
    destination->width = width;
    destination->height = height;
    destination->format = destinationFormat;
    // All source rows in one call, from row 0 to the frame's height.
    gFfmpeg.sws_scale(res.Scaler, frame->data, frame->linesize, 0, frame->height, destination->data,
                      destination->linesize);

    const AVCodec* encoder = gFfmpeg.avcodec_find_encoder(AVCodecID(CodecId::BMP));
    if (encoder == nullptr || (res.Encoder = gFfmpeg.avcodec_alloc_context3(encoder)) == nullptr) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed!"));
        return true;
    }
    res.Encoder->width = width;
    res.Encoder->height = height;
    res.Encoder->pix_fmt = destinationFormat;
    res.Encoder->codec_type = AVMEDIA_TYPE_VIDEO;
    // avcodec_open2 refuses a video encoder without a time base.
    res.Encoder->time_base = AVRational{1, 30};
    res.Encoder->bit_rate = 0;
    if (gFfmpeg.avcodec_open2(res.Encoder, encoder, nullptr) < 0) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed!"));
        return true;
    }
    // A frame that did not become a picture is a failure: answered as a
    // success, the sampler would go on with the previous picture and give
    // this file its fingerprint.
    if (wrapper.Encode(res.Encoder, res.Packet, destination) != 0)
        return true;
    if (res.Packet->data == nullptr || res.Packet->size <= 0) {
        LogFailure(wrapper, QStringLiteral("AVcodec failed! No picture encoded."));
        return true;
    }
    // Points into the packet, which `res` frees on return; every consumer below must be done with
    // it before then.
    const uint8_t* bmp = res.Packet->data;
    const size_t size = size_t(res.Packet->size);

    if (bitmap != nullptr) {
        // The bitmap is set to 24 bits before loading; a load error is logged with the item's text
        // when there is an item, and counts as a failure.
        bitmap->SetPixelFormat(pf24bit);
        try {
            bitmap->LoadFromBmp(bmp, size);
        } catch (const platform::PlatformError&) {
            const QString detail =
                wrapper.CurrentItem != nullptr ? wrapper.CurrentItem->GetLogText(2) : wrapper.LogText;
            AVCODEC_LOG("AVFrame2BMP", QStringLiteral("LoadFromBmp failed!"), LOG_ERROR, detail, -1);
            return true;
        }
    }

    bool failed = false;
    // Thumbnail and grid sampler both run even when the first one fails; either failure is
    // reported.
    if (mode == kFrameStillImage) {
        if ((flags & kFrameThumbnail) != 0)
            failed = CreateVideoThumbnail(wrapper, bmp, size);
        if ((flags & kFrameFingerprint) != 0 && FeedFrameConsumer(wrapper, decoder, bmp, size))
            failed = true;
    } else if (mode == kFrameVideo) {
        // A mode other than still image or video hands the picture to nobody and reports success.
        failed = FeedVideoConsumers(wrapper, frame, bmp, size, flags, check);
    }
    return failed;
}
