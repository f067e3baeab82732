#pragma once

#include "decode/AVcodecConsumers.h"
#include "platform/FfmpegLibraries.h"

#include <cstdint>

class TAVcodec;
class TBitmapEx;

// Turning decoded frames into the BMP files the rest of the program takes:
// to a caller's bitmap, the item's cached thumbnail and video stripe, the
// video hasher and the image grid sampler.

// How a frame is sized before it is handed on. The source's sides are
// divided by DivW and DivH; a result under MinW x MinH is raised to it,
// with bKeepAspect keeping the source's shape. A frame already smaller
// than the minimum keeps its own size: conversions never enlarge.
struct sScaleLimits {
    float DivW = 1.0F;
    float DivH = 1.0F;
    int32_t MinW = 0;
    int32_t MinH = 0;
    uint8_t bKeepAspect = 0;
};

// What a converted frame is.
enum : uint8_t {
    kFrameStillImage = 1,
    kFrameVideo = 2,
};

// What to do with it (combinable).
enum : uint8_t {
    kFrameFingerprint = 1, // still image: the frame consumer; video: the hasher
    kFrameThumbnail = 2,
    kFrameDarkCheck = 4, // video
    kFrameStripe = 8,    // video
};

// The destination size of a `width` x `height` frame under the limits
// (none: the frame's own size).
void ScaledFrameSize(int32_t width, int32_t height, const sScaleLimits* limits, int32_t& outWidth,
                     int32_t& outHeight);

// Scales and converts the frame to `dstFormat` (an AV_PIX_FMT_*, BGR24 or
// GRAY8) by point sampling, encodes it as a BMP file and hands it, by mode
// and flags, to `bitmap` (when given), the thumbnail, the stripe, the
// video hasher (writing `check`) or the frame consumer. False on success,
// true on failure, logged with the wrapper's log text; a frame that could
// not be encoded is a failure and reaches nobody. A thumbnail or stripe
// file that cannot be written throws ExceptionEx.
bool AVFrame2BMP(TAVcodec& wrapper, const AVCodecContext* decoder, const AVFrame* frame, uint8_t mode,
                 int32_t dstFormat, uint8_t flags, const sScaleLimits* limits, TFrameCheck* check, TBitmapEx* bitmap);

// The bits a pixel of the decoder's format takes: 24 for MJPEG whatever its
// format; 0 for unknown formats.
int32_t GetBitsPerPixel(int32_t codecId, int32_t pixelFormat);

// The clockwise display rotation of a picture stream in degrees (0, 90, 180
// or 270): the EXIF "Orientation" of the metadata, else its "rotate" tag
// (degrees), else the stream's display matrix; 0 without any.
int32_t GetStreamRotation(const AVStream* stream, const AVDictionary* metadata);
