/*
 * Tests ExifData::Analyse on TIFF blocks assembled with TiffBlock. It covers header and
 * first-offset checks, how directory chains stop at a revisit or after 256 directories, and what
 * survives and gets logged when the walk runs out of data. A raw-camera layout then checks that
 * sub-directories become picture records, which ChoosePicture, ChoosePictureInBox and
 * PictureToGraphic pick from and draw after Analyse has filled them. A mutation run requires every
 * chosen picture's data to lie inside the input unless the picture owns its stream.
 */
#include "TiffBlockBuilder.h"

#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageGraphic.h"

#include "decode/BitmapEx.h"
#include "platform/JpegImage.h"
#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using metadatatest::TiffBlock;

// These are the tag numbers of the Exif and SubIFDs pointers. Their long values are offsets of
// directories to follow.
constexpr uint16_t kExif = 0x8769;
constexpr uint16_t kSubIfd = 0x014A;

int32_t analyse(ExifData& data, const QByteArray& block, uint16_t magic = 42)
{
    // Passes 42, the TIFF magic, unless a case gives another value. The file name and 4100 are
    // passed through unchanged.
    return data.Analyse(reinterpret_cast<const uint8_t*>(block.constData()), uint64_t(block.size()), magic,
                        QStringLiteral("block.tif"), 4100);
}

