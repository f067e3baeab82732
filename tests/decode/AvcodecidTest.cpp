#include "decode/Avcodecid.h"
#include "decode/AvcodecidServices.h"

#include <gtest/gtest.h>

#define __STDC_CONSTANT_MACROS
extern "C" {
#include <libavcodec/codec_id.h>
}

#include <map>
#include <string>

TEST(CodecNames, NamesAndKnownFlag)
{
    struct Case {
        int32_t id;
        const char* name;
        uint8_t known;
    };
    const Case cases[] = {
        {0, "NONE", 0},           {27, "H264", 1},           {201, "", 0},
        {266, "", 0},             {-1, "", 0},               {1, "MPEG1", 1},
        {40, "XAN WC3", 1},       {65554, "PCM S16LE PLANAR", 1}, {65567, "PCM S64LE", 1},
        {69655, "ADPCM IMA EA SEAD", 1}, {69671, "ADPCM IMA DAT4", 1}, {69676, "ADPCM ZORK", 1},
        {69679, "ADPCM IMA", 1},  {86068, "G723 1", 1},      {86118, "RKA", 1},
        {94208, "FIRST SUBTITLE", 1}, {94214, "HDMV PGS SUBTITLE", 1}, {98304, "FIRST UNKNOWN", 1},
        {135169, "WRAPPED AVFRAME", 1}, {265, "VQC", 1},      {196609, "ICO", 1},
        {196610, "RAW", 1},       {196611, "HEIF", 1},       {196612, "", 0},
    };
    for (const Case& c : cases) {
        uint8_t known = 7;
        EXPECT_EQ(GetCodecName(c.id, &known), QString::fromLatin1(c.name)) << c.id;
        EXPECT_EQ(known, c.known) << c.id;
    }
    EXPECT_EQ(GetCodecName(27, nullptr), QStringLiteral("H264")) << "the flag is optional";
}

TEST(CodecNames, Families)
{
    struct Case {
        bool video;
        int32_t id;
        uint8_t family;
        const char* name;
    };
    const Case cases[] = {
        {true, 0, 255, "None"},         {true, 150, 255, "None"},      {true, 242, 1, "VPx"},
        {true, 27, 5, "H264"},          {true, 146, 15, "LAGARITH:"},  {true, 194, 20, "AVS"},
        {true, 13, 22, "RAW"},          {false, 65542, 255, "None"},   {false, 65536, 3, "PCM (WAV)"},
        {false, 65570, 3, "PCM (WAV)"}, {false, 65571, 255, "None"},   {false, 65562, 255, "None"},
        {false, 86017, 0, "MP3"},       {false, 86050, 14, "MUSEPACK"}, {false, 86022, 15, "DV"},
        {false, 86051, 255, "None"},    // SPEEX
    };
    for (const Case& c : cases) {
        const uint8_t family = c.video ? GetVideoCodecFamily(c.id) : GetAudioCodecFamily(c.id);
        EXPECT_EQ(family, c.family) << c.id;
        EXPECT_EQ(c.video ? GetVideoCodecFamilyName(family) : GetAudioCodecFamilyName(family), QString::fromLatin1(c.name))
            << c.id;
    }
    EXPECT_EQ(GetVideoCodecFamilyName(2), QStringLiteral("APV"));
    EXPECT_EQ(GetVideoCodecFamilyName(19), QStringLiteral("RV60"));
    EXPECT_EQ(GetVideoCodecFamilyName(23), QString());
    EXPECT_EQ(GetAudioCodecFamilyName(16), QString());
    EXPECT_EQ(GetVideoCodecFamilyName(511), QStringLiteral("None")) << "low 8 bits only";
    EXPECT_EQ(GetAudioCodecFamilyName(256 + 5), QStringLiteral("AAC"));
}

TEST(CodecNames, ServicesForTheScanModel)
{
    InstallCodecFamilies();
    const TCodecFamilies* families = gCodecFamilies.load();
    ASSERT_NE(families, nullptr);
    EXPECT_EQ(families->VideoCodecFamily(173), 4);
    EXPECT_EQ(families->AudioCodecFamily(86018), 5);
    gCodecFamilies.store(nullptr);
}

// Every enumerator of the libavcodec header built against, as the header
// script lists them: the table has its number, under the identifier's name
// with blanks for underscores, or the table's own shorter name.
TEST(CodecNames, AgreeWithTheLibavcodecHeader)
{
    const std::map<std::string, std::string> renamed = {
        {"MPEG1VIDEO", "MPEG1"}, {"MPEG2VIDEO", "MPEG2"}, {"RAWVIDEO", "RAW"}, {"MSMPEG4V1", "MPEG4V1"},
        {"MSMPEG4V2", "MPEG4V2"}, {"MSMPEG4V3", "MPEG4V3"}, {"DVVIDEO", "DV"}, {"INTERPLAY_VIDEO", "INTERPLAY"},
        {"MSVIDEO1", "MS"}, {"TRUEMOTION1", "TRUEMOTION"}, {"VMDVIDEO", "VMD"}, {"MMVIDEO", "MM"},
        {"SMACKVIDEO", "SMACK"}, {"DSICINVIDEO", "DSICIN"}, {"TIERTEXSEQVIDEO", "TIERTEXSEQ"}, {"BMV_VIDEO", "BMV"},
        {"HNM4_VIDEO", "HNM4"}, {"AYUV", ""}, {"SIMBIOSIS_IMX", "SIMBIOSIS"}, {"RADIANCE_HDR", "RADIANCE"},
        {"ADPCM_IMA_APM", "ADPCM IMA"}, {"ADPCM_IMA_ALP", "ADPCM IMA"}, {"ADPCM_IMA_MTF", "ADPCM IMA"},
        {"ADPCM_IMA_CUNNING", "ADPCM IMA"}, {"ADPCM_IMA_MOFLEX", "ADPCM IMA"}, {"ADPCM_IMA_ACORN", "ADPCM IMA"},
        {"ACELP_KELVIN", "ACELP"}, {"MPEGH_3D_AUDIO", "MPEGH 3D"}, {"DVD_SUBTITLE", "FIRST SUBTITLE"},
        {"ARIB_CAPTION", "ARIB"}, {"TTF", "FIRST UNKNOWN"},
        // The marker of the audio range shares its number with PCM_S16LE.
        {"FIRST_AUDIO", "PCM S16LE"},
    };
    struct Enumerator {
        const char* identifier;
        int32_t id;
    };
    const Enumerator enumerators[] = {
#define ZT_HEADER_CODEC_ID(name) {#name, int32_t(AV_CODEC_ID_##name)},
#include "CodecIdHeaderList.inc"
#undef ZT_HEADER_CODEC_ID
    };
    ASSERT_GT(std::size(enumerators), 500u);
    for (const Enumerator& e : enumerators) {
        std::string expected = e.identifier;
        if (const auto it = renamed.find(expected); it != renamed.end())
            expected = it->second;
        else
            std::replace(expected.begin(), expected.end(), '_', ' ');
        EXPECT_EQ(GetCodecName(e.id).toStdString(), expected) << "AV_CODEC_ID_" << e.identifier << " = " << e.id;
    }
}
