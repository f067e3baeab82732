// Still pictures through FFmpeg: properties beside ffprobe and identify,
// the sizes the scan refuses, and where the decoded first frame goes (the
// grid sampler in grey, a caller's bitmap in colour, the item's thumbnail).

#include "AVcodecFramesTestSupport.h"
#include "DecodeTestSupport.h"
#include "decode/AVcodecImage.h"
#include "decode/BitmapEx.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "model/ScanItemThumbnails.h"
#include "settings/Settings.h"

#include <QFile>
#include <QImageReader>

using namespace avcodectest;
using platform::gFfmpeg;

namespace {

// The counting double is a captureless lambda turned into a plain function pointer, so the call
// count and the real entry it forwards to have to live in globals.
int gOpens = 0;
decltype(gFfmpeg.avcodec_open2) gRealOpen = nullptr;

// Each test runs with a side minimum of 8 pixels and a cap of 50000000 pixels, and TearDown puts
// back the values held in savedMin and savedMax.
class AVcodecImageTest : public FramesFixture {
protected:
    void SetUp() override
    {
        FramesFixture::SetUp();
        Settings.ImagePixelSizeMin.store(8);
        Settings.ImageResolutionMax.store(50000000);
    }
    void TearDown() override
    {
        Settings.ImagePixelSizeMin.store(savedMin);
        Settings.ImageResolutionMax.store(savedMax);
        // Clears the rotation reader that the TIFF test installs, so no later test asks it.
        gGetFileRotation.store(nullptr);
        FramesFixture::TearDown();
    }

    // A picture made by a tool; made once per test.
    QString Make(const QString& name, const QString& tool, const QStringList& arguments)
    {
        // The file is made only if it is not there yet, so a picture asked for twice in one test,
        // such as test.png or the turned JPEG, runs its tool once.
        const QString path = home.path() + u'/' + name;
        if (!QFile::exists(path)) {
            EXPECT_EQ(RunTool(tool, arguments + QStringList{path}).exitCode, 0) << name.toStdString();
        }
        return path;
    }
    QString Ffmpeg(const QString& name, const QString& source)
    {
        // Renders one frame of a lavfi source, and ffmpeg picks the format from the name's
        // extension: "testsrc=s=64x48" into test.png gives a 64 x 48 PNG.
        return Make(name, QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-frames:v"),
                     QStringLiteral("1")});
    }
    QString Magick(const QString& name, const QStringList& arguments)
    {
        return Make(name, QStringLiteral("convert"), arguments);
    }
    // photo.jpg with the EXIF orientation "turn 90 degrees clockwise".
    QString TurnedJpeg()
    {
        const QString path = home.path() + QStringLiteral("/turned.jpg");
        if (!QFile::exists(path)) {
            QFile::copy(MediaFixture(QStringLiteral("photo.jpg")), path);
            // The copy is made owner-writable before exiftool rewrites it in place.
            // -overwrite_original leaves no backup beside it, and -n lets the orientation be given
            // as its number.
            QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            EXPECT_EQ(RunTool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                                           QStringLiteral("-n"), QStringLiteral("-Orientation=6"), path})
                          .exitCode,
                      0);
        }
        return path;
    }

    // Uses the path as the log text too. The tests expect 0 for a picture taken and 3 for one
    // refused or unreadable.
    int32_t Process(const QString& path, uint16_t format, bool thumbnail, bool hash, MediaInfoRecord* record,
                    TBitmapEx* bitmap)
    {
        wrapper->BeginFile(path, path);
        return wrapper->ProcessImage(format, thumbnail, hash, record, bitmap);
    }

    // Member initialisers run before SetUp stores its own limits, so these hold the process's
    // earlier values.
    int32_t savedMin = Settings.ImagePixelSizeMin.load();
    int32_t savedMax = Settings.ImageResolutionMax.load();
};

