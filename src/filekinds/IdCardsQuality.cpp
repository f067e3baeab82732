#include "filekinds/IdCardsQuality.h"

#include "filekinds/IdCardsCard.h"

#define __STDC_CONSTANT_MACROS
extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// The stored number of an FFmpeg codec id; the build stops when the headers
// give that codec another number.
consteval uint32_t Checked(AVCodecID ffmpegId, uint32_t stored)
{
    if (uint32_t(ffmpegId) != stored)
        throw "FFmpeg renumbered a codec id";
    return stored;
}

#define ID(name, number) Checked(AV_CODEC_ID_##name, number)

} // namespace

float ImageFormatQualityFactor(uint16_t formatId) noexcept
{
    switch (formatId) {
    case FF_PNG:
    case FF_QOI:
        return 10.0f;
    case FF_BMP:
    case FF_ICO:
    case FF_PSD:
    case FF_CAMERA_RAW:
        return 1.0f;
    case FF_WEBP:
    case FF_HEIF:
    case FF_AVIF:
        return 0.9f;
    case FF_JPEG2000:
    case FF_JPEGXL:
        return 0.7f;
    case FF_GIF:
    case FF_IFF:
    case FF_PPM:
    case FF_PCX:
    case FF_TGA:
    case FF_PBM:
    case FF_SGI:
        return 0.1f;
    default:
        return 0.6f;
    }
}

float VideoCodecQualityFactor(uint32_t codecId) noexcept
{
    switch (codecId) {
    case ID(HUFFYUV, 25):
    case ID(FFV1, 33):
    case ID(MSRLE, 45):
    case ID(FFVHUFF, 67):
    case ID(LAGARITH, 146):
    case ID(MAGICYUV, 216):
    case ID(SHEERVIDEO, 217):
    case ID(YLC, 218):
        return 10.0f;
    case ID(RAWVIDEO, 13):
        return 1.0f;
    case ID(VP9, 167):
    case ID(HEVC, 173):
    case ID(VVC, 196):
    case ID(AV1, 226):
        return 0.9f;
    case ID(H264, 27):
    case ID(WMV3, 71):
    case ID(VP8, 139):
    case ID(VP7, 179):
        return 0.8f;
    case ID(MPEG4, 12):
    case ID(MSMPEG4V1, 14):
    case ID(MSMPEG4V2, 15):
    case ID(MSMPEG4V3, 16):
    case ID(WMV2, 18):
        return 0.7f;
    case ID(H261, 3):
    case ID(H263, 4):
    case ID(WMV1, 17):
    case ID(H263P, 19):
    case ID(H263I, 20):
    case ID(FLV1, 21):
    case ID(THEORA, 30):
    case ID(ASV1, 31):
    case ID(ASV2, 32):
    case ID(VP6, 91):
    case ID(VP6F, 92):
    case ID(VP6A, 106):
        return 0.5f;
    case ID(MPEG2VIDEO, 2):
        return 0.3f;
    case ID(MPEG1VIDEO, 1):
    case ID(RV10, 5):
    case ID(RV20, 6):
    case ID(MJPEG, 7):
    case ID(MJPEGB, 8):
    case ID(LJPEG, 9):
    case ID(DVVIDEO, 24):
    case ID(VP3, 29):
    case ID(MSVIDEO1, 46):
    case ID(RV30, 68):
    case ID(RV40, 69):
    case ID(VC1, 70):
    case ID(VP5, 90):
    case ID(VP4, 242):
        return 0.1f;
    default:
        return 0.6f;
    }
}

