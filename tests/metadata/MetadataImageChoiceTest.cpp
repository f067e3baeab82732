/*
 * Tests how ExifData settles one orientation across its picture records and then picks a picture.
 * ResolvePictureOrientation must agree on an orientation and a shape class and fill in records
 * that lack an orientation. ChoosePicture and ChoosePictureInBox select a record by status,
 * orientation source, minimum size, area limit or box. PictureToGraphic and GetPictureRotation
 * turn a chosen record into a bitmap and an angle. Every case builds a fresh ExifData through
 * addPictures, so no state passes between cases, and ChoosePictureInBox answers only once
 * PicturesResolved is set.
 */
#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageGraphic.h"

#include "decode/BitmapEx.h"
#include "platform/JpegImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// One record to build. Status defaults to 1; in these cases 2 marks an unusable picture and 3 a
// size without a picture. Implied marks an orientation that was filled in rather than read.
struct Pic {
    uint32_t width, height;
    uint16_t orientation;
    uint32_t status = 1;
    uint8_t implied = 0;
};

// Appends one heap-owned record per Pic, in list order. The order matters because the cases expect
// ties in area to go to the earlier record.
void addPictures(ExifData& data, const std::vector<Pic>& pictures)
{
    for (const Pic& p : pictures) {
        auto record = std::make_unique<sPictureIFD>();
        record->Width = p.width;
        record->Height = p.height;
        record->Orientation = p.orientation;
        record->Status = p.status;
        record->OrientationImplied = p.implied;
        data.Pictures.push_back(std::move(record));
    }
}

// Turns a returned record pointer back into its position in Pictures, so cases can name the
// expected choice by index. Both nullptr and a pointer that is not in the list give -1.
int indexOf(const ExifData& data, const sPictureIFD* picture)
{
    for (size_t i = 0; i < data.Pictures.size(); ++i)
        if (data.Pictures[i].get() == picture)
            return int(i);
    return -1;
}

