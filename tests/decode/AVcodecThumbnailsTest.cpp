// The cached thumbnail and stripe frames of a scan item: their sizes, turns,
// names and file types, and what happens when the cache cannot be written.

#include "AVcodecFramesTestSupport.h"
#include "decode/AVcodecThumbnails.h"
#include "decode/BitmapEx.h"
#include "DecodeTestSupport.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanItemThumbnails.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <sys/stat.h>
#include <unistd.h>

using namespace avcodectest;

namespace {

// Picture builds 24-bit frames with a red top-left corner, and RedAt reads a written thumbnail
// back to find where that corner ended up.
class AVcodecThumbnailsTest : public FramesFixture {
protected:
    // A 24-bit picture whose top-left corner is red and the rest green, so
    // that a turn shows where the corner went.
    static std::unique_ptr<TBitmapEx> Picture(int width, int height)
    {
        auto bitmap = std::make_unique<TBitmapEx>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(width, height);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = bitmap->ScanLine(y);
            for (int x = 0; x < width; ++x) {
                // The corner is the first quarter of each side. For a 400x300 frame that means x
                // below 100 and y below 75, which is still 48 pixels high after scaling to 192 by
                // 256.
                const bool corner = x < width / 4 && y < height / 4;
                // The bytes are in blue, green, red order: the corner gets red 220 and the rest
                // gets green 200.
                row[x * 3 + 0] = 0;
                row[x * 3 + 1] = corner ? 0 : 200;
                row[x * 3 + 2] = corner ? 220 : 0;
            }
        }
        return bitmap;
    }

    static bool RedAt(const QImage& image, int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        // Thresholds are used instead of exact values because JPEG compression shifts the colours.
        return c.red() > 150 && c.green() < 80;
    }
};

