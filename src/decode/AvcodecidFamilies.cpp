#include "decode/Avcodecid.h"

#include "decode/AvcodecidIds.h"

namespace {

constexpr const char* kVideoFamilyNames[] = {
    "AV1",  "VPx",   "APV",      "H266 (VVC)", "H265 (HEVC)", "H264",    "H263", "MPEG4", "H261", "VC1", "THEORA", "WMV",
    "MPEG1", "MPEG2", "FFV1",    "LAGARITH:",  "HUFFYUV",     "DV",      "RVx0", "RV60",  "AVS",  "MJPEG", "RAW",
};

constexpr const char* kAudioFamilyNames[] = {
    "MP3", "MP2", "FLAC", "PCM (WAV)", "ALAC", "AAC", "EAC3", "AC3", "DTS", "WMA", "VORBIS", "OPUS", "WAVPACK", "APE",
    "MUSEPACK", "DV",
};

} // namespace

uint8_t GetVideoCodecFamily(int32_t codecId)
{
    using namespace CodecId;
    switch (codecId) {
    case AV1:
        return 0;
    case VP3:
    case VP5:
    case VP6:
    case VP6F:
    case VP6A:
    case VP8:
    case VP9:
    case VP7:
    case VP4:
        return 1;
    case VVC:
        return 3;
    case HEVC:
        return 4;
    case H264:
        return 5;
    case H263:
    case H263P:
    case H263I:
        return 6;
    case MPEG4:
    case MSMPEG4V1:
    case MSMPEG4V2:
    case MSMPEG4V3:
        return 7;
    case H261:
        return 8;
    case VC1:
        return 9;
    case THEORA:
        return 10;
    case WMV1:
    case WMV2:
    case WMV3:
        return 11;
    case MPEG1VIDEO:
        return 12;
    case MPEG2VIDEO:
        return 13;
    case FFV1:
        return 14;
    case LAGARITH:
        return 15;
    case HUFFYUV:
    case FFVHUFF:
        return 16;
    case DVVIDEO:
        return 17;
    case RV10:
    case RV20:
    case RV30:
    case RV40:
        return 18;
    case AVS:
    case AVS2:
    case AVS3:
        return 20;
    case MJPEG:
    case MJPEGB:
        return 21;
    case RAWVIDEO:
        return 22;
    default:
        return CodecFamily::kNone;
    }
}

uint8_t GetAudioCodecFamily(int32_t codecId)
{
    using namespace CodecId;
    switch (codecId) {
    case MP3:
    case MP3ADU:
    case MP3ON4:
        return 0;
    case MP2:
        return 1;
    case FLAC:
        return 2;
    // The PCM run less the companded, DAUD, Zork, LXF and S302M codecs.
    case PCM_MULAW:
    case PCM_ALAW:
    case PCM_S24DAUD:
    case PCM_ZORK:
    case PCM_LXF:
    case S302M:
        return CodecFamily::kNone;
    case ALAC:
        return 4;
    case AAC:
        return 5;
    case EAC3:
        return 6;
    case AC3:
        return 7;
    case DTS:
        return 8;
    case WMAV1:
    case WMAV2:
        return 9;
    case VORBIS:
        return 10;
    case OPUS:
        return 11;
    case WAVPACK:
        return 12;
    case APE:
        return 13;
    case MUSEPACK7:
    case MUSEPACK8:
        return 14;
    case DVAUDIO:
        return 15;
    default:
        return codecId >= PCM_S16LE && codecId <= PCM_F24LE ? 3 : CodecFamily::kNone;
    }
}

QString GetVideoCodecFamilyName(int32_t familyCode)
{
    const uint8_t code = uint8_t(familyCode);
    if (code == CodecFamily::kNone)
        return QStringLiteral("None");
    return code < std::size(kVideoFamilyNames) ? QString::fromLatin1(kVideoFamilyNames[code]) : QString();
}

QString GetAudioCodecFamilyName(int32_t familyCode)
{
    const uint8_t code = uint8_t(familyCode);
    if (code == CodecFamily::kNone)
        return QStringLiteral("None");
    return code < std::size(kAudioFamilyNames) ? QString::fromLatin1(kAudioFamilyNames[code]) : QString();
}
