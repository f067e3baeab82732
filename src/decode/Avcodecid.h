#pragma once

#include <QString>

#include <cstdint>

// FFmpeg codec ids as the user sees them: short upper-case names, and the
// families of video and audio codecs that the codec criterion compares.
// Ids follow libavcodec's numbering (that of FFmpeg 6.0; the ids the 5.1
// headers declare are checked against them at build time), plus the
// program's own ids for pictures without an FFmpeg codec.

namespace CodecFamily {
// Neither a video nor an audio family.
inline constexpr uint8_t kNone = 255;
} // namespace CodecFamily

// The codec's name ("H264", "PCM S16LE", "ICO"); an empty text for ids
// without one. `known`, when given, is set to 1 for a named id other than
// 0 ("NONE") and to 0 otherwise.
QString GetCodecName(int32_t codecId, uint8_t* known = nullptr);

// The family code of a codec id; CodecFamily::kNone for the others.
uint8_t GetVideoCodecFamily(int32_t codecId);
uint8_t GetAudioCodecFamily(int32_t codecId);

// The family's name, "None" for 255, an empty text for codes no family has.
// Only the low 8 bits of the code count.
QString GetVideoCodecFamilyName(int32_t familyCode);
QString GetAudioCodecFamilyName(int32_t familyCode);
