#include "decode/AVcodecImage.h"
#include "decode/BitmapEx.h"
#include "decode/GetImage.h"
#include "decode/ScreenPicture.h"
#include "decode/Thumbnail2Image.h"
#include "filekinds/IdCardsCard.h"
#include "metadata/MediaInfo.h"
#include "metadata/MediaInfoReaders.h"
#include "metadata/MetadataImageDispatch.h"
#include "settings/Settings.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

// The readers the start-up connects, for one test.
class ConnectedReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        listed = Settings.ETDMM.get();
        ConnectMediaInfoReaders();
    }
    void TearDown() override
    {
        Settings.ETDMM.set(listed);
        SetExifPreviewScreenDecoder(nullptr);
        SetExifPreviewDecoder(nullptr);
        SetMediaMetadataReader(nullptr);
        SetPsdExifReader(nullptr);
        SetThumbnailRecordReader(nullptr);
        gGetFileRotation.store(nullptr);
    }

    QByteArray listed;
};

} // namespace

// A camera file's 160 x 120 preview, turned by orientation 6: for a screen it
// is decoded straight at the fraction that covers the box, turned the other
// way round; its pixels at full size are those of the bitmap loader's.
TEST_F(ConnectedReaders, PreviewsForAScreenAreDecodedAtTheFractionThatCoversIt)
{
    const QString camera = zt::test::testDataPath(QStringLiteral("media/camera-MM.jpg"));
    IdCard card;
    card.FT = FT_IMAGE;
    sGetImageOptions options;
    options.eCodec = 128;

    TBitmapEx bitmap;
    bitmap.SetPixelFormat(pf24bit);
    sGetImageResult expected;
    GetImage(expected, camera, &card, bitmap, &options);
    ASSERT_EQ(expected.Status, 1);
    ASSERT_EQ(bitmap.Width(), 160);

    const TScreenPicture full = LoadScreenPicture(camera, card, options, QSize());
    ASSERT_EQ(full.Status, 1);
    EXPECT_EQ(full.FullSize, QSize(160, 120));
    EXPECT_EQ(full.Rotation, expected.Rotation);
    EXPECT_EQ(full.Picture.convertToFormat(QImage::Format_RGB32), bitmap.ToQImage().convertToFormat(QImage::Format_RGB32));

    struct Case {
        QSize box;
        QSize decoded;
    };
    // Turned a quarter, the box is 30 wide and 40 high for the stored picture.
    const Case cases[] = {{{40, 30}, {40, 30}}, {{30, 40}, {40, 30}}, {{20, 80}, {40, 30}}, {{200, 200}, {160, 120}}};
    ASSERT_TRUE(expected.Rotation == 90 || expected.Rotation == 270);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.width() << "x" << c.box.height());
        const TScreenPicture reduced = LoadScreenPicture(camera, card, options, c.box);
        ASSERT_EQ(reduced.Status, 1);
        EXPECT_EQ(reduced.FullSize, QSize(160, 120));
        EXPECT_EQ(reduced.Picture.size(), c.decoded);
    }

    Settings.ETDMM.set(QByteArray("Maker:Model 7|"));
    EXPECT_EQ(LoadScreenPicture(camera, card, options, QSize(40, 30)).Status, 2);
}