TEST_F(AVcodecImageTest, PropertiesAgreeWithFfprobeAndIdentifyWithoutOpeningTheDecoder)
{
    struct Case {
        QString path;
        uint16_t format;
        int32_t codecId;
    };
    // identify's %w %h and ffprobe give the sides as stored, so with hashing off the turned JPEG's
    // record must keep its stored sides, unlike in the next test.
    const Case cases[] = {
        {Ffmpeg(QStringLiteral("test.png"), QStringLiteral("testsrc=s=64x48")), FF_PNG, AV_CODEC_ID_PNG},
        {Ffmpeg(QStringLiteral("test.bmp"), QStringLiteral("testsrc=s=50x40")), FF_BMP, AV_CODEC_ID_BMP},
        {Ffmpeg(QStringLiteral("test.webp"), QStringLiteral("testsrc=s=72x30")), FF_WEBP, AV_CODEC_ID_WEBP},
        {Magick(QStringLiteral("test.tif"), {QStringLiteral("-size"), QStringLiteral("40x60"),
                                             QStringLiteral("gradient:red-blue")}),
         FF_TIFF, AV_CODEC_ID_TIFF},
        {TurnedJpeg(), FF_JPEG, AV_CODEC_ID_MJPEG},
    };
    gOpens = 0;
    // The real entry is read before the double replaces it; read afterwards, it would point at the
    // double, which would then call itself without end.
    gRealOpen = gFfmpeg.avcodec_open2;
    ScopedEntry counting(gFfmpeg.avcodec_open2, +[](AVCodecContext* c, const AVCodec* codec, AVDictionary** o) {
        ++gOpens;
        return gRealOpen(c, codec, o);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray probe = RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                     QStringLiteral("-show_streams"), c.path})
                                     .out;
        const QByteArray identify =
            RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), c.path}).out;
        MediaInfoRecord record;
        EXPECT_EQ(Process(c.path, c.format, false, false, &record, nullptr), 0);
        // identify prints exactly the format asked, with no line end, so for test.png the record
        // must give the bytes "64 48".
        EXPECT_EQ(QByteArray::number(record.Width) + ' ' + QByteArray::number(record.Height), identify);
        EXPECT_EQ(QString::number(record.Width), ProbeValue(probe, QStringLiteral("width")));
        EXPECT_EQ(QString::number(record.Height), ProbeValue(probe, QStringLiteral("height")));
        EXPECT_EQ(record.CodecId, c.codecId);
        EXPECT_GT(record.BitsPerPixel, 0);
        EXPECT_EQ(record.Available, 0u);
    }
    // Width, height, codec and bits per pixel all came without opening a decoder, and with hashing
    // off nothing was bound to the sampler.
    EXPECT_EQ(gOpens, 0);
    EXPECT_EQ(sampler.Binds, 0);
}

TEST_F(AVcodecImageTest, TheSamplerGetsGreyAndAnExifTurnSwapsTheSidesOfTheRecord)
{
    MediaInfoRecord record;
    // With hashing on, EXIF orientation 6 comes out as Rotation 270 and the record's sides swap.
    // The sampler is bound once, to an 8-bit grey copy at the stored 40 x 30.
    ASSERT_EQ(Process(TurnedJpeg(), FF_JPEG, false, true, &record, nullptr), 0);
    EXPECT_EQ(record.Rotation, 270);
    EXPECT_EQ(record.Width, 30);
    EXPECT_EQ(record.Height, 40);
    EXPECT_EQ(record.BitsPerPixel, 24);
    EXPECT_EQ(sampler.Binds, 1);
    EXPECT_EQ(sampler.BitsPerPixel, 8);
    EXPECT_EQ(sampler.Width, 40); // the picture as stored; the sampler turns it
    EXPECT_EQ(sampler.Height, 30);
    EXPECT_EQ(sampler.Samplings, std::vector<int32_t>{270});

    // Larger pictures reach the sampler at 1008 x 1008 at most.
    const QString large = Ffmpeg(QStringLiteral("large.png"), QStringLiteral("testsrc=s=2000x1500"));
    // The reused record's Rotation goes back to 0, so each call overwrites it. A 2000 x 1500
    // picture gives the sampler 1008 on both sides, so its shape is not kept.
    ASSERT_EQ(Process(large, FF_PNG, false, true, &record, nullptr), 0);
    EXPECT_EQ(sampler.Width, 1008);
    EXPECT_EQ(sampler.Height, 1008);
    EXPECT_EQ(record.Rotation, 0);
}

