/*
 * Tests how camera metadata reaches a MediaInfoRecord. ExifToMediaInfo is fed hand-built ExifData
 * through fromExif, to check dates, each field group and the availability bits the mask allows.
 * RetreiveInfo then runs over generated containers with different cards: which reader the card
 * picks, when the property store is asked after it, and when a failure is logged. A last test
 * compares a tagged camera JPEG with exiftool's reading of it.
 */
#include "ImageContainers.h"

#include "metadata/MediaInfo.h"
#include "metadata/MetadataImageExifData.h"

#include "filekinds/IdCardsCard.h"
#include "support/LogCapture.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using metadatatest::containerPath;

// Every group the EXIF tests cover; it is also fromExif's default mask.
constexpr uint32_t kEveryExifGroup = MI_DATE_TAKEN | MI_IMAGE_SIZE | MI_CAMERA_MODEL | MI_SERIAL_NUMBER |
                                     MI_PHOTO_ORIENTATION | MI_EXPOSURE | MI_ISO_SPEED | MI_RATING | MI_F_NUMBER |
                                     MI_FOCAL_LENGTH | MI_GPS;
// 2024-05-06 07:08:09 as a FILETIME.
constexpr uint64_t kMay6 = (1714979289ULL + 11644473600ULL) * 10000000ULL;

// Returned on the heap so one test can reassign the same pointer case after case. The mask limits
// which groups ExifToMediaInfo writes.
std::unique_ptr<MediaInfoRecord> fromExif(const std::function<void(ExifData&)>& fill, uint32_t mask = kEveryExifGroup)
{
    ExifData exif;
    fill(exif);
    auto record = std::make_unique<MediaInfoRecord>();
    ExifToMediaInfo(*record, exif, mask);
    return record;
}

