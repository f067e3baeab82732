#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsQuality.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

TEST(QualityFactorTest, ImageFormats)
{
    const std::pair<uint16_t, float> cases[] = {
        {FF_PNG, 10.0f}, {FF_QOI, 10.0f},      {FF_BMP, 1.0f},      {FF_ICO, 1.0f},    {FF_PSD, 1.0f},
        {FF_CAMERA_RAW, 1.0f}, {FF_WEBP, 0.9f}, {FF_HEIF, 0.9f},    {FF_AVIF, 0.9f},   {FF_JPEG2000, 0.7f},
        {FF_JPEGXL, 0.7f}, {FF_GIF, 0.1f},     {FF_IFF, 0.1f},      {FF_PPM, 0.1f},    {FF_PCX, 0.1f},
        {FF_TGA, 0.1f},  {FF_PBM, 0.1f},       {FF_SGI, 0.1f},      {FF_JPEG, 0.6f},   {FF_TIFF, 0.6f},
        {FF_IMAGE, 0.6f}, {FF_MKV, 0.6f},      {0, 0.6f},
    };
    for (const auto& [format, weight] : cases)
        EXPECT_EQ(ImageFormatQualityFactor(format), weight) << format;
}

TEST(QualityFactorTest, VideoCodecs)
{
    const std::pair<uint32_t, float> cases[] = {
        {25, 10.0f}, {33, 10.0f}, {45, 10.0f}, {67, 10.0f}, {146, 10.0f}, {216, 10.0f}, {217, 10.0f}, {218, 10.0f},
        {13, 1.0f},  {167, 0.9f}, {173, 0.9f}, {196, 0.9f}, {226, 0.9f},  {27, 0.8f},   {71, 0.8f},   {139, 0.8f},
        {179, 0.8f}, {12, 0.7f},  {14, 0.7f},  {15, 0.7f},  {16, 0.7f},   {18, 0.7f},   {3, 0.5f},    {4, 0.5f},
        {17, 0.5f},  {19, 0.5f},  {20, 0.5f},  {21, 0.5f},  {30, 0.5f},   {31, 0.5f},   {32, 0.5f},   {91, 0.5f},
        {92, 0.5f},  {106, 0.5f}, {2, 0.3f},   {1, 0.1f},   {5, 0.1f},    {6, 0.1f},    {7, 0.1f},    {8, 0.1f},
        {9, 0.1f},   {24, 0.1f},  {29, 0.1f},  {46, 0.1f},  {68, 0.1f},   {69, 0.1f},   {70, 0.1f},   {90, 0.1f},
        {242, 0.1f}, {0, 0.6f},   {243, 0.6f}, {10, 0.6f},  {0x15001, 0.6f},
    };
    for (const auto& [codec, weight] : cases)
        EXPECT_EQ(VideoCodecQualityFactor(codec), weight) << codec;
}

TEST(QualityFactorTest, AudioCodecs)
{
    const std::pair<uint32_t, float> cases[] = {
        {0x1500c, 8.0f}, {0x15010, 8.0f}, {0x15020, 8.0f}, {0x15026, 8.0f}, {0x10016, 1.3f}, {0x10017, 1.3f},
        {0x1001f, 1.3f}, {0x10020, 1.3f}, {0x10008, 1.2f}, {0x10009, 1.2f}, {0x1000a, 1.2f}, {0x1000b, 1.2f},
        {0x10014, 1.2f}, {0x10015, 1.2f}, {0x1001d, 1.2f}, {0x1000c, 1.1f}, {0x1000d, 1.1f}, {0x1000e, 1.1f},
        {0x1000f, 1.1f}, {0x10010, 1.1f}, {0x1001c, 1.1f}, {0x10022, 1.1f}, {0x10000, 1.0f}, {0x10001, 1.0f},
        {0x10002, 1.0f}, {0x10003, 1.0f}, {0x10006, 1.0f}, {0x10007, 1.0f}, {0x10011, 1.0f}, {0x10012, 1.0f},
        {0x10013, 1.0f}, {0x10018, 1.0f}, {0x10019, 1.0f}, {0x1001a, 1.0f}, {0x1001e, 1.0f}, {0x10021, 1.0f},
        {0x10023, 1.0f}, {0x10024, 1.0f}, {0x15002, 0.9f}, {0x15005, 0.9f}, {0x15008, 0.9f}, {0x15019, 0.9f},
        {0x1501c, 0.9f}, {0x15022, 0.9f}, {0x15001, 0.7f}, {0x15003, 0.7f}, {0x15004, 0.7f}, {0x1500d, 0.7f},
        {0x1500e, 0.7f}, {0x15028, 0.7f}, {0x1503c, 0.7f}, {0x15000, 0.5f}, {0x15006, 0.5f}, {0x15007, 0.5f},
        {0x15058, 0.5f}, {0x11000, 0.3f}, {0x11020, 0.3f}, {0x11033, 0.3f}, {0x11034, 0.6f}, {0x10fff, 0.6f},
        {0x14000, 0.6f}, {0x14001, 0.3f}, {0x14008, 0.3f}, {0x14009, 0.6f}, {0x10004, 0.1f}, {0x10005, 0.1f},
        {0x1001b, 0.1f}, {0x12000, 0.1f}, {0x12001, 0.1f}, {0x13000, 0.1f}, {0x13001, 0.1f}, {0x15009, 0.1f},
        {0x1500a, 0.1f}, {0x1501f, 0.1f}, {0x15027, 0.1f}, {0x1502e, 0.1f}, {0x15052, 0.1f}, {0x15053, 0.1f},
        {0, 0.6f},       {0x10025, 0.6f}, {27, 0.6f},
    };
    for (const auto& [codec, weight] : cases)
        EXPECT_EQ(AudioCodecQualityFactor(codec), weight) << std::hex << codec;
}

// The weights are single-precision values: 0.7 is just below 0.7, so a raw
// figure of 10 weighs 6 once the product is truncated, as the order has
// always compared it.
TEST(QualityFactorTest, WeightedFiguresTruncateAsSinglePrecision)
{
    const double weight = ImageFormatQualityFactor(FF_JPEGXL);
    EXPECT_EQ(int64_t(10 * weight), 6);
    EXPECT_EQ(weight, double(0.699999988079071044921875));
    EXPECT_EQ(int64_t(10 * double(VideoCodecQualityFactor(27))), 8);
    EXPECT_EQ(int64_t(1000 * double(AudioCodecQualityFactor(0x10004))), 100);
}
