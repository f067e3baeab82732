// Fingerprints of pictures decoded by the route their card names: every
// route binds the picture bottom row first, a photograph gives nearly the
// same hash in every format, unusable sizes fail, and the EXIF angle turns
// the routes that take it.

#include "ScanFileImageDecodeTestSupport.h"

#include "decode/MediaInfoRecord.h"
#include "similarity/ScanFileImageDecodeMethods.h"
#include "similarity/ScanMediaItem.h"

#include <QtEndian>

namespace {

using decodetest::Distance;
using decodetest::RunTool;

void AppendLittle(QByteArray& bytes, uint32_t value, int size)
{
    for (int k = 0; k < size; ++k)
        bytes.append(char((value >> (8 * k)) & 0xff));
}

// A camera RAW container as small as it gets: a TIFF header marked CR2
// whose first directory states the size and holds a JPEG preview.
QByteArray CraftedCr2(const QByteArray& jpeg, uint32_t width, uint32_t height)
{
    QByteArray bytes("II*\0\x10\0\0\0CR\x02\0\0\0\0\0", 16);
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const uint32_t jpegOffset = 96;
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {259, 3, 6},
                             {274, 3, 1},     {513, 4, jpegOffset}, {514, 4, uint32_t(jpeg.size())}};
    AppendLittle(bytes, std::size(entries), 2);
    for (const Entry& e : entries) {
        AppendLittle(bytes, e.tag, 2);
        AppendLittle(bytes, e.type, 2);
        AppendLittle(bytes, 1, 4);
        AppendLittle(bytes, e.value, 4);
    }
    AppendLittle(bytes, 0, 4);
    bytes.append(QByteArray(int(jpegOffset) - bytes.size(), '\0'));
    return bytes + jpeg;
}

// A PNG signature and header declaring any size, with no picture behind it.
QByteArray PngHeader(uint32_t width, uint32_t height)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const uint32_t v : {width, height})
        AppendLittle(bytes, qToBigEndian(v), 4);
    bytes.append(char(8)).append(char(2)).append(QByteArray(7, 0));
    return bytes;
}

class ScanFileImageDecode : public decodetest::DecodeFixture {
protected:
    QString Heic(const QString& name, const QString& png, const QString& quality = QStringLiteral("95"))
    {
        const QString path = PathOf(name);
        EXPECT_EQ(RunTool(QStringLiteral("heif-enc"), {QStringLiteral("-q"), quality,
                                                        QStringLiteral("-o"), path, png})
                      .exitCode,
                  0);
        return path;
    }
    // ImageMagick marks its TGA bottom-up over rows written top-down.
    QString Targa(const QString& name, const QString& png)
    {
        const QString path = PathOf(name);
        EXPECT_EQ(RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                     png, path})
                      .exitCode,
                  0);
        return path;
    }
    QString SetOrientation(const QString& path, int orientation)
    {
        EXPECT_EQ(RunTool(QStringLiteral("exiftool"),
                          {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                           QStringLiteral("-Orientation=%1").arg(orientation), path})
                      .exitCode,
                  0);
        return path;
    }
};