TEST(AnalyseTest, HeaderAndFirstOffset)
{
    TiffBlock little(true);
    little.directory({little.shorts(0xC000, {1})});
    TiffBlock big(false);
    big.directory({big.shorts(0xC000, {1})});
    QByteArray firstAtEnd = little.bytes();
    // Bytes 4 to 7 hold the first directory offset. firstAtEnd points it at the block size, just
    // past the last byte, and firstZero sets it to 0. Both still return 0 but read no tag.
    firstAtEnd.replace(4, 4, little.n32(uint32_t(firstAtEnd.size())));
    QByteArray firstZero = little.bytes();
    firstZero.replace(4, 4, little.n32(0));
    struct Case {
        const char* name;
        QByteArray block;
        uint16_t magic;
        int32_t result;
        bool read; // the directory's tag stored
    };
    const Case cases[] = {
        {"II", little.bytes(), 42, 0, true},
        {"MM", big.bytes(), 42, 0, true},
        {"MM read as an ORF variant", big.bytes(), 0x4F52, 1, false},
        {"no byte-order mark", QByteArray("XX") + little.bytes().mid(2), 42, 1, false},
        {"shorter than a header", little.bytes().left(6), 42, 1, false},
        {"first offset at the end", firstAtEnd, 42, 0, false},
        {"first offset 0", firstZero, 42, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::LogCapture log;
        ExifData data;
        EXPECT_EQ(analyse(data, c.block, c.magic), c.result);
        EXPECT_EQ(data.GetInteger(0xC000), c.read ? 1 : 0);
        // PicturesResolved follows success alone. A successful walk that reads no picture must
        // still leave Orientation at 1.
        EXPECT_EQ(data.PicturesResolved, c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(data.Orientation, 1u) << "the agreement over no picture is upright";
        }
        // None of these cases may log under the MetadataImage category, not even the failing ones.
        EXPECT_TRUE(log.records(QStringLiteral("MetadataImage")).isEmpty());
    }
}

TEST(AnalyseTest, ChainsEndAtARevisitOrAfter256Directories)
{
    {
        SCOPED_TRACE("IFD1 back to IFD0");
        TiffBlock b(true);
        const uint32_t ifd0 = b.directory({b.shorts(274, {6}), b.shorts(0xC000, {1})});
        const uint32_t ifd1 = b.directory({b.shorts(256, {160}), b.shorts(257, {120})}, ifd0);
        // ifd0 has two entries, so its next link sits at ifd0 + 2 + 2 × 12 = ifd0 + 26, after the
        // two-byte count and two 12-byte entries. Patching that link to ifd1, whose own link is
        // ifd0, closes a loop.
        b.patch32(ifd0 + 2 + 2 * 12, ifd1);
        b.patch32(4, ifd0);
        ExifData data;
        EXPECT_EQ(analyse(data, b.bytes()), 0);
        EXPECT_EQ(data.Pictures.size(), 2u) << "each directory read once";
        EXPECT_TRUE(data.PicturesResolved);
    }
    {
        SCOPED_TRACE("300 directories");
        TiffBlock b(true);
        std::vector<uint32_t> dirs;
        for (int i = 0; i < 300; ++i)
            dirs.push_back(b.directory({b.shorts(uint16_t(0xC000 + i), {1})}));
        for (int i = 0; i + 1 < 300; ++i)
            b.patch32(dirs[i] + 2 + 12, dirs[i + 1]);
        b.patch32(4, dirs[0]);
        ExifData data;
        EXPECT_EQ(analyse(data, b.bytes()), 0);
        EXPECT_EQ(data.GetInteger(0xC000 + 255), 1);
        EXPECT_EQ(data.IntegerMap.count(0xC000 + 256), 0u);
    }
    {
        SCOPED_TRACE("a skipped directory whose link lies past the block");
        zt::test::LogCapture log;
        TiffBlock b(false);
        const uint32_t ifd0 = b.directory({b.shorts(0xC000, {1})});
        // The skipped directory is just a count of 1001 at the very end of the block, so its link
        // would lie past the block. The walk must log the skip and no out-of-data record.
        const uint32_t skipped = b.size();
        b.append16(1001);
        b.patch32(ifd0 + 2 + 12, skipped);
        ExifData data;
        EXPECT_EQ(analyse(data, b.bytes()), 0);
        EXPECT_EQ(data.GetInteger(0xC000), 1);
        EXPECT_EQ(log.count(QStringLiteral("SKIPPED: Too much entries. #=1001")), 1);
        EXPECT_EQ(log.count(QStringLiteral("Exif Out of data!")), 0);
    }
}

TEST(AnalyseTest, FailuresKeepWhatWasReadAndAreLoggedOncePerLevel)
{
    struct Case {
        const char* name;
        bool nested; // the failure in a sub-directory of a sub-directory, else in the second chain directory
        int records;
    };
    for (const Case& c : {Case{"second directory past the block", false, 1},
                          Case{"entry past the block two levels down", true, 4}}) {
        SCOPED_TRACE(c.name);
        zt::test::LogCapture log;
        TiffBlock b(true);
        const uint32_t inner = b.directory({b.shorts(0xC002, {3}), b.raw(0x010E, 2, 64, 0)});
        const uint32_t middle = b.directory({b.shorts(0xC001, {2}), b.longs(kExif, {inner})});
        const uint32_t ifd0 = b.directory({b.shorts(274, {6}), b.shorts(256, {640}), b.shorts(257, {480}),
                                           b.longs(kSubIfd, {c.nested ? middle : 0u})});
        if (c.nested)
            b.patch32(TiffBlock::fieldAt(inner, 1), b.size() - 8);
        else {
            // Overwrites the tag of IFD0's fourth entry, the SubIFDs pointer, with 0xC100 so no
            // sub-directory is entered. It then points IFD0's link 100 bytes past the end, which
            // makes the second chain directory unreadable.
            b.bytes().replace(int(TiffBlock::fieldAt(ifd0, 3) - 8), 2, b.n16(0xC100));
            b.patch32(ifd0 + 2 + 4 * 12, b.size() + 100);
        }
        b.patch32(4, ifd0);
        ExifData data;
        EXPECT_EQ(analyse(data, b.bytes()), 1);
        EXPECT_EQ(log.count(QStringLiteral("Exif Out of data!")), c.records);
        EXPECT_EQ(data.Orientation, 6u) << "what was read before stays";
        EXPECT_EQ(data.Width, 640u);
        EXPECT_EQ(data.GetInteger(0xC002), c.nested ? 3 : 0);
        // The failing directory leaves no record. The nested case gets none, because its failure
        // sits under IFD0 before IFD0 completes.
        EXPECT_EQ(data.Pictures.size(), c.nested ? 0u : 1u) << "only completed directories keep their record";
        EXPECT_FALSE(data.PicturesResolved) << "no agreement after a failed walk";
        EXPECT_EQ(data.OrientationClass, 255);
    }
}

// A raw-camera layout: IFD0 a small RGB thumbnail (SubfileType 1) with the
// orientation; SubIFD 0 the sensor data (colour filter array, unusable),
// SubIFD 1 a JPEG preview in two strips.
struct DngLike {
    QByteArray block;
    QByteArray thumbnailRgb;
};

DngLike dngLike(bool little)
{
    TiffBlock b(little);
    DngLike out;
    // The BGR pixels wrap every 256 bytes. The JPEG is split into two strips whose byte counts are
    // half and the rest.
    std::vector<uint8_t> bgr(64 * 48 * 3);
    for (size_t i = 0; i < bgr.size(); ++i)
        bgr[i] = uint8_t(i * 7);
    const QByteArray jpeg = platform::JpegImage::Encode(bgr.data(), 64 * 3, 64, 48, 3, 80);
    const uint32_t half = uint32_t(jpeg.size() / 2);
    const uint32_t jpeg1 = b.blob(jpeg.left(int(half)));
    const uint32_t jpeg2 = b.blob(jpeg.mid(int(half)));
    const uint32_t sensor = b.blob(QByteArray(512, '\x11'));
    // The 16 × 12 RGB thumbnail is 576 bytes, with byte i set to i × 5 mod 256, so the drawn rows
    // can be checked against the source.
    for (int i = 0; i < 16 * 12 * 3; ++i)
        out.thumbnailRgb.append(char(i * 5));
    const uint32_t thumbnail = b.blob(out.thumbnailRgb);

    const uint32_t raw = b.directory({b.longs(254, {0}), b.longs(256, {4000}), b.longs(257, {3000}),
                                      b.shorts(258, {16}), b.shorts(259, {7}), b.shorts(262, {32803}),
                                      b.shorts(277, {1}), b.longs(273, {sensor}), b.longs(279, {512})});
    const uint32_t preview = b.directory({b.longs(254, {1}), b.longs(256, {64}), b.longs(257, {48}),
                                          b.shorts(258, {8, 8, 8}), b.shorts(259, {7}), b.shorts(262, {6}),
                                          b.shorts(277, {3}), b.longs(273, {jpeg1, jpeg2}),
                                          b.longs(279, {half, uint32_t(jpeg.size()) - half})});
    // IFD0 lists the raw directory before the preview in SubIFDs. Make and model end in NUL and
    // are expected to join as "Maker:Raw 1".
    const uint32_t ifd0 = b.directory({b.longs(254, {1}), b.longs(256, {16}), b.longs(257, {12}),
                                       b.shorts(258, {8, 8, 8}), b.shorts(259, {1}), b.shorts(262, {2}),
                                       b.ascii(271, "Maker\0"), b.ascii(272, "Raw 1\0"), b.longs(273, {thumbnail}),
                                       b.shorts(274, {1}), b.shorts(277, {3}), b.longs(279, {16 * 12 * 3}),
                                       b.longs(kSubIfd, {raw, preview})});
    b.patch32(4, ifd0);
    out.block = b.bytes();
    return out;
}

TEST(AnalyseTest, RawCameraLayoutPreviewsAgreeAndAreChosenAndDrawn)
{
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        const DngLike dng = dngLike(little);
        ExifData data;
        ASSERT_EQ(analyse(data, dng.block), 0);
        EXPECT_EQ(data.GetDeviceName(), QByteArray("Maker:Raw 1"));
        // Records come out sub-directories first, in SubIFD order, then IFD0, which gives sensor,
        // preview, thumbnail.
        ASSERT_EQ(data.Pictures.size(), 3u);
        const sPictureIFD& sensor = *data.Pictures[0];
        const sPictureIFD& preview = *data.Pictures[1];
        const sPictureIFD& thumbnail = *data.Pictures[2];
        EXPECT_EQ(sensor.Status, 2u);
        EXPECT_EQ(preview.Status, 1u);
        EXPECT_EQ(thumbnail.Status, 1u);
        EXPECT_EQ(preview.Orientation, 1) << "inherited from IFD0";
        EXPECT_FALSE(preview.OrientationImplied);
        EXPECT_TRUE(data.PicturesResolved);
        // Width and height are 4000 × 3000 from the sensor directory, not IFD0's 16 × 12.
        EXPECT_EQ(data.Width, 4000u) << "the main fields come from the first SubIFD";
        EXPECT_EQ(data.Height, 3000u);
        EXPECT_EQ(data.OrientationClass, 1);

        // Both size requests pick the 64 × 48 preview, while the box query picks the 16 × 12
        // thumbnail.
        EXPECT_EQ(data.ChoosePicture(32, 32, 0, INT32_MAX), &preview);
        EXPECT_EQ(data.ChoosePicture(512, 512, 0, INT32_MAX), &preview);
        EXPECT_EQ(data.ChoosePictureInBox(0, 0, false, 4000, 4000), &thumbnail);

        TBitmapEx bitmap;
        ASSERT_EQ(PictureToGraphic(preview, bitmap), 0);
        EXPECT_EQ(bitmap.Width(), 64);
        EXPECT_EQ(bitmap.Height(), 48);
        ASSERT_EQ(PictureToGraphic(thumbnail, bitmap), 0);
        ASSERT_EQ(bitmap.PixelFormat(), pf24bit);
        ASSERT_EQ(bitmap.Width(), 16);
        // The RGB strip is drawn into a 24-bit bitmap with each pixel's bytes reversed. This is
        // checked on the first and last rows.
        for (int y : {0, 11}) {
            const uint8_t* row = bitmap.ScanLine(y);
            const auto* rgb = reinterpret_cast<const uint8_t*>(dng.thumbnailRgb.constData()) + y * 16 * 3;
            EXPECT_EQ(row[0], rgb[2]);
            EXPECT_EQ(row[1], rgb[1]);
            EXPECT_EQ(row[2], rgb[0]);
        }
    }
}

