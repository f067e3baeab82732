#include "decode/WaveTagCodecIds.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <gtest/gtest.h>

#include <utility>

TEST(WaveTagToCodecId, NamesTheCodecsOfWindowsMediaTags)
{
    const std::pair<uint16_t, uint32_t> table[] = {
        {0x0055, AV_CODEC_ID_MP3},      {0x0160, AV_CODEC_ID_WMAV1},    {0x0161, AV_CODEC_ID_WMAV2},
        {0x0162, AV_CODEC_ID_WMAV2},    {0x0163, AV_CODEC_ID_WMALOSSLESS}, {0x674F, AV_CODEC_ID_VORBIS},
        {0x6750, AV_CODEC_ID_VORBIS},   {0x6751, AV_CODEC_ID_VORBIS},   {0x676F, AV_CODEC_ID_VORBIS},
        {0x6770, AV_CODEC_ID_VORBIS},   {0x6771, AV_CODEC_ID_VORBIS},   {0x704F, AV_CODEC_ID_OPUS},
        {0x7361, AV_CODEC_ID_AMR_NB},   {0x7362, AV_CODEC_ID_AMR_WB},   {0x7363, AV_CODEC_ID_AMR_WB},
        {0xF1AC, AV_CODEC_ID_FLAC},
        // Tags no reader names, plain PCM and extensible among them.
        {0x0001, 0}, {0x0003, 0}, {0x0050, 0}, {0x0164, 0}, {0xFFFE, 0}, {0x0000, 0},
    };
    for (const auto& [tag, id] : table)
        EXPECT_EQ(WaveTagToCodecId(tag), id) << std::hex << tag;
    // The ids are FFmpeg's own, as the codec map stores them.
    EXPECT_EQ(WaveTagToCodecId(0x0161), 86024u);
}