TEST_F(ScanFileImageDecode, EveryCardKindSamplesItsPictureBottomRowFirst)
{
    const QStringList picture = HalfWhiteHalfBlack(240, 160);
    const QString png = Convert(QStringLiteral("half.png"), picture, QStringLiteral("PNG24:"));
    const QString jpegPreview = Convert(QStringLiteral("preview.jpg"), picture);
    // An animation whose second frame is upside down: the first one counts.
    const QString flipped = Convert(QStringLiteral("flipped.gif"), picture + QStringList{QStringLiteral("-flip")});
    const QString first = Convert(QStringLiteral("first.gif"), picture);
    struct Case {
        QString path;
        int32_t jpegAlt;
        int32_t infoBits; // -1: as the decoder reports it
    };
    const std::vector<Case> cases = {
        {png, 0, 24},
        {Convert(QStringLiteral("palette.png"), picture, QStringLiteral("PNG8:")), 0, 8},
        {Convert(QStringLiteral("half.bmp"), picture, QStringLiteral("BMP3:")), 0, 24},
        // Sampled as 24 bits, it keeps its own depth in the information.
        {Convert(QStringLiteral("palette.bmp"), picture + QStringList{QStringLiteral("-type"), QStringLiteral("Palette")},
                 QStringLiteral("BMP3:")),
         0, 8},
        {Convert(QStringLiteral("half.gif"), picture), 0, 8},
        {Convert(QStringLiteral("animated.gif"), {QStringLiteral("-delay"), QStringLiteral("10"), first, flipped,
                                                  QStringLiteral("-loop"), QStringLiteral("0")}),
         0, 8},
        {Convert(QStringLiteral("ffmpeg.jpg"), picture), 0, -1},
        {Convert(QStringLiteral("libjpeg.jpg"), picture + QStringList{QStringLiteral("-type"), QStringLiteral("TrueColor")}),
         1, 24},
        {Convert(QStringLiteral("grey.jpg"), picture), 1, 8},
        {Convert(QStringLiteral("half.tif"), picture), 0, 24},
        {Convert(QStringLiteral("half.webp"), picture), 0, -1},
        {Convert(QStringLiteral("lossless.webp"),
                 picture + QStringList{QStringLiteral("-define"), QStringLiteral("webp:lossless=true")}),
         0, -1},
        {Convert(QStringLiteral("alpha.webp"), picture + QStringList{QStringLiteral("-alpha"), QStringLiteral("set")}), 0,
         -1},
        {Targa(QStringLiteral("half.tga"), png), 0, -1},
        {Convert(QStringLiteral("half.ico"), picture), 0, -1},
        {Heic(QStringLiteral("half.heic"), png), 0, 24},
        // The desktop's picture of a camera RAW file: its embedded preview.
        {Write(QStringLiteral("half.cr2"), CraftedCr2(Read(jpegPreview), 240, 160)), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Settings.JpegAlt.store(c.jpegAlt);
        const std::vector<uint64_t> hashes = Hash(c.path);
        if (hashes.empty())
            continue;
        EXPECT_TRUE(DarkBelow());
        EXPECT_EQ(work->Sampler.InfoWidth(), 240);
        EXPECT_EQ(work->Sampler.InfoHeight(), 160);
        if (c.infoBits >= 0) {
            EXPECT_EQ(work->Sampler.InfoBitsPerPixel(), c.infoBits);
        }
        // Half the cells black, half white, whatever the compression did at the edge.
        EXPECT_EQ(hashes[kHistogramHash] & (uint64_t(1) | uint64_t(1) << 63), uint64_t(1) | uint64_t(1) << 63);
    }
}

TEST_F(ScanFileImageDecode, APhotographKeepsItsHashInEveryFormat)
{
    const QStringList photograph = Photograph(640, 480);
    const QString png = Convert(QStringLiteral("photo.png"), photograph, QStringLiteral("PNG24:"));
    const std::vector<uint64_t> reference = Hash(png);
    ASSERT_FALSE(reference.empty());
    struct Case {
        QString path;
        int32_t jpegAlt;
    };
    const QStringList q95{QStringLiteral("-quality"), QStringLiteral("95")};
    const std::vector<Case> cases = {
        {Convert(QStringLiteral("photo.bmp"), photograph, QStringLiteral("BMP3:")), 0},
        {Convert(QStringLiteral("photo.tif"), photograph), 0},
        {Convert(QStringLiteral("ffmpeg.jpg"), photograph + q95), 0},
        {Convert(QStringLiteral("libjpeg.jpg"), photograph + q95), 1},
        {Convert(QStringLiteral("photo.webp"), photograph + q95), 0},
        {Heic(QStringLiteral("photo.heic"), png), 0},
        // The quality phones save at.
        {Heic(QStringLiteral("photo-q90.heic"), png, QStringLiteral("90")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Settings.JpegAlt.store(c.jpegAlt);
        const std::vector<uint64_t> hashes = Hash(c.path);
        if (!hashes.empty()) {
            EXPECT_LE(Distance(hashes[kDctHash], reference[kDctHash]), 6);
        }
    }
}

TEST(HistogramHash, SetsTheBinsAtLeastAsFullAsTheMean)
{
    std::array<uint32_t, 64> flat{};
    EXPECT_EQ(HistogramHash(flat), ~uint64_t(0));
    flat.fill(9);
    EXPECT_EQ(HistogramHash(flat), ~uint64_t(0));
    std::array<uint32_t, 64> single{};
    single[50] = 576;
    EXPECT_EQ(HistogramHash(single), uint64_t(1) << 50);
    std::array<uint32_t, 64> two{};
    two[0] = 288;
    two[63] = 288;
    EXPECT_EQ(HistogramHash(two), uint64_t(1) | uint64_t(1) << 63);
}

// A picture too small for the grid is told apart from one too large only
// by the flag the scan reads; its log record is that of any size failure.
TEST_F(ScanFileImageDecode, UnusableSizesFailAndTooSmallOnesSaySo)
{
    struct Case {
        QString path;
        int32_t minSide;
        QString message;
        bool tooSmall;
    };
    const auto plain = [&](const QString& name, const QString& size) {
        return Convert(name, {QStringLiteral("-size"), size, QStringLiteral("xc:gray")});
    };
    const QString bad = QStringLiteral("Bad image dimension!");
    const QString unprocessed = QStringLiteral("File skipped: Cannot be processed!");
    const std::vector<Case> cases = {
        {plain(QStringLiteral("narrow.png"), QStringLiteral("23x1000")), 8, bad, true},
        {plain(QStringLiteral("small.png"), QStringLiteral("100x100")), 200, bad, true},
        {plain(QStringLiteral("narrow.gif"), QStringLiteral("1000x20")), 8, bad, true},
        {plain(QStringLiteral("narrow.bmp"), QStringLiteral("20x30")), 8, bad, true},
        {plain(QStringLiteral("narrow.tif"), QStringLiteral("30x20")), 8, bad, true},
        {plain(QStringLiteral("icon.ico"), QStringLiteral("16x16")), 8, bad, true},
        // Over the default resolution limit, stated by the header alone.
        {Write(QStringLiteral("large.png"), PngHeader(10000, 6000)), 8, bad, false},
        // FFmpeg's route reports every failure alike; the sides it read tell.
        {plain(QStringLiteral("small.jpg"), QStringLiteral("100x100")), 200, unprocessed, true},
        {plain(QStringLiteral("icon.jpg"), QStringLiteral("16x16")), 8, unprocessed, true},
        {Write(QStringLiteral("broken.jpg"), QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(4000, 'x')), 8,
         unprocessed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Settings.ImagePixelSizeMin.store(c.minSide);
        const ExceptionEx raised = Raised(c.path);
        EXPECT_EQ(raised.Message, c.message);
        EXPECT_EQ(raised.ErrorCode, -1);
        EXPECT_EQ(raised.Flag == ScanMediaItem::kPictureTooSmallFlag, c.tooSmall);
    }
}

// A picture stored a quarter turn from upright (EXIF orientation 6): JPEG
// is sampled upright by either decoder, TIFF only when the EXIF reading of
// the embedded route gave its angle.
TEST_F(ScanFileImageDecode, TheRoutesThatTakeTheExifAngleTurnThePicture)
{
    const QStringList picture = HalfWhiteHalfBlack(240, 160);
    struct Case {
        QString path;
        int32_t jpegAlt;
        bool preview;
        bool asStored;
        int32_t infoRotation; // the WIC route keeps none
    };
    const QString jpeg = SetOrientation(Convert(QStringLiteral("turned.jpg"), picture), 6);
    const QString tiff = SetOrientation(Convert(QStringLiteral("turned.tif"), picture), 6);
    const std::vector<Case> cases = {
        // FFmpeg finds the angle in the frame's own EXIF data.
        {jpeg, 0, false, false, 270},
        {jpeg, 0, true, false, 270},
        {jpeg, 1, false, false, 270},
        {jpeg, 1, true, false, 270},
        {tiff, 0, false, true, 0},
        {tiff, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " JpegAlt " + std::to_string(c.jpegAlt) + " preview " +
                     std::to_string(c.preview));
        Settings.JpegAlt.store(c.jpegAlt);
        params.bHashExifPreview = c.preview;
        if (Hash(c.path).empty())
            continue;
        EXPECT_EQ(bool(DarkBelow()), c.asStored);
        EXPECT_EQ(work->Sampler.InfoRotation(), c.infoRotation);
        if (!c.asStored) {
            // Upright, the black half lies along one side.
            const sMatrixI& grid = work->Hasher.Grid();
            int64_t left = 0;
            int64_t right = 0;
            for (int32_t i = 0; i < 24; ++i) {
                left += grid[i][0];
                right += grid[i][23];
            }
            EXPECT_LT(std::min(left, right) * 4, std::max(left, right));
        }
    }
}

} // namespace
