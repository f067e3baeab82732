#include "ImageContainers.h"

#include "metadata/MediaInfoScanItem.h"

#include "model/ScanItemTestSupport.h"

#include <gtest/gtest.h>

namespace {

using metadatatest::containerPath;

// The program's services as far as the file metadata goes.
class MetadataOnlyServices final : public TMediaInfoServices {
public:
    void RetrieveImageInfo(TScanItem&, TAVcodec*, const std::atomic<bool>*) override {}
    void RetrieveVideoInfo(TScanItem&, TAVcodec*, const std::atomic<bool>*) override {}
    void RetrieveAudioInfo(TScanItem&, TAudioInfoData*) override {}
    std::shared_ptr<sVideoSegments> ComputeVideoSegments(uint32_t) override { return nullptr; }
};

class MediaInfoScanItemTest : public scanitemtest::ScanItemFixture {};

TEST_F(MediaInfoScanItemTest, ImageMetadataComesFromTheCardsReader)
{
    const QString folder = metadatatest::imageContainersFolder();
    const auto item = Make(folder, QStringLiteral("exif.jpg"));
    ASSERT_NE(item->Card, nullptr);
    ASSERT_EQ(item->Card->Metadata, uint32_t(eCodecImageMetadata));
    MetadataOnlyServices services;
    // The scan item's image request: GPS, camera model, serial number, date.
    const TFileMetadata read = services.ReadFileMetadata(*item, containerPath(QStringLiteral("exif.jpg")), 0x02000700);
    EXPECT_EQ(read.CameraModel, QStringLiteral("Model X"));
    EXPECT_TRUE(read.CameraSerial.isEmpty());
    EXPECT_EQ(read.DateTaken, (1714979289ULL + 11644473600ULL) * 10000000ULL);
    // No position: the unknown values, as the criteria read them.
    EXPECT_EQ(read.Latitude, -32768.0f);
    EXPECT_EQ(read.Longitude, -32768.0f);
    EXPECT_EQ(read.Altitude, 0x8000);
    EXPECT_TRUE(read.Title.isEmpty());
}

} // namespace
