/*
 * Gives the bits per pixel of a decoded picture from its codec id and FFmpeg pixel format. A
 * compile-time table is filled from (format, bits) rows indexed by the enum value. Formats without
 * a row and values outside the table count 0. MJPEG is always counted as 24. Static assertions pin
 * the enum values and table entries the rows rely on, so a changed FFmpeg numbering fails the
 * build instead of shifting the stored values.
 */
#include "decode/AVcodecFrames.h"

#include "filekinds/IdCardsCodecIds.h"

#include <array>
#include <utility>

namespace {

// Bits per pixel of each pixel format, as FFmpeg 5.1 numbers them. Stored
// pictures were described with these values, so a few rows keep what the
// earlier table said even where FFmpeg would now count otherwise: NV21,
// YUV440P and YUVJ440P count 0, as every format from DRM_PRIME on does.
constexpr std::pair<AVPixelFormat, int32_t> kBitsPerPixelRows[] = {
    {AV_PIX_FMT_YUV420P, 12},
    {AV_PIX_FMT_YUYV422, 16},
    {AV_PIX_FMT_RGB24, 24},
    {AV_PIX_FMT_BGR24, 24},
    {AV_PIX_FMT_YUV422P, 16},
    {AV_PIX_FMT_YUV444P, 24},
    {AV_PIX_FMT_YUV410P, 9},
    {AV_PIX_FMT_YUV411P, 12},
    {AV_PIX_FMT_GRAY8, 8},
    {AV_PIX_FMT_MONOWHITE, 1},
    {AV_PIX_FMT_MONOBLACK, 1},
    {AV_PIX_FMT_PAL8, 8},
    {AV_PIX_FMT_YUVJ420P, 12},
    {AV_PIX_FMT_YUVJ422P, 16},
    {AV_PIX_FMT_YUVJ444P, 24},
    {AV_PIX_FMT_UYVY422, 16},
    {AV_PIX_FMT_UYYVYY411, 12},
    {AV_PIX_FMT_BGR8, 8},
    {AV_PIX_FMT_BGR4, 4},
    {AV_PIX_FMT_BGR4_BYTE, 4},
    {AV_PIX_FMT_RGB8, 8},
    {AV_PIX_FMT_RGB4, 4},
    {AV_PIX_FMT_RGB4_BYTE, 4},
    {AV_PIX_FMT_NV12, 12},
    {AV_PIX_FMT_NV21, 0},
    {AV_PIX_FMT_ARGB, 32},
    {AV_PIX_FMT_RGBA, 32},
    {AV_PIX_FMT_ABGR, 32},
    {AV_PIX_FMT_BGRA, 32},
    {AV_PIX_FMT_GRAY16BE, 16},
    {AV_PIX_FMT_GRAY16LE, 16},
    {AV_PIX_FMT_YUV440P, 0},
    {AV_PIX_FMT_YUVJ440P, 0},
    {AV_PIX_FMT_YUVA420P, 20},
    {AV_PIX_FMT_RGB48BE, 48},
    {AV_PIX_FMT_RGB48LE, 48},
    {AV_PIX_FMT_RGB565BE, 16},
    {AV_PIX_FMT_RGB565LE, 16},
    {AV_PIX_FMT_RGB555BE, 15},
    {AV_PIX_FMT_RGB555LE, 15},
    {AV_PIX_FMT_BGR565BE, 16},
    {AV_PIX_FMT_BGR565LE, 16},
    {AV_PIX_FMT_BGR555BE, 15},
    {AV_PIX_FMT_BGR555LE, 15},
    {AV_PIX_FMT_VAAPI, 0},
    {AV_PIX_FMT_YUV420P16LE, 24},
    {AV_PIX_FMT_YUV420P16BE, 24},
    {AV_PIX_FMT_YUV422P16LE, 32},
    {AV_PIX_FMT_YUV422P16BE, 32},
    {AV_PIX_FMT_YUV444P16LE, 48},
    {AV_PIX_FMT_YUV444P16BE, 48},
    {AV_PIX_FMT_DXVA2_VLD, 0},
    {AV_PIX_FMT_RGB444LE, 12},
    {AV_PIX_FMT_RGB444BE, 12},
    {AV_PIX_FMT_BGR444LE, 12},
    {AV_PIX_FMT_BGR444BE, 12},
    {AV_PIX_FMT_YA8, 16},
    {AV_PIX_FMT_BGR48BE, 48},
    {AV_PIX_FMT_BGR48LE, 48},
    {AV_PIX_FMT_YUV420P9BE, 13},
    {AV_PIX_FMT_YUV420P9LE, 13},
    {AV_PIX_FMT_YUV420P10BE, 15},
    {AV_PIX_FMT_YUV420P10LE, 15},
    {AV_PIX_FMT_YUV422P10BE, 20},
    {AV_PIX_FMT_YUV422P10LE, 20},
    {AV_PIX_FMT_YUV444P9BE, 27},
    {AV_PIX_FMT_YUV444P9LE, 27},
    {AV_PIX_FMT_YUV444P10BE, 30},
    {AV_PIX_FMT_YUV444P10LE, 30},
    {AV_PIX_FMT_YUV422P9BE, 18},
    {AV_PIX_FMT_YUV422P9LE, 18},
    {AV_PIX_FMT_GBRP, 24},
    {AV_PIX_FMT_GBRP9BE, 27},
    {AV_PIX_FMT_GBRP9LE, 27},
    {AV_PIX_FMT_GBRP10BE, 30},
    {AV_PIX_FMT_GBRP10LE, 30},
    {AV_PIX_FMT_GBRP16BE, 48},
    {AV_PIX_FMT_GBRP16LE, 48},
    {AV_PIX_FMT_YUVA422P, 24},
    {AV_PIX_FMT_YUVA444P, 32},
    {AV_PIX_FMT_YUVA420P9BE, 22},
    {AV_PIX_FMT_YUVA420P9LE, 22},
    {AV_PIX_FMT_YUVA422P9BE, 27},
    {AV_PIX_FMT_YUVA422P9LE, 27},
    {AV_PIX_FMT_YUVA444P9BE, 36},
    {AV_PIX_FMT_YUVA444P9LE, 36},
    {AV_PIX_FMT_YUVA420P10BE, 25},
    {AV_PIX_FMT_YUVA420P10LE, 25},
    {AV_PIX_FMT_YUVA422P10BE, 30},
    {AV_PIX_FMT_YUVA422P10LE, 30},
    {AV_PIX_FMT_YUVA444P10BE, 40},
    {AV_PIX_FMT_YUVA444P10LE, 40},
    {AV_PIX_FMT_YUVA420P16BE, 40},
    {AV_PIX_FMT_YUVA420P16LE, 40},
    {AV_PIX_FMT_YUVA422P16BE, 48},
    {AV_PIX_FMT_YUVA422P16LE, 48},
    {AV_PIX_FMT_YUVA444P16BE, 64},
    {AV_PIX_FMT_YUVA444P16LE, 64},
    {AV_PIX_FMT_VDPAU, 0},
    {AV_PIX_FMT_XYZ12LE, 36},
    {AV_PIX_FMT_XYZ12BE, 36},
    {AV_PIX_FMT_NV16, 16},
    {AV_PIX_FMT_NV20LE, 20},
    {AV_PIX_FMT_NV20BE, 20},
    {AV_PIX_FMT_RGBA64BE, 64},
    {AV_PIX_FMT_RGBA64LE, 64},
    {AV_PIX_FMT_BGRA64BE, 64},
    {AV_PIX_FMT_BGRA64LE, 64},
    {AV_PIX_FMT_YVYU422, 16},
    {AV_PIX_FMT_YA16BE, 32},
    {AV_PIX_FMT_YA16LE, 32},
    {AV_PIX_FMT_GBRAP, 32},
    {AV_PIX_FMT_GBRAP16BE, 64},
    {AV_PIX_FMT_GBRAP16LE, 64},
    {AV_PIX_FMT_QSV, 0},
    {AV_PIX_FMT_MMAL, 0},
    {AV_PIX_FMT_D3D11VA_VLD, 0},
    {AV_PIX_FMT_CUDA, 0},
    {AV_PIX_FMT_0RGB, 24},
    {AV_PIX_FMT_RGB0, 24},
    {AV_PIX_FMT_0BGR, 24},
    {AV_PIX_FMT_BGR0, 24},
    {AV_PIX_FMT_YUV420P12BE, 18},
    {AV_PIX_FMT_YUV420P12LE, 18},
    {AV_PIX_FMT_YUV420P14BE, 21},
    {AV_PIX_FMT_YUV420P14LE, 21},
    {AV_PIX_FMT_YUV422P12BE, 24},
    {AV_PIX_FMT_YUV422P12LE, 24},
    {AV_PIX_FMT_YUV422P14BE, 28},
    {AV_PIX_FMT_YUV422P14LE, 28},
    {AV_PIX_FMT_YUV444P12BE, 36},
    {AV_PIX_FMT_YUV444P12LE, 36},
    {AV_PIX_FMT_YUV444P14BE, 42},
    {AV_PIX_FMT_YUV444P14LE, 42},
    {AV_PIX_FMT_GBRP12BE, 36},
    {AV_PIX_FMT_GBRP12LE, 36},
    {AV_PIX_FMT_GBRP14BE, 42},
    {AV_PIX_FMT_GBRP14LE, 42},
    {AV_PIX_FMT_YUVJ411P, 12},
    {AV_PIX_FMT_BAYER_BGGR8, 8},
    {AV_PIX_FMT_BAYER_RGGB8, 8},
    {AV_PIX_FMT_BAYER_GBRG8, 8},
    {AV_PIX_FMT_BAYER_GRBG8, 8},
    {AV_PIX_FMT_BAYER_BGGR16LE, 16},
    {AV_PIX_FMT_BAYER_BGGR16BE, 16},
    {AV_PIX_FMT_BAYER_RGGB16LE, 16},
    {AV_PIX_FMT_BAYER_RGGB16BE, 16},
    {AV_PIX_FMT_BAYER_GBRG16LE, 16},
    {AV_PIX_FMT_BAYER_GBRG16BE, 16},
    {AV_PIX_FMT_BAYER_GRBG16LE, 16},
    {AV_PIX_FMT_BAYER_GRBG16BE, 16},
    {AV_PIX_FMT_XVMC, 0},
    {AV_PIX_FMT_YUV440P10LE, 20},
    {AV_PIX_FMT_YUV440P10BE, 20},
    {AV_PIX_FMT_YUV440P12LE, 24},
    {AV_PIX_FMT_YUV440P12BE, 24},
    {AV_PIX_FMT_AYUV64LE, 64},
    {AV_PIX_FMT_AYUV64BE, 64},
    {AV_PIX_FMT_VIDEOTOOLBOX, 0},
    {AV_PIX_FMT_P010LE, 15},
    {AV_PIX_FMT_P010BE, 15},
    {AV_PIX_FMT_GBRAP12BE, 48},
    {AV_PIX_FMT_GBRAP12LE, 48},
    {AV_PIX_FMT_GBRAP10BE, 40},
    {AV_PIX_FMT_GBRAP10LE, 40},
    {AV_PIX_FMT_MEDIACODEC, 0},
    {AV_PIX_FMT_GRAY12BE, 12},
    {AV_PIX_FMT_GRAY12LE, 12},
    {AV_PIX_FMT_GRAY10BE, 10},
    {AV_PIX_FMT_GRAY10LE, 10},
    {AV_PIX_FMT_P016LE, 24},
    {AV_PIX_FMT_P016BE, 24},
    {AV_PIX_FMT_D3D11, 0},
    {AV_PIX_FMT_GRAY9BE, 9},
    {AV_PIX_FMT_GRAY9LE, 9},
    {AV_PIX_FMT_GBRPF32BE, 96},
    {AV_PIX_FMT_GBRPF32LE, 96},
    {AV_PIX_FMT_GBRAPF32BE, 128},
    {AV_PIX_FMT_GBRAPF32LE, 128},
};

// One slot per enum value from 0 to 222. Values past the last row, from DRM_PRIME (179) on, keep
// the zero the table starts with.
constexpr int32_t kPixelFormatCount = 223;

// Runs at compile time. Each row writes its bits at the slot its format's enum value names. An
// index at or past kPixelFormatCount is not a constant expression, so it stops the build.
constexpr std::array<int32_t, kPixelFormatCount> MakeBitsPerPixelTable()
{
    // Value-initialised, so every slot no row writes holds 0.
    std::array<int32_t, kPixelFormatCount> table{};
    // Rows are applied in order, so if a format appeared twice the later row would win.
    for (const auto& [format, bits] : kBitsPerPixelRows)
        table[size_t(format)] = bits;
    return table;
}

// Built once at compile time, so the lookup below is a plain array read.
constexpr std::array<int32_t, kPixelFormatCount> kBitsPerPixel = MakeBitsPerPixelTable();

// The rows the stored values hang on.
static_assert(AV_PIX_FMT_YUV420P == 0 && AV_PIX_FMT_BGR24 == 3 && AV_PIX_FMT_GRAY8 == 8);
// NV21 at 24 and BGRA at 28 are the rows whose stored values the table reproduces; a renumbering
// here would move them.
static_assert(AV_PIX_FMT_NV21 == 24 && AV_PIX_FMT_BGRA == 28 && AV_PIX_FMT_RGB48LE == 35);
static_assert(AV_PIX_FMT_VAAPI == 44 && AV_PIX_FMT_DXVA2_VLD == 51);
static_assert(AV_PIX_FMT_GBRPF32BE == 175 && AV_PIX_FMT_GBRAPF32LE == 178 && AV_PIX_FMT_DRM_PRIME == 179);
// Pins the row count, so adding or dropping a row breaks the build until these checks are
// revisited.
static_assert(std::size(kBitsPerPixelRows) == 179);
// Spot checks of the built table. For example, slot 0 (YUV420P) holds 12 and slot 9 (MONOWHITE)
// holds 1.
static_assert(kBitsPerPixel[0] == 12 && kBitsPerPixel[1] == 16 && kBitsPerPixel[6] == 9 && kBitsPerPixel[9] == 1);
static_assert(kBitsPerPixel[11] == 8 && kBitsPerPixel[14] == 24 && kBitsPerPixel[24] == 0 && kBitsPerPixel[31] == 0);
// Slot 179 (DRM_PRIME) has no row and reads 0 from the zero fill.
static_assert(kBitsPerPixel[175] == 96 && kBitsPerPixel[178] == 128 && kBitsPerPixel[179] == 0);
// The caller's codec id is compared against the program's constant, which must equal FFmpeg's
// MJPEG id.
static_assert(CodecId::MJPEG == AV_CODEC_ID_MJPEG);

} // namespace

// The codec check comes before the range check, so an MJPEG stream gives 24 even with a pixel
// format of -1.
int32_t GetBitsPerPixel(int32_t codecId, int32_t pixelFormat)
{
    // MJPEG decoders answer a YUVJ format, yet the pictures are 24-bit.
    if (codecId == CodecId::MJPEG)
        return 24;
    // AV_PIX_FMT_NONE (-1) and any value of 223 or more give 0 rather than reading outside the
    // table.
    if (pixelFormat < 0 || pixelFormat >= kPixelFormatCount)
        return 0;
    // For example, pixelFormat 3 (BGR24) gives 24 and 24 (NV21) gives 0.
    return kBitsPerPixel[size_t(pixelFormat)];
}