TEST_F(AVcodecImageTest, ACallersBitmapReceivesTheColourPictureAndNothingElseDoes)
{
    // png:color-type=2 makes convert write a truecolour RGB PNG instead of a palette or grey one.
    const QString red = Magick(QStringLiteral("red.png"), {QStringLiteral("-size"), QStringLiteral("30x26"),
                                                           QStringLiteral("xc:#FF0000"), QStringLiteral("-define"),
                                                           QStringLiteral("png:color-type=2")});
    for (const bool hash : {false, true}) {
        TBitmapEx bitmap;
        MediaInfoRecord record;
        ASSERT_EQ(Process(red, FF_PNG, false, hash, &record, &bitmap), 0);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        EXPECT_EQ(bitmap.Width(), 30);
        EXPECT_EQ(bitmap.Height(), 26);
        // Pure red reads as the bytes 0, 0, 255, so the bitmap holds its channels in blue, green,
        // red order.
        EXPECT_EQ(decodetest::pixelAt(bitmap, 5, 5), (std::vector<uint8_t>{0, 0, 255}));
    }
    EXPECT_EQ(sampler.Binds, 0);
}

TEST_F(AVcodecImageTest, PicturesTheScanDoesNotTakeFillTheRecordAndFail)
{
    const QString tall = Magick(QStringLiteral("tall.png"), {QStringLiteral("-size"), QStringLiteral("23x5000"),
                                                             QStringLiteral("xc:gray")});
    MediaInfoRecord record;
    // 23 is above the side minimum of 8, and 23 x 5000 = 115000 pixels is far under the cap, yet
    // the picture is refused. The record still holds its sides.
    EXPECT_EQ(Process(tall, FF_PNG, false, true, &record, nullptr), 3);
    EXPECT_EQ(record.Width, 23);
    EXPECT_EQ(record.Height, 5000);
    EXPECT_EQ(sampler.Binds, 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("AVcodec: Bad image dimension!")));
    EXPECT_TRUE(logText().contains(tall + QStringLiteral(" 23x5000")));

    // One pixel under the 3072 of test.png, so the resolution cap alone now refuses it.
    Settings.ImageResolutionMax.store(64 * 48 - 1);
    const QString png = Ffmpeg(QStringLiteral("test.png"), QStringLiteral("testsrc=s=64x48"));
    EXPECT_EQ(Process(png, FF_PNG, false, false, &record, nullptr), 3);
}

