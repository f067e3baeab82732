/*
 * Tests LoadScreenPicture, which decodes a picture for the screen by codec code and box, against
 * the viewer's path through GetImage and against Qt's smooth scaling, along with ScreenJpegScale
 * and ScreenFitSize, which pick the JPEG scale and the fitted size. A JPEG larger than its box is
 * decoded at a reduced libjpeg scale, a HEIF is shrunk to the fit, and an empty box gives the full
 * size. Each result carries a Status, 1 for a picture and 3 for a refused file, and the full size
 * beside the picture.
 */
#include "DecodeTestSupport.h"

#include "decode/Heif.h"
#include "decode/ScreenPicture.h"
#include "filekinds/IdCardsCard.h"
#include "platform/JpegImage.h"
#include "support/TempHome.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString data(const char* name)
{
    return zt::test::testDataPath(QStringLiteral("decode/") + QLatin1String(name));
}

sGetImageOptions viewerOptions(uint32_t code)
{
    sGetImageOptions o;
    // Previews are off, so the decoders themselves are compared.
    o.bPreviewFirst = 0;
    o.bPreviewAllowed = 0;
    o.eCodec = code;
    o.bPremultiplyAlpha = 1;
    return o;
}

// GetImage's picture, as the viewer turned it into a picture before.
QImage throughGetImage(const QString& path, const IdCard& card, const sGetImageOptions& o)
{
    TBitmapEx bitmap;
    // A card marked transparent asks for 32-bit with defined alpha, any other for 24-bit with
    // alpha ignored.
    bitmap.SetPixelFormat(card.Transparent != 0 ? pf32bit : pf24bit);
    bitmap.SetAlphaFormat(card.Transparent != 0 ? afDefined : afIgnored);
    sGetImageResult result;
    GetImage(result, path, &card, bitmap, &o);
    EXPECT_EQ(result.Status, 1) << path.toStdString();
    // Converted to premultiplied ARGB32, pictures from different formats compare as plain pixels.
    return bitmap.ToQImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST(ScreenPicture, JpegScaleIsTheLargestDenominatorThatStillCoversTheFit)
{
    struct Case {
        QSize full;
        QSize box;
        bool quarterTurn;
        int scale;
    };
    // Each scale is the largest of 1, 2, 4 and 8 whose reduced size still covers the picture's fit
    // in the box; the turned case fits the upright sides.
    const Case cases[] = {
        // 1620 x 1080 wanted: 1/2 gives 3000 x 2000, 1/4 too little.
        {{6000, 4000}, {1920, 1080}, false, 2},
        // Upright 720 x 1080, stored 1080 x 720: 1/4 gives 1500 x 1000.
        {{6000, 4000}, {1920, 1080}, true, 4},
        // 3240 x 2160 wanted: only the full size covers it.
        {{6000, 4000}, {3840, 2160}, false, 1},
        // A panorama fits by its width alone.
        {{16000, 1000}, {1920, 1080}, false, 8},
        // Exactly an eighth, and an eighth rounded up as libjpeg rounds it.
        {{4000, 3000}, {500, 375}, false, 8},
        {{4001, 3001}, {500, 375}, false, 8},
        {{4000, 3000}, {600, 450}, false, 4},
        // Pictures that fit, and no box: the full size.
        {{640, 480}, {1920, 1080}, false, 1},
        {{6000, 4000}, {}, false, 1},
    };
    // For 4001 x 3001 an eighth rounded up is 501 x 376, covering 500 x 375; for the 600 x 450 box
    // an eighth, 500 x 375, is too small, so 1/4 wins. The panorama fits as 1920 x 120, which its
    // eighth, 2000 x 125, covers.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.full.width() << "x" << c.full.height() << " in " << c.box.width() << "x"
                                        << c.box.height() << (c.quarterTurn ? " turned" : ""));
        EXPECT_EQ(ScreenJpegScale(c.full, c.box, c.quarterTurn), c.scale);
    }
}