TEST(AnalyseTest, MutatedBlocksNeverCrashOverReadOrRecurse)
{
    const DngLike dng = dngLike(true);
    zt::test::LogCapture log(0);
    // Runs 3000 mutants from seed 5000, each analysed, then queried with four picture choices.
    zt::test::RunMutants(QStringLiteral("raw-camera-block"), dng.block, 3000, 5000,
                         [&](const uint8_t* bytes, size_t size) {
        ExifData data;
        const int32_t result = data.Analyse(bytes, size, 42, QStringLiteral("mutant.dng"), 4100);
        EXPECT_TRUE(result == 0 || result == 1);
        std::vector<const sPictureIFD*> chosen{data.ChoosePicture(512, 512, 0, INT32_MAX),
                                               data.ChoosePicture(0, 0, 2, INT32_MAX),
                                               data.ChoosePictureInBox(0, 0, true, 8192, 8192),
                                               data.ChoosePictureInBox(0, 0, false, 8192, 8192)};
        for (const sPictureIFD* p : chosen) {
            if (p == nullptr)
                continue;
            // When a chosen picture does not own its stream, its data pointer must lie inside the
            // mutated buffer with DataLength bytes after it. Drawing it may only return 0 or 2.
            const uint8_t* d = p->RawData ? p->RawData : p->JpegData;
            if (d && !p->OwnedStream) {
                ASSERT_GE(d, bytes);
                ASSERT_LE(uint64_t(d - bytes) + p->DataLength, uint64_t(size));
            }
            TBitmapEx bitmap;
            const int32_t drawn = PictureToGraphic(*p, bitmap);
            EXPECT_TRUE(drawn == 0 || drawn == 2) << drawn;
        }
    });
}

} // namespace
