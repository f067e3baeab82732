/*
 * Declares, as compile-time int32_t constants in the CodecId namespace, the numeric FFmpeg codec
 * ids that the codec families refer to, in a video group and an audio group. Code compares them by
 * value only, so a name can be moved or added freely, but a changed value no longer matches the
 * ids already stored.
 */
#pragma once

#include "filekinds/IdCardsCodecIds.h"

// The further FFmpeg codec ids that the codec families name. Stored numbers,
// never renumbered: AvcodecidIds.cpp checks each against the libavcodec
// headers.
namespace CodecId {

// Video

inline constexpr int32_t MPEG1VIDEO = 1;
// The video ids are sparse: only the ids some family names are listed, so a gap between two
// numbers is not a free slot.
inline constexpr int32_t MPEG2VIDEO = 2;
inline constexpr int32_t H261 = 3;
inline constexpr int32_t H263 = 4;
inline constexpr int32_t MJPEGB = 8;
inline constexpr int32_t MPEG4 = 12;
inline constexpr int32_t RAWVIDEO = 13;
inline constexpr int32_t MSMPEG4V1 = 14;
inline constexpr int32_t MSMPEG4V2 = 15;
inline constexpr int32_t MSMPEG4V3 = 16;
inline constexpr int32_t WMV1 = 17;
inline constexpr int32_t WMV2 = 18;
inline constexpr int32_t H263P = 19;
inline constexpr int32_t H263I = 20;
inline constexpr int32_t DVVIDEO = 24;
inline constexpr int32_t HUFFYUV = 25;
inline constexpr int32_t VP3 = 29;
inline constexpr int32_t THEORA = 30;
inline constexpr int32_t FFV1 = 33;
inline constexpr int32_t FFVHUFF = 67;
inline constexpr int32_t WMV3 = 71;
inline constexpr int32_t AVS = 82;
inline constexpr int32_t VP5 = 90;
inline constexpr int32_t VP6 = 91;
inline constexpr int32_t VP6F = 92;
inline constexpr int32_t VP6A = 106;
inline constexpr int32_t LAGARITH = 146;
inline constexpr int32_t VP9 = 167;
inline constexpr int32_t VP7 = 179;
inline constexpr int32_t AVS3 = 194;
inline constexpr int32_t VP4 = 242;

// Audio

inline constexpr int32_t PCM_S16LE = 65536;
inline constexpr int32_t PCM_MULAW = 65542;
inline constexpr int32_t PCM_ALAW = 65543;
inline constexpr int32_t PCM_S24DAUD = 65552;
inline constexpr int32_t PCM_ZORK = 65553;
inline constexpr int32_t PCM_LXF = 65561;
inline constexpr int32_t S302M = 65562;
inline constexpr int32_t PCM_F24LE = 65570;
// The PCM ids listed all lie below 86016, where the compressed audio ids listed here begin.
inline constexpr int32_t MP2 = 86016;
inline constexpr int32_t MP3 = 86017;
inline constexpr int32_t AAC = 86018;
inline constexpr int32_t AC3 = 86019;
inline constexpr int32_t DTS = 86020;
inline constexpr int32_t VORBIS = 86021;
inline constexpr int32_t DVAUDIO = 86022;
inline constexpr int32_t WMAV1 = 86023;
inline constexpr int32_t WMAV2 = 86024;
inline constexpr int32_t FLAC = 86028;
inline constexpr int32_t MP3ADU = 86029;
inline constexpr int32_t MP3ON4 = 86030;
inline constexpr int32_t ALAC = 86032;
inline constexpr int32_t WAVPACK = 86041;
inline constexpr int32_t MUSEPACK7 = 86044;
inline constexpr int32_t APE = 86048;
inline constexpr int32_t MUSEPACK8 = 86050;
inline constexpr int32_t EAC3 = 86056;
inline constexpr int32_t OPUS = 86076;

} // namespace CodecId
