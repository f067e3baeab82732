/*
 * Drives TExif over container fixtures and mutants. Open maps a file, and Read, or AnalyseStep1 on
 * a buffer, finds the EXIF block in the container and fills exif.Exif. The query methods then
 * answer from the frame header and that ExifData. LogCapture counts out-of-data records, a PSD
 * reader hook is installed and removed around each call, and external tools set orientations on
 * temporary files for GetFileRotation.
 */
#include "ImageContainers.h"

#include "metadata/MetadataImageDispatch.h"
#include "metadata/MetadataImageExif.h"

#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace {

using metadatatest::containerBytes;
using metadatatest::containerPath;

// The record text as the log stores it: function name, a colon, then the message.
const QString kOutOfData = QStringLiteral("CheckOutOfData: Exif Out of data!");

TEST(ExifContainersTest, EveryContainerGivesItsMetadataOrIsRefused)
{
    struct Case {
        const char* file;
        int32_t result;
        const char* model; // null: no ExifData
        bool date;         // DateTimeOriginal read (the block's last value)
        int32_t rotation;
        bool preview;      // the CR3 THMB preview recorded
        int outOfData;     // "Exif Out of data!" records
    };
    // Read returns 1 only for exif-beyond.jpg and app1-past-end.jpg. Every other fixture returns
    // 0, including those where no ExifData is found. exif-beyond.jpg still keeps an ExifData from
    // the part that was read.
    const Case cases[] = {
        {"le.tif", 0, "Model X", true, 270, false, 0},
        {"be.tif", 0, "Model X", true, 270, false, 0},
        {"exif.jpg", 0, "Model X", true, 270, false, 0},
        // The block is exactly the segment's length less 8: a value ending in
        // its last byte is read, one byte longer fails the walk.
        {"exif-edge.jpg", 0, "Model X", true, 270, false, 0},
        {"exif-beyond.jpg", 1, "Model X", false, 0, false, 3},
        // Headers that end beyond the first read, and within it.
        {"long-header.jpg", 0, "Model X", true, 270, false, 0},
        {"long-scan.jpg", 0, "Model X", true, 270, false, 0},
        {"plain.jpg", 0, nullptr, false, 0, false, 0},
        {"xmp.jpg", 0, nullptr, false, 0, false, 0},
        {"app1-short.jpg", 0, nullptr, false, 0, false, 0},
        {"app1-past-end.jpg", 1, nullptr, false, 0, false, 1},
        {"camera.cr2", 0, "EOS 5D", true, 270, false, 0},
        {"camera.cr3", 0, "EOS R", true, 270, true, 0},
        {"no-cmt1.cr3", 0, nullptr, false, 0, false, 0},
        {"thmb-far.cr3", 0, "EOS R", true, 270, false, 0},
        {"thmb-no-eoi.cr3", 0, "EOS R", true, 270, false, 0},
        {"cmt1-past-end.cr3", 0, "EOS R", true, 270, true, 0},
        {"cmt1-short.cr3", 0, nullptr, false, 0, false, 0},
        {"camera.crw", 0, nullptr, false, 0, false, 0},
        {"camera.x3f", 0, "Raw Camera", true, 270, false, 0},
        {"camera.raf", 0, "Raw Camera", true, 270, false, 0},
        {"camera.rw2", 0, "Raw Camera", true, 270, false, 0},
        {"fake-first.x3f", 0, nullptr, false, 0, false, 0},
        {"fake-first.raf", 0, nullptr, false, 0, false, 0},
        {"fake-first.rw2", 0, nullptr, false, 0, false, 0},
        {"app1-short.rw2", 0, nullptr, false, 0, false, 0},
        {"app1-past-end.raf", 0, "Raw Camera", true, 270, false, 0},
        {"camera.mrw", 0, "DiMAGE", true, 270, false, 0},
        {"little-ttw.mrw", 0, nullptr, false, 0, false, 0},
        {"ttw-past-end.mrw", 0, "DiMAGE", true, 270, false, 0},
        {"iiro.orf", 0, "E-M1", true, 270, false, 0},
        {"mmor.orf", 0, "E-M1", true, 270, false, 0},
        {"iirs.orf", 0, "E-M1", true, 270, false, 0},
        {"picture.psd", 0, nullptr, false, 0, false, 0},
        {"picture.png", 0, nullptr, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        zt::test::LogCapture log;
        TExif exif;
        // Open must succeed for every fixture; only Read's result varies.
        ASSERT_EQ(exif.Open(containerPath(QString::fromLatin1(c.file))), 0);
        EXPECT_EQ(exif.Read(), c.result);
        // ASSERT, because the checks below dereference Exif.
        ASSERT_EQ(exif.Exif != nullptr, c.model != nullptr);
        // Prints all records on a mismatch, to show which step ran out of data.
        EXPECT_EQ(log.records(QStringLiteral("MetadataImage")).count(kOutOfData), c.outOfData)
            << log.records(QStringLiteral("MetadataImage")).join(u'\n').toStdString();
        if (!exif.Exif)
            continue;
        EXPECT_EQ(exif.Exif->GetText(272), QString::fromLatin1(c.model));
        bool dated = false;
        exif.Exif->GetText(36867, &dated);
        EXPECT_EQ(dated, c.date);
        // Rotation is checked only when the read succeeded.
        if (c.result == 0) {
            EXPECT_EQ(exif.GetRotation(), c.rotation);
        }
        bool preview = false;
        for (const auto& picture : exif.Exif->Pictures)
            preview |= picture->JpegData != nullptr && picture->Width == 16 && picture->Height == 12;
        EXPECT_EQ(preview, c.preview);
    }
}

TEST(ExifContainersTest, OrfVariantsAreReadWithTheirOwnMagic)
{
    // The ORF magic is read in the block's byte order: swapping the byte-order
    // mark of an "IIRO" file leaves a header no walk accepts.
    QByteArray swapped = containerBytes(QStringLiteral("iiro.orf"));
    // Turns the "II" byte-order mark into "MM" and leaves the rest of the file unchanged.
    swapped[0] = 'M';
    swapped[1] = 'M';
    zt::test::LogCapture log;
    TExif exif;
    exif.Path = QStringLiteral("swapped.orf");
    // AnalyseStep1 still returns 0: the rejected header is treated as no EXIF, not as an error.
    EXPECT_EQ(AnalyseStep1(exif, reinterpret_cast<const uint8_t*>(swapped.constData()), uint64_t(swapped.size())),
              0);
    EXPECT_EQ(exif.Exif, nullptr) << "MMRO is no ORF signature";
}

TEST(ExifQuestionsTest, FrameHeaderAndExifDataAnswerInTurn)
{
    struct Case {
        const char* file;
        int32_t width, height, bitsPerPixel, orientation;
        const char* device;
        bool consistent;
    };
    // A width of -1 skips the size check. For no-camera.tif, an empty make and an empty model
    // still join to ":".
    const Case cases[] = {
        // Without an Exif segment the frame header still answers.
        {"xmp.jpg", 40, 30, 24, 1, "", false},
        {"exif.jpg", 40, 30, 24, 6, "Maker:Model X", true},
        // No frame header and no ExifData.
        {"picture.png", 0, 0, 32, 1, "", false},
        // An ExifData without depth tags, make or model.
        {"no-camera.tif", -1, -1, 0, 6, ":", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TExif exif;
        ASSERT_EQ(exif.Open(containerPath(QString::fromLatin1(c.file))), 0);
        ASSERT_EQ(exif.Read(), 0);
        // Sentinels show whether GetSize wrote anything.
        int32_t width = -2, height = -2;
        exif.GetSize(width, height);
        if (c.width >= 0) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
        EXPECT_EQ(exif.GetBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(exif.GetOrientation(), c.orientation);
        EXPECT_EQ(exif.GetDeviceName(), QByteArray(c.device));
        EXPECT_EQ(exif.PicturesConsistent(), c.consistent);
    }
}

TEST(ExifQuestionsTest, RotationOfEveryOrientationCode)
{
    // Only 3, 6 and 8 give an angle. 262 (0x0106) gives 0 here, whereas GetPictureRotation takes
    // the low byte and gives 270.
    const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 180}, {4, 0}, {5, 0},
                                                  {6, 270}, {7, 0}, {8, 90}, {9, 0}, {262, 0}};
    for (auto [orientation, rotation] : cases) {
        TExif exif;
        exif.Exif = std::make_unique<ExifData>();
        exif.Exif->Orientation = orientation;
        EXPECT_EQ(exif.GetRotation(), rotation) << orientation;
    }
    // Without an ExifData, orientation defaults to 1 and rotation to 0.
    TExif none;
    EXPECT_EQ(none.GetOrientation(), 1);
    EXPECT_EQ(none.GetRotation(), 0);
}

TEST(ExifQuestionsTest, SmallestPictureFiltersByTypeAndKeepsTheFirstOfEqualAreas)
{
    TExif exif;
    // With no ExifData there is nothing to choose.
    EXPECT_EQ(exif.GetSmallestPicture(0), nullptr);
    exif.Exif = std::make_unique<ExifData>();
    auto add = [&](uint32_t status, uint16_t orientation, bool implied, uint32_t width, uint32_t height) {
        auto picture = std::make_unique<sPictureIFD>();
        picture->Status = status;
        picture->Orientation = orientation;
        picture->OrientationImplied = implied;
        picture->Width = width;
        picture->Height = height;
        exif.Exif->Pictures.push_back(std::move(picture));
        return exif.Exif->Pictures.back().get();
    };
    // The first two records are the smallest but are skipped: one is unusable, the other has no
    // orientation.
    add(2, 1, false, 8, 8);                             // unusable
    add(1, 0, false, 8, 8);                             // no orientation
    const sPictureIFD* first = add(1, 1, false, 40, 30);
    add(1, 6, false, 30, 40);                           // equal area, later
    const sPictureIFD* implied = add(1, 1, true, 160, 120);
    add(1, 1, true, 640, 480);
    add(1, 1, false, 1600, 1200);
    // Type 0 and type 1 both find 40x30, which ties 30x40 at 1200 pixels and is kept because it
    // comes first. Type 2 counts only implied records, so 160x120 wins. Types 3 and -1 choose
    // nothing.
    EXPECT_EQ(exif.GetSmallestPicture(0), first);
    EXPECT_EQ(exif.GetSmallestPicture(1), first);
    EXPECT_EQ(exif.GetSmallestPicture(2), implied);
    EXPECT_EQ(exif.GetSmallestPicture(3), nullptr);
    EXPECT_EQ(exif.GetSmallestPicture(-1), nullptr);
}

TEST(ExifFileTest, EmptyMissingAndRotatedFiles)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.jpg"));
    QFile(empty).open(QIODevice::WriteOnly);
    zt::test::LogCapture log;
    {
        TExif exif;
        // A zero-length file cannot be mapped, so Open and Read both return 1 and the mapping
        // error is logged once.
        EXPECT_EQ(exif.Open(empty), 1);
        EXPECT_EQ(exif.Read(), 1);
        EXPECT_EQ(exif.Exif, nullptr);
    }
    EXPECT_EQ(log.count(QStringLiteral("CreateFileMapping error")), 1);
    // An empty file, a missing file and a failed read all give a rotation of 0 rather than an
    // error.
    EXPECT_EQ(GetFileRotation(empty), 0);
    EXPECT_EQ(GetFileRotation(folder.filePath(QStringLiteral("missing.tif"))), 0);
    EXPECT_EQ(GetFileRotation(containerPath(QStringLiteral("exif-beyond.jpg"))), 0) << "a failed read";
    EXPECT_EQ(GetFileRotation(containerPath(QStringLiteral("be.tif"))), 270);

    // A TIFF whose orientation the reference tool set.
    const QString turned = folder.filePath(QStringLiteral("turned.tif"));
    ASSERT_TRUE(QFile::copy(metadatatest::mediaPath(QStringLiteral("picture.tif")), turned));
    // -n writes the numeric value, so Orientation becomes 6.
    const QString arguments[] = {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                 QStringLiteral("-n"), QStringLiteral("-Orientation=6")};
    metadatatest::runTool(QStringLiteral("exiftool"), QStringList(std::begin(arguments), std::end(arguments)) << turned);
    // Confirms that exiftool really wrote 6, so the rotation check tests the reader and not the
    // tool.
    ASSERT_EQ(metadatatest::toolValue(metadatatest::exiftool(turned, {QStringLiteral("Orientation")}),
                                      QStringLiteral("Orientation")),
              QStringLiteral("6"));
    EXPECT_EQ(GetFileRotation(turned), 270);

    // A JPEG whose EXIF data holds the orientation and no picture of known
    // size keeps its own orientation.
    const QString plain = folder.filePath(QStringLiteral("turned.jpg"));
    // A fresh 64x48 gray JPEG, to which exiftool then adds Orientation 6.
    metadatatest::runTool(QStringLiteral("convert"),
                          {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:gray"), plain});
    metadatatest::runTool(QStringLiteral("exiftool"), QStringList(std::begin(arguments), std::end(arguments)) << plain);
    EXPECT_EQ(GetFileRotation(plain), 270);
}

// Refuses every PSD without touching the ExifData.
int32_t refusingPsd(ExifData&, const uint8_t*, uint64_t)
{
    return 1;
}

// Hands the block after the PSD signature on as the EXIF resource, as the
// PSD reader does; the resource's analysis result is not the reader's.
int32_t psdWithResource(ExifData& exif, const uint8_t* data, uint64_t length)
{
    // Skips the 4-byte PSD signature. The result of Analyse is dropped, and an empty file name is
    // passed, which the test checks afterwards.
    exif.Analyse(data + 4, length - 4, 42, QString(), 0);
    return 0;
}

TEST(ExifContainersTest, PsdGoesThroughTheInstalledReader)
{
    // The le.tif block is cut to 40 bytes, so a walk through it stops part-way.
    const QByteArray psd = QByteArray("8BPS") + containerBytes(QStringLiteral("le.tif")).left(40);
    // Removes the hook after each call, because the reader stays installed for every later
    // AnalyseStep1.
    auto read = [&](TPsdExifReader reader, const QByteArray& bytes, TExif& exif) {
        SetPsdExifReader(reader);
        const int32_t result = AnalyseStep1(exif, reinterpret_cast<const uint8_t*>(bytes.constData()),
                                            uint64_t(bytes.size()));
        SetPsdExifReader(nullptr);
        return result;
    };
    zt::test::LogCapture log(0);
    TExif without, refused, damaged;
    // With no hook, a PSD gives 0 and no ExifData; a hook that refuses makes the whole read return
    // 1.
    EXPECT_EQ(read(nullptr, psd, without), 0);
    EXPECT_EQ(without.Exif, nullptr);
    EXPECT_EQ(read(refusingPsd, psd, refused), 1);
    EXPECT_EQ(refused.Exif, nullptr);
    // The resource's walk fails part-way (the block is cut): the PSD still
    // reads, with what the walk found attached.
    EXPECT_EQ(read(psdWithResource, psd, damaged), 0);
    ASSERT_NE(damaged.Exif, nullptr);
    // Tag 256 was read before the cut, so the partial walk still kept 64.
    EXPECT_EQ(damaged.Exif->GetInteger(256), 64);
    EXPECT_FALSE(damaged.PicturesConsistent());
    EXPECT_TRUE(damaged.Exif->FileName.isEmpty());
}

TEST(ExifContainersTest, MutatedContainersNeverCrashOverReadOrHang)
{
    const char* files[] = {"le.tif",      "be.tif",         "exif.jpg",   "camera.cr2", "camera.cr3",
                           "thmb-far.cr3", "camera.crw",     "camera.x3f", "camera.raf", "camera.rw2",
                           "camera.mrw",  "iiro.orf",       "mmor.orf",   "iirs.orf",   "fake-first.rw2"};
    zt::test::LogCapture log(0);
    for (const char* file : files) {
        const QByteArray fixture = containerBytes(QString::fromLatin1(file));
        zt::test::RunMutants(QString::fromLatin1(file), fixture, 1000, 9000, [](const uint8_t* data, size_t size) {
            // An exact-size copy, so the sanitizer sees any read past the end.
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
            std::copy(data, data + size, bytes.get());
            TExif exif;
            exif.Path = QStringLiteral("mutant");
            const int32_t result = AnalyseStep1(exif, bytes.get(), size);
            // A mutant may be refused but must never yield any other result.
            EXPECT_TRUE(result == 0 || result == 1) << result;
            int32_t width = 0, height = 0;
            // Called for its side effects: the sanitizer checks the query against damaged data.
            exif.GetSize(width, height);
            if (exif.Exif) {
                for (const auto& picture : exif.Exif->Pictures) {
                    const uint8_t* p = picture->JpegData ? picture->JpegData : picture->RawData;
                    // Records with OwnedStream hold their own copy; only in-place pointers must
                    // lie inside the buffer.
                    if (p && !picture->OwnedStream) {
                        ASSERT_GE(p, bytes.get());
                        // Computed in 64 bits, so a large DataLength cannot wrap back into range.
                        ASSERT_LE(uint64_t(p - bytes.get()) + picture->DataLength, uint64_t(size));
                    }
                }
            }
        });
    }
}

} // namespace