float AudioCodecQualityFactor(uint32_t codecId) noexcept
{
    // Every ADPCM codec, and every DPCM codec but the first (RoQ), including
    // those that later FFmpeg versions add at the end of their ranges.
    constexpr uint32_t kFirstAdpcm = ID(ADPCM_IMA_QT, 0x11000);
    constexpr uint32_t kLastAdpcm = 0x11033;
    constexpr uint32_t kFirstDpcm = ID(INTERPLAY_DPCM, 0x14001);
    constexpr uint32_t kLastDpcm = 0x14008;
    if ((codecId >= kFirstAdpcm && codecId <= kLastAdpcm) || (codecId >= kFirstDpcm && codecId <= kLastDpcm))
        return 0.3f;

    switch (codecId) {
    case ID(FLAC, 0x1500c):
    case ID(ALAC, 0x15010):
    case ID(APE, 0x15020):
    case ID(WMALOSSLESS, 0x15026):
        return 8.0f;
    case ID(PCM_F64BE, 0x10016):
    case ID(PCM_F64LE, 0x10017):
    case ID(PCM_S64LE, 0x1001f):
    case ID(PCM_S64BE, 0x10020):
        return 1.3f;
    case ID(PCM_S32LE, 0x10008):
    case ID(PCM_S32BE, 0x10009):
    case ID(PCM_U32LE, 0x1000a):
    case ID(PCM_U32BE, 0x1000b):
    case ID(PCM_F32BE, 0x10014):
    case ID(PCM_F32LE, 0x10015):
    case ID(PCM_S32LE_PLANAR, 0x1001d):
        return 1.2f;
    case ID(PCM_S24LE, 0x1000c):
    case ID(PCM_S24BE, 0x1000d):
    case ID(PCM_U24LE, 0x1000e):
    case ID(PCM_U24BE, 0x1000f):
    case ID(PCM_S24DAUD, 0x10010):
    case ID(PCM_S24LE_PLANAR, 0x1001c):
    case ID(PCM_F24LE, 0x10022):
        return 1.1f;
    case ID(PCM_S16LE, 0x10000):
    case ID(PCM_S16BE, 0x10001):
    case ID(PCM_U16LE, 0x10002):
    case ID(PCM_U16BE, 0x10003):
    case ID(PCM_MULAW, 0x10006):
    case ID(PCM_ALAW, 0x10007):
    case ID(PCM_ZORK, 0x10011):
    case ID(PCM_S16LE_PLANAR, 0x10012):
    case ID(PCM_DVD, 0x10013):
    case ID(PCM_BLURAY, 0x10018):
    case ID(PCM_LXF, 0x10019):
    case ID(S302M, 0x1001a):
    case ID(PCM_S16BE_PLANAR, 0x1001e):
    case ID(PCM_F16LE, 0x10021):
    case ID(PCM_VIDC, 0x10023):
    case ID(PCM_SGA, 0x10024):
        return 1.0f;
    case ID(AAC, 0x15002):
    case ID(VORBIS, 0x15005):
    case ID(WMAV2, 0x15008):
    case ID(WAVPACK, 0x15019):
    case ID(MUSEPACK7, 0x1501c):
    case ID(MUSEPACK8, 0x15022):
        return 0.9f;
    case ID(MP3, 0x15001):
    case ID(AC3, 0x15003):
    case ID(DTS, 0x15004):
    case ID(MP3ADU, 0x1500d):
    case ID(MP3ON4, 0x1500e):
    case ID(EAC3, 0x15028):
    case ID(OPUS, 0x1503c):
        return 0.7f;
    case ID(MP2, 0x15000):
    case ID(DVAUDIO, 0x15006):
    case ID(WMAV1, 0x15007):
    case ID(ATRAC9, 0x15058):
        return 0.5f;
    case ID(PCM_S8, 0x10004):
    case ID(PCM_U8, 0x10005):
    case ID(PCM_S8_PLANAR, 0x1001b):
    case ID(AMR_NB, 0x12000):
    case ID(AMR_WB, 0x12001):
    case ID(RA_144, 0x13000):
    case ID(RA_288, 0x13001):
    case ID(MACE3, 0x15009):
    case ID(MACE6, 0x1500a):
    case ID(ATRAC3, 0x1501f):
    case ID(ATRAC3P, 0x15027):
    case ID(ATRAC1, 0x1502e):
    case ID(ATRAC3AL, 0x15052):
    case ID(ATRAC3PAL, 0x15053):
        return 0.1f;
    default:
        return 0.6f;
    }
}