TEST(ExifToMediaInfoTest, DatesFallBackToDateTimeAndInvalidOnesAreLeft)
{
    const QString may6 = QStringLiteral("2024:05:06 07:08:09");
    struct Case {
        const char* name;
        QString original, dateTime;
        bool originalPresent;
        uint64_t date;
    };
    // Traces: an empty original falls back to DateTime and gives kMay6. A blanked original gives 0
    // even though DateTime holds a valid date, and all zeros give 0.
    const Case cases[] = {
        {"original", may6, QString(), true, kMay6},
        {"empty original, DateTime", QString(), may6, true, kMay6},
        {"all zeros", QStringLiteral("0000:00:00 00:00:00"), QString(), true, 0},
        // Cameras blank an unknown date; it is no date, not a failed reading.
        {"blanks", QStringLiteral("    :  :     :  :  "), may6, true, 0},
        {"none", QString(), QString(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = fromExif([&](ExifData& exif) {
            // The original text is set whenever the case marks it present, even when empty, while
            // the DateTime text is set only when not empty.
            if (c.originalPresent)
                exif.SetText(36867, c.original);
            if (!c.dateTime.isEmpty())
                exif.SetText(306, c.dateTime);
        });
        EXPECT_EQ(record->Date, c.date);
        // The date-taken bit must be set exactly when a nonzero date came out.
        EXPECT_EQ((record->Available & MI_DATE_TAKEN) != 0, c.date != 0);
    }
}

TEST(ExifToMediaInfoTest, EachGroupWithItsAvailability)
{
    // Width without height and height without width.
    auto record = fromExif([](ExifData& exif) { exif.SetInteger(256, 640); });
    EXPECT_EQ(record->Width, 640);
    EXPECT_EQ(record->Height, 0);
    EXPECT_FALSE(record->Available & MI_IMAGE_SIZE);
    record = fromExif([](ExifData& exif) { exif.SetInteger(257, 480); });
    EXPECT_EQ(record->Width, 0);
    EXPECT_EQ(record->Height, 480);
    EXPECT_TRUE(record->Available & MI_IMAGE_SIZE);

    // No tags at all: the written groups hold their zeros without their bits,
    // the rotation 0 rather than unknown, the position unknown.
    record = fromExif([](ExifData&) {});
    EXPECT_EQ(record->Available, 0u);
    EXPECT_EQ(record->Rotation, 0);
    EXPECT_EQ(record->Latitude, kUnknownCoordinate);
    EXPECT_EQ(record->Altitude, kUnknownAltitude);

    // Expected values: ISO 65536 + 400 keeps 400 and the rating 256 + 4 keeps 4, so only their low
    // bits count. 28/10 gives an f-number of 2.8, and 35/0 gives a focal length of 0 with its
    // group bit still set.
    record = fromExif([](ExifData& exif) {
        exif.SetText(272, QStringLiteral("Cam 9"));
        exif.SetText(50735, QStringLiteral("SN123"));
        exif.SetInteger(274, 5);
        exif.SetRational(33434, {1, 250});
        exif.SetInteger(34855, 65536 + 400);
        exif.SetInteger(18246, 256 + 4);
        exif.SetRational(33437, {28, 10});
        exif.SetRational(37386, {35, 0});
        exif.SetReal(0x5002, 48.5f);
        exif.SetReal(0x5001, -2.25f);
        exif.SetInteger(0x5003, 123);
    });
    // Every group but date and size is marked; those two have no tags here.
    EXPECT_EQ(record->Available, kEveryExifGroup & ~(MI_DATE_TAKEN | MI_IMAGE_SIZE));
    EXPECT_EQ(record->CameraModel, QStringLiteral("Cam 9"));
    EXPECT_EQ(record->SerialNumber, QStringLiteral("SN123"));
    EXPECT_EQ(record->Rotation, 0) << "orientation 5 is mirrored";
    EXPECT_EQ(record->ExposureNumerator, 1u);
    EXPECT_EQ(record->ExposureDenominator, 250u);
    EXPECT_EQ(record->IsoSpeed, 400);
    EXPECT_EQ(record->Rating, 4);
    EXPECT_DOUBLE_EQ(record->FNumber, 2.8);
    EXPECT_EQ(record->FocalLength, 0.0);
    EXPECT_EQ(record->Latitude, 48.5f);
    EXPECT_EQ(record->Longitude, -2.25f);
    EXPECT_EQ(record->Altitude, 123);

    // A position without its altitude is no position.
    record = fromExif([](ExifData& exif) {
        exif.SetReal(0x5002, 48.5f);
        exif.SetReal(0x5001, -2.25f);
    });
    EXPECT_FALSE(record->Available & MI_GPS);
    EXPECT_EQ(record->Latitude, kUnknownCoordinate);
    EXPECT_EQ(record->Longitude, kUnknownCoordinate);
    EXPECT_EQ(record->Altitude, kUnknownAltitude);

    // Groups the mask does not ask for stay as they were.
    record = fromExif([](ExifData& exif) { exif.SetText(272, QStringLiteral("Cam 9")); }, MI_GPS);
    EXPECT_TRUE(record->CameraModel.isEmpty());
    EXPECT_EQ(record->Rotation, kUnknownRotation);
}

// The FFmpeg reader's stand-in: says which file it was asked.
QString gAskedFFmpeg;
// Installed with SetMediaMetadataReader for one call. It records the path, fills the camera model
// and returns 3, so the test can see that RetreiveInfo called it and kept its answer.
int32_t recordingFFmpeg(TScanItem*, const QString& path, MediaInfoRecord& record, uint64_t mask)
{
    gAskedFFmpeg = path;
    record.CameraModel = QStringLiteral("from FFmpeg");
    EXPECT_EQ(mask, 0xFFFFFFFF80000001ULL) << "the mask is widened by sign extension";
    return 3;
}

TEST(RetreiveInfoTest, TheCardsReaderThenThePropertyStore)
{
    const IdCard ffmpeg{.FT = FT_IMAGE, .FF = FF_JPEG, .Metadata = eCodecFFmpeg};
    const IdCard audioTags{.FT = FT_AUDIO, .FF = FF_FLAC, .Metadata = eCodecAudioTags};
    const IdCard exif{.FT = FT_IMAGE, .FF = FF_JPEG, .Metadata = eCodecImageMetadata};
    const IdCard none{.FT = FT_IMAGE, .FF = FF_JPEG, .Metadata = 0};
    const QString failed = QStringLiteral("RetreiveInfo: TExif Metadata extraction failed!!");
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.jpg"));
    QFile(empty).open(QIODevice::WriteOnly);

    struct Case {
        const char* name;
        const IdCard* card;
        QString file;
        int32_t width; // 64 from the EXIF tags, 40 from the frame header (property store), 0 untouched
        const char* model;
        int failedLogs;
    };
    // Traces: a readable EXIF block gives width 64 and the model. With no block, a failed walk, a
    // failing tag reader, no reader or no card, the property store gives 40. A failed read or an
    // empty file logs the failure and leaves width 0. An FFmpeg card also leaves 0, because this
    // table runs before any FFmpeg reader is installed.
    const Case cases[] = {
        {"EXIF", &exif, containerPath(QStringLiteral("exif.jpg")), 64, "Model X", 0},
        {"no EXIF block", &exif, containerPath(QStringLiteral("plain.jpg")), 40, "", 0},
        {"failed EXIF read", &exif, containerPath(QStringLiteral("app1-past-end.jpg")), 0, "", 1},
        {"failed EXIF walk", &exif, containerPath(QStringLiteral("exif-beyond.jpg")), 40, "", 1},
        {"empty file", &exif, empty, 0, "", 1},
        {"tag reader fails", &audioTags, containerPath(QStringLiteral("exif.jpg")), 40, "", 0},
        {"FFmpeg not available", &ffmpeg, containerPath(QStringLiteral("exif.jpg")), 0, "", 0},
        {"no reader", &none, containerPath(QStringLiteral("exif.jpg")), 40, "", 0},
        {"no card", nullptr, containerPath(QStringLiteral("exif.jpg")), 40, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log capture per case, so each failure count belongs to that case alone.
        zt::test::LogCapture log;
        MediaInfoRecord record;
        RetreiveInfo(record, c.card, nullptr, c.file, MI_IMAGE_SIZE | MI_CAMERA_MODEL);
        EXPECT_EQ(record.Width, c.width);
        EXPECT_EQ(record.CameraModel, QString::fromLatin1(c.model));
        EXPECT_EQ(log.records(QStringLiteral("MediaInfo")).count(failed), c.failedLogs);
        if (c.failedLogs) {
            // Each logged failure comes at verbose level.
            EXPECT_TRUE(log.text().contains(QStringLiteral("Verbose")));
        }
    }

    // A mask of 0 reads nothing; FFmpeg's answer is final.
    MediaInfoRecord untouched;
    RetreiveInfo(untouched, &exif, nullptr, containerPath(QStringLiteral("exif.jpg")), 0);
    EXPECT_EQ(untouched.Available, 0u);
    EXPECT_EQ(untouched.Rotation, kUnknownRotation);
    SetMediaMetadataReader(recordingFFmpeg);
    MediaInfoRecord fromFFmpeg;
    RetreiveInfo(fromFFmpeg, &ffmpeg, nullptr, containerPath(QStringLiteral("plain.jpg")), MI_COVER | MI_IMAGE_SIZE);
    SetMediaMetadataReader(nullptr);
    EXPECT_EQ(gAskedFFmpeg, containerPath(QStringLiteral("plain.jpg")));
    EXPECT_EQ(fromFFmpeg.CameraModel, QStringLiteral("from FFmpeg"));
    EXPECT_EQ(fromFFmpeg.Width, 0) << "the property store is not asked after FFmpeg";
}

TEST(RetreiveInfoTest, CameraJpegAgreesWithTheReferenceTool)
{
    QTemporaryDir folder;
    const QString camera = folder.filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(QFile::copy(metadatatest::mediaPath(QStringLiteral("photo.jpg")), camera));
    // Camera tags are written into the copy by exiftool, and the same tool then reads them back as
    // the reference values.
    metadatatest::runTool(QStringLiteral("exiftool"), metadatatest::cameraTagArguments() << camera);
    const QByteArray tool = metadatatest::exiftool(
        camera, {QStringLiteral("Model"), QStringLiteral("CameraSerialNumber"), QStringLiteral("ExposureTime"),
                 QStringLiteral("ISO"), QStringLiteral("FNumber"), QStringLiteral("FocalLength"),
                 QStringLiteral("DateTimeOriginal"), QStringLiteral("Composite:GPSLatitude"),
                 QStringLiteral("Composite:GPSLongitude"), QStringLiteral("Composite:GPSAltitude"),
                 QStringLiteral("Orientation")});
    auto value = [&](const char* key) { return metadatatest::toolValue(tool, QString::fromLatin1(key)); };
    ASSERT_FALSE(value("Model").isEmpty()) << tool.toStdString();

    const IdCard card{.FT = FT_IMAGE, .FF = FF_JPEG, .Metadata = eCodecImageMetadata};
    MediaInfoRecord record;
    // The date and orientation groups are asked on top of the other mask bits.
    RetreiveInfo(record, &card, nullptr, camera, 0x63801F00 | MI_DATE_TAKEN | MI_PHOTO_ORIENTATION);
    EXPECT_EQ(record.CameraModel, value("Model"));
    EXPECT_EQ(record.SerialNumber, value("CameraSerialNumber"));
    ASSERT_NE(record.ExposureDenominator, 0u);
    EXPECT_NEAR(double(record.ExposureNumerator) / record.ExposureDenominator, value("ExposureTime").toDouble(), 1e-9);
    EXPECT_EQ(record.IsoSpeed, value("ISO").toInt());
    EXPECT_NEAR(record.FNumber, value("FNumber").toDouble(), 1e-9);
    EXPECT_NEAR(record.FocalLength, value("FocalLength").toDouble(), 1e-9);
    // The tag text holds no zone, so it is read as UTC and turned into FILETIME ticks the same way
    // as kMay6.
    QDateTime taken = QDateTime::fromString(value("DateTimeOriginal"), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    taken.setTimeZone(QTimeZone::utc());
    EXPECT_EQ(record.Date, (uint64_t(taken.toSecsSinceEpoch()) + 11644473600ULL) * 10000000ULL);
    EXPECT_NEAR(record.Latitude, value("GPSLatitude").toDouble(), 1e-4);
    EXPECT_NEAR(record.Longitude, value("GPSLongitude").toDouble(), 1e-4);
    EXPECT_NEAR(record.Altitude, value("GPSAltitude").toDouble(), 1.0);
    EXPECT_EQ(record.Rotation, value("Orientation") == QStringLiteral("6") ? 270 : -1);
    const uint32_t wanted = MI_CAMERA_MODEL | MI_SERIAL_NUMBER | MI_EXPOSURE | MI_ISO_SPEED | MI_F_NUMBER |
                            MI_FOCAL_LENGTH | MI_DATE_TAKEN | MI_GPS | MI_PHOTO_ORIENTATION;
    // Each group the test compares must also be marked available.
    EXPECT_EQ(record.Available & wanted, wanted);
}

} // namespace
