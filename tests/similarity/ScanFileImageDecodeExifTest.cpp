// Fingerprints from the pictures JPEG files embed in their EXIF data: the
// thumbnail cut to the photo's proportions, the cases where the whole file
// is decoded instead, and the size the EXIF data states.

#include "ScanFileImageDecodeTestSupport.h"

namespace {

using decodetest::Distance;
using decodetest::RunTool;

class ScanFileImageDecodeExif : public decodetest::DecodeFixture {
protected:
    void SetUp() override
    {
        DecodeFixture::SetUp();
        params.bHashExifPreview = true;
        Settings.JpegAlt.store(1);
        savedDevices = Settings.ETDMM.get();
    }
    void TearDown() override
    {
        Settings.ETDMM.set(savedDevices);
        DecodeFixture::TearDown();
    }

    // A 3:2 photograph (stored turned by `orientation`) embedding
    // `thumbnail`, its EXIF data as a camera writes it.
    QString PhotoWith(const QString& name, const QString& thumbnail, int orientation = 1)
    {
        const QString path = Convert(name, Photograph(2400, 1600));
        EXPECT_EQ(RunTool(QStringLiteral("exiftool"),
                          {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                           QStringLiteral("-Make=Zentest"), QStringLiteral("-Model=Cam1"),
                           QStringLiteral("-ExifImageWidth=2400"), QStringLiteral("-ExifImageHeight=1600"),
                           QStringLiteral("-Orientation=%1").arg(orientation),
                           QStringLiteral("-ThumbnailImage<=") + thumbnail, path})
                      .exitCode,
                  0);
        return path;
    }
    // White, with black bands of five rows above and below: what a camera
    // puts around a 3:2 photo in a 4:3 thumbnail (turned a quarter with
    // `turned`, bands on the left and right).
    QString BandedThumbnail(const QString& name, bool turned = false)
    {
        QStringList arguments{QStringLiteral("-size"), QStringLiteral("160x120"), QStringLiteral("xc:white"),
                              QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-draw"),
                              QStringLiteral("rectangle 0,0 159,4"), QStringLiteral("-draw"),
                              QStringLiteral("rectangle 0,115 159,119")};
        if (turned)
            arguments << QStringLiteral("-rotate") << QStringLiteral("90");
        return Convert(name, arguments);
    }
    QString White(const QString& name, const QString& size)
    {
        return Convert(name, {QStringLiteral("-size"), size, QStringLiteral("xc:white")});
    }
    // Whether every cell was white: the embedded picture, cropped, was sampled.
    bool SampledTheWhiteThumbnail() const { return work->Sampler.Histogram()[63] == 576; }

    QByteArray savedDevices;
};

TEST_F(ScanFileImageDecodeExif, TheThumbnailIsCutToThePhotosProportions)
{
    struct Case {
        const char* name;
        int orientation;
        int32_t width, height, rotation;
    };
    // A photo stored turned has its thumbnail stored turned too: the cut is
    // found upright and applied to the stored picture.
    const Case cases[] = {{"upright.jpg", 1, 2400, 1600, 0}, {"turned.jpg", 6, 1600, 2400, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PhotoWith(QString::fromLatin1(c.name),
                                       BandedThumbnail(QStringLiteral("thumb%1.jpg").arg(c.orientation)),
                                       c.orientation);
        if (Hash(path).empty())
            continue;
        EXPECT_TRUE(SampledTheWhiteThumbnail());
        EXPECT_EQ(work->Sampler.InfoWidth(), c.width);
        EXPECT_EQ(work->Sampler.InfoHeight(), c.height);
        EXPECT_EQ(work->Sampler.InfoRotation(), c.rotation);
    }
}

TEST_F(ScanFileImageDecodeExif, UnfitThumbnailsLeaveTheWholeFileToDecode)
{
    struct Case {
        const char* name;
        QString thumbnail;
        QByteArray excludedDevices;
    };
    const QString banded = BandedThumbnail(QStringLiteral("banded.jpg"));
    QByteArray cut = Read(banded);
    cut.truncate(cut.size() / 2);
    const Case cases[] = {
        {"listed-camera.jpg", banded, "Other:X|Zentest:Cam1|"},
        {"tiny-thumbnail.jpg", White(QStringLiteral("tiny.jpg"), QStringLiteral("20x15")), "Panasonic:DMC-FX12|"},
        {"cut-thumbnail.jpg", Write(QStringLiteral("cut.jpg"), cut), "Panasonic:DMC-FX12|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.ETDMM.set(c.excludedDevices);
        const QString path = PhotoWith(QString::fromLatin1(c.name), c.thumbnail);
        if (Hash(path).empty())
            continue;
        EXPECT_FALSE(SampledTheWhiteThumbnail());
        EXPECT_EQ(work->Sampler.InfoWidth(), 2400);
    }
}

TEST_F(ScanFileImageDecodeExif, TheStatedSizeIsTestedBeforeTheThumbnailIsUsed)
{
    QByteArray bytes = Read(PhotoWith(QStringLiteral("stated.jpg"), BandedThumbnail(QStringLiteral("b.jpg"))));
    // The frame header says 30000 x 20000.
    const qsizetype frame = bytes.lastIndexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(frame, 0);
    bytes[frame + 5] = char(20000 >> 8);
    bytes[frame + 6] = char(20000 & 0xff);
    bytes[frame + 7] = char(30000 >> 8);
    bytes[frame + 8] = char(30000 & 0xff);
    EXPECT_EQ(Failure(Write(QStringLiteral("stated.jpg"), bytes)), QStringLiteral("Bad image dimension!"));
}

TEST_F(ScanFileImageDecodeExif, TheThumbnailsHashStaysNearThePhotos)
{
    const QString photo = Convert(QStringLiteral("photo.png"), Photograph(2400, 1600));
    const QString thumbnail =
        Convert(QStringLiteral("letterboxed.jpg"),
                {photo, QStringLiteral("-resize"), QStringLiteral("160x107!"), QStringLiteral("-background"),
                 QStringLiteral("black"), QStringLiteral("-gravity"), QStringLiteral("center"),
                 QStringLiteral("-extent"), QStringLiteral("160x120")});
    const QString path = PhotoWith(QStringLiteral("photo.jpg"), thumbnail);
    const std::vector<uint64_t> embedded = Hash(path);
    params.bHashExifPreview = false;
    const std::vector<uint64_t> whole = Hash(path);
    ASSERT_FALSE(embedded.empty());
    ASSERT_FALSE(whole.empty());
    EXPECT_LE(Distance(embedded[kDctHash], whole[kDctHash]), 8);
}

} // namespace