TEST(ResolvePictureOrientationTest, AgreementOrientationClassAndSize)
{
    struct After {
        uint16_t orientation;
        uint8_t implied;
    };
    struct Case {
        const char* name;
        std::vector<Pic> pictures;
        bool agreed;
        uint32_t orientation;
        uint8_t orientationClass;
        uint32_t width, height;
        std::vector<After> after;
    };
    // Each picture is {width, height, orientation, status, implied}. The tail gives the expected
    // result, orientation, class, width, height and each record's {orientation, implied}
    // afterwards. For example, 6000x4000 at 1 and 3000x4000 at 6 agree on 6 with class 1, and the
    // larger record (24,000,000 against 12,000,000 pixels) comes back as 4000x6000.
    const Case cases[] = {
        {"camera: IFD0 and the Exif directory turned by 6, the thumbnail without orientation",
         {{0, 0, 6, 3}, {4000, 3000, 6, 3}, {160, 120, 0}}, true, 6, 0, 4000, 3000, {{6, 0}, {6, 0}, {6, 1}}},
        {"6 and 8 disagree", {{320, 240, 6}, {160, 120, 8}}, false, 0, 0, 0, 0, {{6, 0}, {8, 0}}},
        {"8 after a mirror that left the orientation open", {{240, 320, 2}, {160, 120, 8}}, true, 8, 0, 320, 240,
         {{2, 0}, {8, 0}}},
        {"2 after 6 disagrees", {{320, 240, 6}, {120, 160, 2}}, false, 0, 0, 0, 0, {{6, 0}, {2, 0}}},
        {"1 after 6 is no conflict; equal areas keep the first", {{320, 240, 6}, {240, 320, 1}}, true, 6, 0, 320, 240,
         {{6, 0}, {1, 0}}},
        {"classes disagree", {{320, 240, 1}, {240, 320, 1}}, false, 0, 0, 0, 0, {{1, 0}, {1, 0}}},
        {"empty list", {}, true, 1, 255, 0, 0, {}},
        {"the largest size turned to the shape the agreed class shows",
         {{6000, 4000, 1}, {3000, 4000, 6}}, true, 6, 1, 4000, 6000, {{1, 0}, {6, 0}}},
        {"without a size: the agreed orientation when its class fits, else 1; no size keeps 0",
         {{320, 240, 6}, {0, 120, 0, 3}, {0, 0, 0, 3}}, true, 6, 0, 320, 240, {{6, 0}, {1, 1}, {0, 0}}},
        {"no picture turned: upright", {{160, 120, 0}, {640, 480, 0}}, true, 1, 1, 640, 480, {{1, 1}, {1, 1}}},
        {"square pictures keep 0", {{500, 500, 6}, {100, 100, 0}}, true, 6, 2, 500, 500, {{6, 0}, {0, 0}}},
        {"a square among oblong pictures disagrees", {{320, 240, 6}, {100, 100, 0}}, false, 0, 0, 0, 0,
         {{6, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifData data;
        addPictures(data, c.pictures);
        // Sentinels of 99 let the disagreeing branch prove that the method wrote none of its
        // outputs.
        uint32_t orientation = 99, width = 99, height = 99;
        uint8_t orientationClass = 99;
        // ASSERT, because the checks that follow depend on whether the pictures agreed.
        ASSERT_EQ(data.ResolvePictureOrientation(orientation, orientationClass, width, height), c.agreed);
        if (c.agreed) {
            EXPECT_EQ(orientation, c.orientation);
            EXPECT_EQ(orientationClass, c.orientationClass);
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        } else {
            EXPECT_EQ(orientation, 99u) << "nothing written";
            EXPECT_EQ(orientationClass, 99);
            EXPECT_EQ(width, 99u);
            EXPECT_EQ(height, 99u);
        }
        // Resolution must neither add nor remove records, whatever the outcome.
        ASSERT_EQ(data.Pictures.size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            // Records without an orientation can be filled in and flagged. The camera case expects
            // the thumbnail to become {6, 1}, while a record with no size keeps {0, 0}.
            EXPECT_EQ(data.Pictures[i]->Orientation, c.after[i].orientation) << "picture " << i;
            EXPECT_EQ(data.Pictures[i]->OrientationImplied, c.after[i].implied) << "picture " << i;
        }
    }
}

TEST(ChoosePictureTest, GroupsByMinimumAndAreaLimit)
{
    struct Case {
        const char* name;
        std::vector<Pic> pictures;
        uint32_t minWidth, minHeight;
        int32_t type;
        int64_t limit;
        // Index into the built list. The type selects which records count: 1 takes only those with
        // their own orientation, 2 only those with an implied one, and 7 none.
        int chosen; // index, -1 none
    };
    // In the limit cases, 1920x1080 is 2,073,600 pixels, which is over the 1,000,000 limit. The
    // 70000x70000 area is 4,900,000,000; cut to 32 bits it would read as 605,032,704, under
    // INT32_MAX. Expecting the 1920x1080 record therefore requires the full-width area.
    const Case cases[] = {
        {"the largest above the minimum", {{160, 120, 6, 1, 1}, {1920, 1080, 6}}, 512, 512, 0, INT32_MAX, 1},
        {"else the largest below it", {{160, 120, 1}, {512, 384, 1}}, 512, 512, 0, INT32_MAX, 1},
        {"a picture equal to the minimum is below it", {{512, 512, 1}, {513, 513, 1}, {4000, 10, 1}}, 512, 512, 0,
         INT32_MAX, 1},
        {"type 7 takes none", {{1920, 1080, 1}}, 512, 512, 7, INT32_MAX, -1},
        {"type 1: own orientation only", {{1920, 1080, 6, 1, 1}, {160, 120, 6}}, 512, 512, 1, INT32_MAX, 1},
        {"type 2: agreed orientation only", {{1920, 1080, 6, 1, 1}, {160, 120, 6}}, 512, 512, 2, INT32_MAX, 0},
        {"unusable and unoriented pictures are out", {{1920, 1080, 0}, {4000, 3000, 1, 2}, {4000, 3000, 1, 3},
         {160, 120, 1}}, 512, 512, 0, INT32_MAX, 3},
        {"in range before small", {{1920, 1080, 1}, {640, 600, 1}, {160, 120, 1}}, 512, 512, 0, 1000000, 1},
        {"small before over the limit", {{1920, 1080, 1}, {160, 120, 1}}, 512, 512, 0, 1000000, 1},
        {"over the limit when nothing else", {{1920, 1080, 1}, {4000, 3000, 1}}, 512, 512, 0, 1000000, 1},
        {"areas past 32 bits stay over the limit", {{70000, 70000, 1}, {1920, 1080, 1}}, 512, 512, 0, INT32_MAX, 1},
        {"equal areas keep the first", {{640, 480, 1}, {480, 640, 1}}, 0, 0, 0, INT32_MAX, 0},
        {"empty list", {}, 0, 0, 0, INT32_MAX, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifData data;
        addPictures(data, c.pictures);
        EXPECT_EQ(indexOf(data, data.ChoosePicture(c.minWidth, c.minHeight, c.type, c.limit)), c.chosen);
    }
}

TEST(ChoosePictureInBoxTest, BoundsIncludedOwnOrientationFirst)
{
    struct Case {
        const char* name;
        std::vector<Pic> pictures;
        uint32_t minWidth, minHeight;
        // True picks the largest record inside the box, false the smallest.
        bool largest;
        uint32_t maxWidth, maxHeight;
        int chosen;
    };
    // Both the minimum and the box bounds are inclusive, so 640x480 fits a 640x480 box. In the
    // smallest case, 80x60 is under the 100x100 minimum, so 160x120 is chosen.
    const Case cases[] = {
        {"a box of exactly the picture's size", {{640, 480, 1}}, 640, 480, true, 640, 480, 0},
        {"one pixel too wide", {{641, 480, 1}}, 640, 480, true, 640, 480, -1},
        {"largest in the box", {{160, 120, 1}, {1024, 768, 1}, {640, 480, 1}, {4000, 3000, 1}}, 100, 100, true, 1024,
         1024, 1},
        {"smallest in the box", {{1024, 768, 1}, {160, 120, 1}, {640, 480, 1}, {80, 60, 1}}, 100, 100, false, 1024,
         1024, 1},
        {"own orientation before the agreed one", {{640, 480, 6, 1, 1}, {160, 120, 6}}, 0, 0, true, 1000, 1000, 1},
        {"the agreed one when no own fits", {{640, 480, 6, 1, 1}, {4000, 3000, 6}}, 0, 0, true, 1000, 1000, 0},
        {"unusable pictures are out", {{640, 480, 6, 2}, {320, 240, 0}}, 0, 0, true, 1000, 1000, -1},
        {"empty list", {}, 0, 0, true, 1000, 1000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifData data;
        addPictures(data, c.pictures);
        // Set by hand, because these records never went through resolution.
        data.PicturesResolved = 1;
        EXPECT_EQ(indexOf(data, data.ChoosePictureInBox(c.minWidth, c.minHeight, c.largest, c.maxWidth, c.maxHeight)),
                  c.chosen);
    }
    // The same kind of record without PicturesResolved must yield nullptr.
    ExifData disagreeing;
    addPictures(disagreeing, {{640, 480, 1}});
    EXPECT_EQ(disagreeing.ChoosePictureInBox(0, 0, true, 1000, 1000), nullptr)
        << "pictures that did not agree give none";
}

TEST(PictureToGraphicTest, RawPixelsJpegAndFailures)
{
    // Two pixels stored R, G, B become B, G, R.
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    sPictureIFD raw;
    raw.Width = 2;
    raw.Height = 1;
    raw.RawData = rgb;
    raw.DataLength = sizeof rgb;
    TBitmapEx bitmap;
    // 0 is success. The failure cases below return 2 for bad picture data and 1 for a record with
    // no data at all.
    ASSERT_EQ(PictureToGraphic(raw, bitmap), 0);
    ASSERT_EQ(bitmap.PixelFormat(), pf24bit);
    ASSERT_EQ(bitmap.Width(), 2);
    const uint8_t* row = bitmap.ScanLine(0);
    // 10,20,30 / 40,50,60 must come out as 30,20,10 / 60,50,40.
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));

    // A short last strip: 5 bytes for 2 pixels is 20 bits a pixel.
    sPictureIFD shortStrip = {};
    shortStrip.Width = 2;
    shortStrip.Height = 1;
    shortStrip.RawData = rgb;
    shortStrip.DataLength = 5;
    // A failing raw conversion leaves the bitmap empty, unlike the failed JPEG further down.
    EXPECT_EQ(PictureToGraphic(shortStrip, bitmap), 2);
    EXPECT_TRUE(bitmap.Empty());

    // A height past the bitmap's range: refused, nothing allocated.
    sPictureIFD huge;
    huge.Width = 2;
    // This height exceeds the largest positive 32-bit value, so it cannot be a bitmap dimension.
    huge.Height = 0x80000001u;
    huge.RawData = rgb;
    huge.DataLength = sizeof rgb;
    EXPECT_EQ(PictureToGraphic(huge, bitmap), 2);

    const QByteArray jpeg = platform::JpegImage::Encode(rgb, 0, 2, 1, 3, 90);
    sPictureIFD compressed;
    compressed.JpegData = reinterpret_cast<const uint8_t*>(jpeg.constData());
    compressed.DataLength = uint32_t(jpeg.size());
    ASSERT_EQ(PictureToGraphic(compressed, bitmap), 0);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 1);

    // The first 20 bytes of a valid encoding, which cannot decode.
    const QByteArray broken = jpeg.left(20);
    sPictureIFD damaged;
    damaged.JpegData = reinterpret_cast<const uint8_t*>(broken.constData());
    damaged.DataLength = uint32_t(broken.size());
    EXPECT_EQ(PictureToGraphic(damaged, bitmap), 2);
    // The bitmap still holds the 2x1 picture decoded from the valid JPEG.
    EXPECT_EQ(bitmap.Width(), 2) << "the bitmap is left as it was";

    EXPECT_EQ(PictureToGraphic(sPictureIFD{}, bitmap), 1);
    EXPECT_EQ(bitmap.Width(), 2);
}

TEST(GetPictureRotationTest, AngleOfTheLowByteOfTheOrientation)
{
    // Only the low byte of Orientation counts: 0x0106 turns like 6 and gives 270, while 0x0600
    // gives 0. Codes 5 and 7 give no angle.
    const std::pair<uint16_t, int32_t> cases[] = {{8, 90}, {3, 180}, {6, 270}, {1, 0}, {0, 0},
                                                  {5, 0}, {7, 0}, {0x0106, 270}, {0x0600, 0}};
    for (auto [orientation, angle] : cases) {
        sPictureIFD picture;
        picture.Orientation = orientation;
        EXPECT_EQ(GetPictureRotation(picture), angle) << orientation;
    }
}

} // namespace