TEST_F(AVcodecThumbnailsTest, ThumbnailFitsTheBoxKeepsItsAspectAndTurnsOnlyByQuarterTurns)
{
    struct Case {
        int width, height;
        int32_t rotation, maxWidth, maxHeight;
        QSize expected;
        // Where the red corner ends up: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
        int corner;
    };
    // A 4000x3000 frame fits the 256 box as 256x192, while 200x100 is not enlarged. A zero in the
    // box keeps 900x700 as it is. Turning by 45 leaves the frame unturned, 90 and -90 swap the
    // sides and move the corner right or down, and 180 with a 0x0 box keeps 400x300 with the
    // corner at the bottom right.
    const Case cases[] = {
        {4000, 3000, 0, 256, 256, {256, 192}, 0},  {3000, 4000, 0, 256, 256, {192, 256}, 0},
        {200, 100, 0, 256, 256, {200, 100}, 0},    {900, 700, 0, 0, 10, {900, 700}, 0},
        {400, 300, 45, 256, 256, {256, 192}, 0},   {400, 300, 90, 256, 256, {192, 256}, 1},
        {400, 300, -90, 256, 256, {192, 256}, 3},  {400, 300, 180, 0, 0, {400, 300}, 2},
    };
    TScanItem& video = UseItem(QStringLiteral("clip.mp4"));
    for (const Case& c : cases) {
        const auto source = Picture(c.width, c.height);
        EXPECT_EQ(MakeZtvCacheThumbnail(video, source.get(), c.rotation, c.maxWidth, c.maxHeight), 0);
        const QImage thumbnail(GetThumbnailPath(video));
        EXPECT_EQ(thumbnail.size(), c.expected) << c.width << "x" << c.height << " " << c.rotation;
        // One pixel is sampled just inside each corner of the written thumbnail.
        const int r = thumbnail.width() - 2;
        const int b = thumbnail.height() - 2;
        const bool corners[4] = {RedAt(thumbnail, 1, 1), RedAt(thumbnail, r, 1), RedAt(thumbnail, r, b),
                                 RedAt(thumbnail, 1, b)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(corners[i], i == c.corner) << c.width << "x" << c.height << " " << c.rotation << " corner " << i;
        // The source stays as it was.
        EXPECT_EQ(source->Width(), c.width);
    }
    // A null picture returns 1 instead of throwing.
    EXPECT_EQ(MakeZtvCacheThumbnail(video, nullptr, 0, 256, 256), 1);
}

TEST_F(AVcodecThumbnailsTest, FilesAreJpegOfQuality80OrPngWithAlphaForTransparentCards)
{
    // The test is skipped when ImageMagick's identify is not installed; runTool reports through
    // its third argument whether the tool was found.
    bool found = false;
    decodetest::runTool(QStringLiteral("identify"), {QStringLiteral("-version")}, &found);
    if (!found)
        GTEST_SKIP() << "identify is missing";

    TScanItem& video = UseItem(QStringLiteral("clip.mp4"));
    const auto frame = Picture(320, 240);
    ASSERT_EQ(MakeZtvCacheThumbnail(video, frame.get(), 0, 160, 160), 0);
    // The stripe folder is made here because MakeZtvCacheVideoStripe does not create it, as the
    // write-failure test shows.
    ASSERT_TRUE(QDir().mkpath(GetStripePath(video)));
    // Frame 26 is named as eight hex digits, S0000001A.jpg. The turn of 90 makes identify report
    // it as 240x320.
    ASSERT_EQ(MakeZtvCacheVideoStripe(video, frame.get(), 26, 90), 0);
    // A null frame returns 1 and writes nothing, so the folder keeps only the one file.
    EXPECT_EQ(MakeZtvCacheVideoStripe(video, nullptr, 27, 0), 1);
    const QString stripeFrame = GetStripePath(video) + QStringLiteral("/S0000001A.jpg");
    EXPECT_EQ(FilesIn(GetStripePath(video)), QStringList{QStringLiteral("S0000001A.jpg")});

    // A 32-bit picture of a transparent card keeps its alpha.
    TScanItem& png = UseItem(QStringLiteral("logo.png"));
    TBitmapEx alpha;
    // With the alpha defined, the left half of the picture is fully transparent and the right half
    // opaque.
    alpha.SetPixelFormat(pf32bit);
    alpha.SetAlphaFormat(afDefined);
    alpha.SetSize(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = alpha.ScanLine(y) + x * 4;
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
            p[3] = x < 20 ? 0 : 255;
        }
    ASSERT_EQ(MakeZtvCacheThumbnail(png, &alpha, 0, 256, 256), 0);
    EXPECT_TRUE(GetThumbnailPath(png).endsWith(QStringLiteral("/Thumbnail.png")));

    // %m prints the format, %w and %h the size, and %Q the JPEG quality.
    const QString format = QStringLiteral("%m %w %h %Q\n");
    const QByteArray jpeg = decodetest::runTool(QStringLiteral("identify"),
                                                {QStringLiteral("-format"), format, GetThumbnailPath(video), stripeFrame});
    // Both files are JPEG at quality 80. The thumbnail is 320x240 fitted into 160, and the stripe
    // frame is turned but not scaled.
    EXPECT_EQ(jpeg, QByteArray("JPEG 160 120 80\nJPEG 240 320 80\n"));
    const QByteArray pngInfo =
        decodetest::runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %A"),
                                                         GetThumbnailPath(png)});
    EXPECT_TRUE(pngInfo.startsWith("PNG 40 30 ")) << pngInfo.toStdString();
    // Either word that identify may print for an alpha channel is accepted.
    EXPECT_TRUE(pngInfo.endsWith("True") || pngInfo.endsWith("Blend")) << pngInfo.toStdString();
    const QImage read(GetThumbnailPath(png));
    // Pixel x=5 lies in the transparent half and x=30 in the opaque half.
    EXPECT_EQ(qAlpha(read.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(read.pixel(30, 5)), 255);

    const QByteArray types = decodetest::runTool(
        QStringLiteral("file"), {QStringLiteral("-b"), GetThumbnailPath(video), GetThumbnailPath(png)});
    EXPECT_TRUE(types.startsWith("JPEG image data")) << types.toStdString();
    EXPECT_TRUE(types.contains("\nPNG image data, 40 x 30, 8-bit/color RGBA")) << types.toStdString();
}

