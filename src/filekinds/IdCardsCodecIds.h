#pragma once

#include <cstdint>

// FFmpeg codec ids that the program names in its own tables. The numbers are
// stored in the cache (a file's codec) and in registry overrides, so they
// never change; IdCardsCodecIds.cpp checks each against the libavcodec
// headers the program is built with.
namespace CodecId {

inline constexpr int32_t NONE = 0;
inline constexpr int32_t RV10 = 5;
inline constexpr int32_t RV20 = 6;
inline constexpr int32_t MJPEG = 7;
inline constexpr int32_t H264 = 27;
inline constexpr int32_t PNG = 61;
inline constexpr int32_t PPM = 62;
inline constexpr int32_t PBM = 63;
inline constexpr int32_t RV30 = 68;
inline constexpr int32_t RV40 = 69;
inline constexpr int32_t VC1 = 70;
inline constexpr int32_t BMP = 78;
inline constexpr int32_t JPEG2000 = 88;
inline constexpr int32_t TARGA = 93;
inline constexpr int32_t TIFF = 96;
inline constexpr int32_t GIF = 97;
inline constexpr int32_t SGI = 101;
inline constexpr int32_t PCX = 109;
inline constexpr int32_t IFF_ILBM = 136;
inline constexpr int32_t VP8 = 139;
inline constexpr int32_t WEBP = 171;
inline constexpr int32_t HEVC = 173;
inline constexpr int32_t AVS2 = 192;
inline constexpr int32_t VVC = 196;
inline constexpr int32_t PSD = 219;
inline constexpr int32_t AV1 = 226;
inline constexpr int32_t JPEGXL = 259;
inline constexpr int32_t QOI = 260;

// The program's own image codecs, above FFmpeg's range.
inline constexpr int32_t ICO = 196609;
inline constexpr int32_t CAMERA_RAW = 196610;
inline constexpr int32_t HEIF = 196611;

} // namespace CodecId