TEST_F(AVcodecImageTest, ATiffTakesItsTurnFromTheExifReaderAlone)
{
    const QString tiff = Magick(QStringLiteral("turned.tif"), {QStringLiteral("-size"), QStringLiteral("40x60"),
                                                               QStringLiteral("gradient:red-blue"),
                                                               QStringLiteral("-orient"), QStringLiteral("RightTop")});
    MediaInfoRecord record;
    ASSERT_EQ(Process(tiff, FF_TIFF, false, true, &record, nullptr), 0);
    // The tag written by -orient has no effect on this path, and the sampler is told 0 as well.
    EXPECT_EQ(record.Rotation, 0); // no reader connected yet
    EXPECT_EQ(sampler.Samplings.back(), 0);

    // The reader is a plain function pointer, so the path it is asked for goes to a static that
    // the captureless lambda can reach.
    static QString asked;
    gGetFileRotation.store(+[](const QString& path) {
        asked = path;
        return int32_t(90);
    });
    // With the reader answering 90, Rotation and the sampler's turn both take it, but the record
    // keeps the stored 40 x 60 unswapped.
    ASSERT_EQ(Process(tiff, FF_TIFF, false, true, &record, nullptr), 0);
    EXPECT_EQ(asked, tiff);
    EXPECT_EQ(record.Rotation, 90);
    EXPECT_EQ(record.Width, 40);
    EXPECT_EQ(record.Height, 60);
    EXPECT_EQ(sampler.Samplings.back(), 90);
    // Only TIFF files ask it.
    asked.clear();
    ASSERT_EQ(Process(TurnedJpeg(), FF_JPEG, false, true, &record, nullptr), 0);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(AVcodecImageTest, TheThumbnailIsTheItemsCachedPictureWithinTheScreen)
{
    const QString large = Ffmpeg(QStringLiteral("large.png"), QStringLiteral("testsrc=s=2000x1500"));
    TScanItem& item = UseItem(QStringLiteral("large.png"));
    wrapper->Path = large;
    MediaInfoRecord record;
    // Path is set directly instead of through BeginFile. The thumbnail lands where
    // GetThumbnailPath finds it for the current item set by UseItem.
    ASSERT_EQ(wrapper->ProcessImage(FF_PNG, true, false, &record, nullptr), 0);
    const QSize size = QImageReader(GetThumbnailPath(item)).size();
    EXPECT_LE(size.width(), 320);
    // The fixture's screen is 320 x 200, so the 4:3 picture is fitted by its height: 200 rows and
    // about 267 columns.
    EXPECT_EQ(size.height(), 200);
    EXPECT_NEAR(double(size.width()) / size.height(), 4.0 / 3.0, 0.01);
    EXPECT_EQ(sampler.Binds, 0);
}

TEST_F(AVcodecImageTest, DamagedPicturesFailAndNeverCrash)
{
    const QByteArray png = decodetest::fixture(QStringLiteral("../media/png-rgb.png"));
    QByteArray noise(5000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + i / 7) & 0xFF);
    // header.png keeps 40 bytes. The 8-byte PNG signature and the 25-byte IHDR chunk end at byte
    // 33, so the sizes are readable but no image data follows.
    const struct {
        const char* name;
        QByteArray bytes;
        uint16_t format;
    } cases[] = {
        {"zero.png", {}, FF_PNG},
        {"noise.jpg", noise, FF_JPEG},
        {"noise.tif", noise, FF_TIFF},
        {"cut.png", png.left(png.size() / 2), FF_PNG},
        {"header.png", png.left(40), FF_PNG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.path() + u'/' + QLatin1String(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        MediaInfoRecord record;
        TBitmapEx bitmap;
        EXPECT_EQ(Process(path, c.format, false, true, &record, &bitmap), 3);
    }
}

} // namespace

namespace {

// A JPEG whose end is missing: the decoder would fill the lost rows in. The
// fingerprint refuses it; a picture for the eye still shows what is there.
TEST_F(AVcodecImageTest, ACutPictureIsRefusedForItsFingerprint)
{
    // A fixed seed makes the plasma the same picture each run. Keeping the first two fifths of the
    // bytes drops the end of the scan data.
    const QString whole = Magick(QStringLiteral("whole.jpg"), {QStringLiteral("-seed"), QStringLiteral("7"),
                                                               QStringLiteral("-size"), QStringLiteral("64x48"),
                                                               QStringLiteral("plasma:fractal")});
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString cut = home.path() + QStringLiteral("/cut.jpg");
    QFile target(cut);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(bytes.left(bytes.size() * 2 / 5));
    target.close();
    MediaInfoRecord hashed;
    EXPECT_EQ(Process(cut, FF_JPEG, false, true, &hashed, nullptr), 3);
    MediaInfoRecord shown;
    TBitmapEx bitmap;
    // Decoding for a bitmap alone accepts the cut file, and the bitmap still has the picture's
    // full 64 columns.
    EXPECT_EQ(Process(cut, FF_JPEG, false, false, &shown, &bitmap), 0);
    EXPECT_EQ(bitmap.Width(), 64);
}

} // namespace