TEST_F(AVcodecThumbnailsTest, ThumbnailFromABmpFileUsesTheScreenAndAnUnreadablePictureFails)
{
    TScanItem& video = UseItem(QStringLiteral("clip.mp4"));
    const QByteArray bmp = decodetest::fixture(QStringLiteral("../media/picture.bmp"));
    ASSERT_FALSE(bmp.isEmpty());
    // The 16x16 screen size is the box the BMP thumbnail is fitted into.
    wrapper->ScreenWidth = 16;
    wrapper->ScreenHeight = 16;
    // false here means no failure; the unreadable picture below returns true.
    EXPECT_FALSE(CreateVideoThumbnail(*wrapper, decodetest::bytesOf(bmp), size_t(bmp.size())));
    const QSize size = QImageReader(GetThumbnailPath(video)).size();
    // One side fills the box, and the other follows the BMP's aspect.
    EXPECT_TRUE(size.width() == 16 || size.height() == 16) << size.width() << "x" << size.height();

    // Only the first 30 bytes are kept, which the BMP loader cannot read.
    const QByteArray broken = bmp.left(30);
    EXPECT_TRUE(CreateVideoStripe(*wrapper, decodetest::bytesOf(broken), size_t(broken.size()), 5));
    // The failure is logged with the function name and the loader's message.
    EXPECT_TRUE(logText().contains(QStringLiteral("CreateVideoStripe")));
    EXPECT_TRUE(logText().contains(QStringLiteral("LoadFromBmp failed!")));
}

// What cannot be written throws the program's exception and leaves no file,
// not even the temporary one it was written to.
TEST_F(AVcodecThumbnailsTest, AThumbnailThatCannotBeWrittenThrowsAndLeavesNoFile)
{
    TScanItem& video = UseItem(QStringLiteral("clip.mp4"));
    const auto picture = Picture(64, 48);
    // After each failure this folder must be empty, which shows that the temporary file was
    // removed too.
    const QString folder = QFileInfo(GetThumbnailPath(video)).path();

    // A folder standing where the thumbnail goes.
    ASSERT_TRUE(QDir().mkpath(GetThumbnailPath(video)));
    EXPECT_THROW(MakeZtvCacheThumbnail(video, picture.get(), 0, 256, 256), ExceptionEx);
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    // The blocking folder is removed so that the following parts start without a thumbnail.
    ASSERT_TRUE(QDir().rmdir(GetThumbnailPath(video)));

    // The stripe folder missing: the video pass makes it, nothing here does.
    EXPECT_THROW(MakeZtvCacheVideoStripe(video, picture.get(), 1, 0), ExceptionEx);
    EXPECT_FALSE(QFileInfo::exists(GetStripePath(video)));

    // A file standing where the thumbnail folder goes.
    TScanItem& other = UseItem(QStringLiteral("other.mp4"));
    const QString otherFolder = QFileInfo(GetThumbnailPath(other)).path();
    // Only the parent is made; a plain file then takes the thumbnail folder's name, so that folder
    // cannot be created.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(otherFolder).path()));
    QFile blocker(otherFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(MakeZtvCacheThumbnail(other, picture.get(), 0, 256, 256), ExceptionEx);

    // A read-only folder. The superuser writes into any folder whatever its
    // mode, so there the folder is made immutable instead.
    const bool root = ::geteuid() == 0;
    const QByteArray native = QFile::encodeName(folder);
    // A root user gets chattr +i, and anyone else gets mode 0555. If either step fails, the rest
    // of the test is skipped.
    const bool readOnly = root ? RunTool(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}).exitCode == 0
                               : ::chmod(native.constData(), 0555) == 0;
    if (!readOnly)
        GTEST_SKIP() << "the folder cannot be made read-only here";
    EXPECT_THROW(MakeZtvCacheThumbnail(video, picture.get(), 0, 256, 256), ExceptionEx);
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    // The folder's state is restored so the temporary directory can be removed at the end of the
    // suite.
    if (root)
        RunTool(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    else
        ::chmod(native.constData(), 0755);
}

} // namespace