// Each decoder of its own gives the pixels GetImage gives, without a box.
TEST(ScreenPicture, FullSizePicturesAreGetImagesPixels)
{
    zt::test::TempHome home;
    struct Case {
        uint32_t code;
        const char* file;
        uint8_t transparent;
    };
    // The HEIF case is added only when libheif loads, so the test still runs without it.
    std::vector<Case> cases = {
        {4, "pattern.jpg", 0}, {4, "pattern-progressive.jpg", 0}, {1, "pattern.png", 1}, {1, "pattern.png", 0},
        {8, "pattern.gif", 1}, {64, "pattern.png", 0},            {2, "pattern.bmp", 0},
    };
    if (heif::LoadRessources() == 0)
        cases.push_back({256, "turn1.heic", 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.file);
        IdCard card;
        card.FT = FT_IMAGE;
        card.Transparent = c.transparent;
        const sGetImageOptions o = viewerOptions(c.code);
        // An empty QSize is no box: the picture comes at full size, equal to FullSize.
        const TScreenPicture loaded = LoadScreenPicture(data(c.file), card, o, QSize());
        ASSERT_EQ(loaded.Status, 1);
        EXPECT_EQ(loaded.FullSize, loaded.Picture.size());
        const QImage expected = throughGetImage(data(c.file), card, o);
        // In the same format as the GetImage picture, the two must be equal pixel for pixel.
        EXPECT_EQ(loaded.Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
}

TEST(ScreenPicture, AJpegLargerThanTheBoxIsDecodedReducedWithItsFullSize)
{
    zt::test::TempHome home;
    QTemporaryDir dir;
    // A gradient, whose reduction is the gradient at a quarter of the size.
    QImage source(400, 240, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 255 / 399, y * 255 / 239, 128));
    const QByteArray jpeg = platform::JpegImage::Encode(source.constBits(), source.bytesPerLine(), source.width(),
                                                        source.height(), 4, 95);
    const QString path = dir.path() + QStringLiteral("/gradient.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    IdCard card;
    card.FT = FT_IMAGE;
    const TScreenPicture loaded = LoadScreenPicture(path, card, viewerOptions(4), QSize(100, 100));
    ASSERT_EQ(loaded.Status, 1);
    EXPECT_EQ(loaded.FullSize, QSize(400, 240));
    EXPECT_EQ(loaded.Picture.size(), QSize(100, 60));
    // A picture without alpha comes back as RGB32.
    EXPECT_EQ(loaded.Picture.format(), QImage::Format_RGB32);
    const QImage expected = source.scaled(100, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb a = loaded.Picture.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // The reduced decode may differ from Qt's smooth scaling of the source by at most 8 per
    // channel.
    EXPECT_LE(worst, 8);
}

TEST(ScreenPicture, AHeifLargerThanTheBoxIsShrunkToItsFitAsItsRowsAreConverted)
{
    zt::test::TempHome home;
    if (heif::LoadRessources() != 0)
        GTEST_SKIP() << "libheif is not installed";
    IdCard card;
    card.FT = FT_IMAGE;
    const TScreenPicture full = LoadScreenPicture(data("turn1.heic"), card, viewerOptions(256), QSize());
    ASSERT_EQ(full.Status, 1);
    // A third of the width against half the height makes the width the limit, so both sides shrink
    // to about a third.
    const QSize box(full.Picture.width() / 3, full.Picture.height() / 2);
    const TScreenPicture reduced = LoadScreenPicture(data("turn1.heic"), card, viewerOptions(256), box);
    ASSERT_EQ(reduced.Status, 1);
    EXPECT_EQ(reduced.FullSize, full.Picture.size());
    const QSize fit = ScreenFitSize(full.Picture.size(), box, false);
    ASSERT_EQ(reduced.Picture.size(), fit);
    EXPECT_LE(fit.width(), box.width());
    EXPECT_LE(fit.height(), box.height());
    const QImage expected = full.Picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 0; y < fit.height(); ++y)
        for (int x = 0; x < fit.width(); ++x) {
            const QRgb a = reduced.Picture.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // Shrinking while the rows are converted stays within 3 per channel of Qt's smooth scaling of
    // the full picture.
    EXPECT_LE(worst, 3);
}

TEST(ScreenPicture, FilesTheDecodersRefuseAnswer3)
{
    zt::test::TempHome home;
    QTemporaryDir dir;
    const QString text = dir.path() + QStringLiteral("/notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture\n");
    file.close();
    // A JPEG cut short is refused, not padded grey.
    const QByteArray whole = decodetest::fixture(QStringLiteral("pattern.jpg"));
    const QString cut = dir.path() + QStringLiteral("/cut.jpg");
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(whole.left(whole.size() / 2));
    cutFile.close();
    // The answer is ignored: under code 256 the text file must give 3 whether or not libheif
    // loaded.
    heif::LoadRessources();
    IdCard card;
    card.FT = FT_IMAGE;
    // Each decoder code must refuse the text file with Status 3 and a null picture, even with a
    // box given.
    for (const uint32_t code : {4u, 1u, 8u, 64u, 256u}) {
        SCOPED_TRACE(code);
        const TScreenPicture loaded = LoadScreenPicture(text, card, viewerOptions(code), QSize(100, 100));
        EXPECT_EQ(loaded.Status, 3);
        EXPECT_TRUE(loaded.Picture.isNull());
    }
    // Half a JPEG answers 3 instead of a picture with its missing part filled.
    EXPECT_EQ(LoadScreenPicture(cut, card, viewerOptions(4), QSize()).Status, 3);
}
