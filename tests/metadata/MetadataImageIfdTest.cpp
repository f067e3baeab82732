/*
 * Unit tests of ReadIFD, the TIFF directory walker, over blocks built with TiffBlock in either
 * byte order, plus fixtures compared with exiftool and convert. readDirectory turns the
 * ExceptionEx the walker throws into its message. Each case can then check both the error and what
 * ExifData kept before it: the typed maps, the main-picture fields, a record per directory, GPS
 * values under 0x5001-0x5003, and the dead-loop and out-of-data guards. Mutation runs require
 * damaged blocks to end only in the walker's three errors, with in-place picture data inside the
 * block.
 */
#include "MetadataTestSupport.h"
#include "TiffBlockBuilder.h"

#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageGraphic.h"
#include "metadata/MetadataImageIfd.h"
#include "metadata/MetadataImageJpegMarkers.h"

#include "decode/BitmapEx.h"
#include "foundation/ExceptionEx.h"
#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

namespace {

using metadatatest::TiffBlock;

// Tags whose LONG values point to nested directories: Exif, SubIFD and GPS.
constexpr uint16_t kExif = 0x8769;
constexpr uint16_t kSubIfd = 0x014A;
constexpr uint16_t kGps = 0x8825;

// Reads the directory; the error's message, or nothing when it succeeded.
std::optional<QString> readDirectory(ExifData& data, uint32_t offset, uint32_t parentTag = 0,
                                     uint16_t orientation = 0, uint32_t position = 0, uint32_t* count = nullptr)
{
    try {
        // The returned count is the directory's entry count: 20 for the twenty-entry directory,
        // and 1001 even for a directory the walker skips.
        const uint32_t n = ReadIFD(data, offset, parentTag, orientation, position);
        if (count)
            *count = n;
        return std::nullopt;
    } catch (const ExceptionEx& e) {
        return e.Message;
    }
}

// Records are identified by the pointer tag that led to them and by their index. Parent 0 with
// index 1 is the directory chained after IFD0.
const sPictureIFD* pictureOf(const ExifData& data, uint32_t parentTag, uint32_t index)
{
    for (const auto& p : data.Pictures)
        if (p->ParentTag == parentTag && p->IfdIndex == index)
            return p.get();
    return nullptr;
}

// The parameter is the byte order: true builds an "II" block, false an "MM" block.
class IfdByteOrderTest : public testing::TestWithParam<bool> {};

TEST_P(IfdByteOrderTest, EveryTypeStoresItsFirstValueInItsMap)
{
    TiffBlock b(GetParam());
    // An 8-byte character-code header followed by the text. The expected text is "ASCII", so
    // reading stops at the header's first NUL.
    const QByteArray userComment = QByteArray("ASCII\0\0\0Hello", 13);
    const uint32_t dir = b.directory({
        b.shorts(0x0100, {1, 2}),                        // inline pair: the first
        b.shorts(0x0101, {3, 4, 5}),                     // at an offset
        b.entry(0x0102, 1, 4, QByteArray("\x09\x08\x07\x06", 4)),
        b.longs(0x0103, {70000}),
        b.entry(0x0104, 6, 1, QByteArray("\xFF", 1)),     // SBYTE -1
        b.shorts(0x0105, {65534}, 8),                    // SSHORT -2
        b.longs(0x0106, {0xFFFFFFFFu}, 9),               // SLONG -1
        b.rationals(0x0107, {{0xFFFFFFFFu, 3}}, 10),     // SRATIONAL as stored
        b.rationals(0x829A, {{1, 250}, {9, 9}}),
        b.longs(0x0108, {std::bit_cast<uint32_t>(1.5f)}, 11),
        b.longs(0x0109, {std::bit_cast<uint32_t>(2.5f), 0, 0}, 11),
        b.entry(0x010A, 12, 1, b.n64(std::bit_cast<uint64_t>(3.141592653589793)), true),
        b.ascii(0x010E, QByteArray("ab\0", 3)),          // inline
        b.ascii(0x0131, QByteArray("Editor 1.0\0junk", 15)),
        b.ascii(0x013B, QByteArray()),                   // count 0
        b.ascii(0x010D, QByteArray("Caf\xE9\0", 5)),     // not UTF-8: Windows-1252
        b.entry(0x9000, 7, 4, QByteArray("0230", 4)),
        b.entry(0x9101, 7, 4, QByteArray("\x01\x02\x03\x00", 4)),
        b.entry(0x9286, 7, uint32_t(userComment.size()), userComment),
        b.entry(0x927C, 7, 6, QByteArray("maker!", 6)), // UNDEFINED: nothing
    });
    ExifData data;
    b.attach(data);
    uint32_t count = 0;
    ASSERT_EQ(readDirectory(data, dir, 0, 0, 0, &count), std::nullopt);
    // All 20 entries count, including the UNDEFINED one that is stored nowhere.
    EXPECT_EQ(count, 20u);

    // Signed types come back as their unsigned bit pattern: SBYTE -1 reads 255, SSHORT -2 reads
    // 65534 and SLONG -1 reads 4294967295.
    const struct {
        uint16_t tag;
        int64_t value;
    } integers[] = {{0x0100, 1}, {0x0101, 3}, {0x0102, 9}, {0x0103, 70000}, {0x0104, 255},
                    {0x0105, 65534}, {0x0106, 4294967295}, {0x9101, 1}};
    for (const auto& c : integers)
        EXPECT_EQ(data.GetInteger(c.tag), c.value) << std::hex << c.tag;
    EXPECT_EQ(data.GetRational(0x0107), (ExifData::Rational{0xFFFFFFFFu, 3}));
    EXPECT_EQ(data.GetRational(0x829A), (ExifData::Rational{1, 250}));
    EXPECT_EQ(data.GetReal(0x0108), 1.5);
    EXPECT_EQ(data.GetReal(0x0109), 2.5);
    // The DOUBLE is narrowed to a float in the real map, so only float precision survives.
    EXPECT_EQ(data.GetReal(0x010A), double(float(3.141592653589793)));
    bool found = false;
    const struct {
        uint16_t tag;
        QString text;
    } texts[] = {{0x010E, QStringLiteral("ab")}, {0x0131, QStringLiteral("Editor 1.0")},
                 {0x013B, QString()}, {0x010D, QStringLiteral("Caf\u00E9")},
                 {0x9000, QStringLiteral("0230")}, {0x9286, QStringLiteral("ASCII")}};
    for (const auto& c : texts) {
        EXPECT_EQ(data.GetText(c.tag, &found), c.text) << std::hex << c.tag;
        EXPECT_TRUE(found) << std::hex << c.tag;
    }
    // Type 7 is kept per tag: 0x9000 and 0x9286 as text, 0x9101 as its first byte, and 0x927C in
    // no map.
    data.GetText(0x927C, &found);
    EXPECT_FALSE(found);
    data.GetInteger(0x927C, &found);
    EXPECT_FALSE(found);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, IfdByteOrderTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "II" : "MM"; });

TEST(IfdTest, UndefinedTypeFailsTheDirectoryButKeepsWhatWasStoredBefore)
{
    zt::test::LogCapture log;
    for (uint16_t type : {uint16_t(0), uint16_t(13), uint16_t(0xFFFF)}) {
        TiffBlock b(true);
        // The bad type is the third entry, so 640 and 6 are stored, 480 after it is not, and the
        // directory's record is dropped.
        const uint32_t dir = b.directory({b.shorts(0x0100, {640}), b.shorts(0x0112, {6}), b.raw(0x0200, type, 1, 5),
                                          b.shorts(0x0101, {480})});
        ExifData data;
        b.attach(data);
        EXPECT_EQ(readDirectory(data, dir), QStringLiteral("Undefined EXIF type!")) << type;
        EXPECT_EQ(data.GetInteger(0x0100), 640);
        EXPECT_EQ(data.Width, 640u);
        EXPECT_FALSE(data.IntegerMap.count(0x0101));
        EXPECT_TRUE(data.Pictures.empty()) << "the failing directory's record is discarded";
    }
    // Each of the three types is logged once.
    EXPECT_EQ(log.count(QStringLiteral("Undefined EXIF type!")), 3);
}

TEST(IfdTest, ADirectoryOfMoreThan1000EntriesIsSkippedWithAWarning)
{
    for (uint32_t entries : {1000u, 1001u}) {
        zt::test::LogCapture log;
        TiffBlock b(false);
        std::vector<TiffBlock::Entry> list;
        for (uint32_t i = 0; i < entries; ++i)
            list.push_back(b.shorts(uint16_t(0xC000 + i), {uint16_t(i)}));
        // The first entry is replaced with a known tag, to test whether anything from the big
        // directory was stored.
        list.front() = b.shorts(0x0100, {77});
        const uint32_t big = b.directory(list);
        // The next directory starts at the current end. Its first value field lies 2 bytes of
        // entry count plus 8 bytes of tag, type and count further on, and the ASSERT below matches
        // that against fieldAt.
        const uint32_t exifPointer = b.size() + 2 + 8;
        const uint32_t ifd0 = b.directory({b.longs(kExif, {big})});
        ASSERT_EQ(exifPointer, TiffBlock::fieldAt(ifd0, 0));
        ExifData data;
        b.attach(data, QStringLiteral("/photos/big.jpg"));
        uint32_t count = 0;
        // Read directly, then again through the Exif pointer. The 1001-entry directory is skipped
        // both times, and each skip logs its own warning.
        ASSERT_EQ(readDirectory(data, big, 0, 0, 0, &count), std::nullopt);
        EXPECT_EQ(count, entries);
        ASSERT_EQ(readDirectory(data, ifd0), std::nullopt);
        if (entries == 1000) {
            EXPECT_EQ(data.GetInteger(0x0100), 77);
            EXPECT_EQ(data.GetInteger(0xC000 + 999), 999);
            EXPECT_EQ(log.count(QStringLiteral("Too much entries")), 0);
            continue;
        }
        EXPECT_TRUE(data.IntegerMap.empty());
        EXPECT_TRUE(data.Pictures.empty());
        // The direct read has no parent tag, so 0x0000 is named and found under no tag name. The
        // read through the pointer names ExifOffset.
        EXPECT_EQ(log.count(QStringLiteral("EXIF TAG 0x0000 \"<TAG NOT FOUND>\" SKIPPED: Too much entries. #=1001 "
                                           "entries! Filename=/photos/big.jpg\r\n")),
                  1);
        EXPECT_EQ(log.count(QStringLiteral("EXIF TAG 0x8769 \"ExifOffset\" SKIPPED: Too much entries. #=1001 "
                                           "entries! Filename=/photos/big.jpg\r\n")),
                  1);
        EXPECT_EQ(log.records(QStringLiteral("MetadataImage")).count(QStringLiteral("ReadIFD: Exif")), 2);
    }
}

TEST(IfdTest, GpsPositionFromRationalsAndReferencesInEitherOrder)
{
    using R = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* name;
        std::function<std::vector<TiffBlock::Entry>(TiffBlock&)> entries;
        std::optional<float> latitude, longitude;
        std::optional<int64_t> altitude;
    };
    // 48 + 51/60 + 24/3600 is about 48.856667. The third rational, 2400/100, is the 24 seconds.
    const float paris = float(48.0 + 51.0 / 60 + 24.0 / 3600);
    // Tags 1 to 6 are the latitude reference and value, the longitude reference and value, and the
    // altitude reference and value. A rational with denominator 0 counts as 0, so {48/0, 30/1,
    // 0/0} gives 30 minutes, 0.5. Only "S" turns latitude south. A SHORT latitude stores 0. The
    // altitude 1234/10 = 123.4 is truncated to 123, and reference 1 makes it -123. Unlike the
    // main-directory test, types 0 and 13 here leave the GPS directory readable.
    const Case cases[] = {
        {"north", [](TiffBlock& b) { return std::vector{b.ascii(1, "N\0"), b.rationals(2, R{{48, 1}, {51, 1}, {2400, 100}})}; },
         paris, std::nullopt, std::nullopt},
        {"south after", [](TiffBlock& b) { return std::vector{b.rationals(2, R{{48, 1}, {51, 1}, {2400, 100}}), b.ascii(1, "S\0")}; },
         -paris, std::nullopt, std::nullopt},
        {"lower-case s is north", [](TiffBlock& b) { return std::vector{b.ascii(1, "s\0"), b.rationals(2, R{{48, 1}, {51, 1}, {2400, 100}})}; },
         paris, std::nullopt, std::nullopt},
        {"west before and after", [](TiffBlock& b) { return std::vector{b.ascii(3, "W\0"), b.rationals(4, R{{2, 1}, {21, 1}, {0, 1}})}; },
         std::nullopt, -2.35f, std::nullopt},
        {"west after", [](TiffBlock& b) { return std::vector{b.rationals(4, R{{2, 1}, {21, 1}, {0, 1}}), b.ascii(3, "W\0")}; },
         std::nullopt, -2.35f, std::nullopt},
        {"zero denominator", [](TiffBlock& b) { return std::vector{b.rationals(2, R{{48, 0}, {30, 1}, {0, 0}})}; },
         0.5f, std::nullopt, std::nullopt},
        {"latitude as SHORT", [](TiffBlock& b) { return std::vector{b.shorts(2, {48, 51, 24})}; },
         0.0f, std::nullopt, std::nullopt},
        {"below sea level", [](TiffBlock& b) { return std::vector{b.entry(5, 1, 1, QByteArray("\1", 1)), b.rationals(6, R{{1234, 10}})}; },
         std::nullopt, std::nullopt, -123},
        {"altitude reference after", [](TiffBlock& b) { return std::vector{b.rationals(6, R{{1234, 10}}), b.entry(5, 1, 1, QByteArray("\1", 1))}; },
         std::nullopt, std::nullopt, -123},
        {"altitude above", [](TiffBlock& b) { return std::vector{b.entry(5, 1, 1, QByteArray("\0", 1)), b.rationals(6, R{{1234, 10}})}; },
         std::nullopt, std::nullopt, 123},
        {"other tags and type 0 store nothing", [](TiffBlock& b) {
             return std::vector{b.ascii(0x1D, "2024:01:02\0"), b.raw(7, 0, 3, 0), b.raw(0x12, 13, 1, 0)}; },
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (bool little : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (little ? " II" : " MM"));
            TiffBlock b(little);
            const uint32_t gps = b.directory(c.entries(b));
            ExifData data;
            b.attach(data);
            ASSERT_EQ(readDirectory(data, gps, kGps), std::nullopt);
            // Reference letters and other GPS text are used only to adjust coordinates; none is
            // stored in TextMap.
            EXPECT_TRUE(data.TextMap.empty()) << "no GPS tag is stored under its own number";
            bool found = false;
            const double latitude = data.GetReal(0x5002, &found);
            EXPECT_EQ(found, c.latitude.has_value());
            if (c.latitude) {
                // Exact equality: the stored latitude is the float value, widened.
                EXPECT_EQ(latitude, double(*c.latitude));
            }
            const double longitude = data.GetReal(0x5001, &found);
            EXPECT_EQ(found, c.longitude.has_value());
            if (c.longitude) {
                EXPECT_NEAR(longitude, double(*c.longitude), 1e-6);
            }
            const int64_t altitude = data.GetInteger(0x5003, &found);
            EXPECT_EQ(found, c.altitude.has_value());
            if (c.altitude) {
                EXPECT_EQ(altitude, *c.altitude);
            }
            // Exactly one map entry per expected value, and nothing else.
            EXPECT_EQ(data.RealMap.size() + data.IntegerMap.size(),
                      size_t(c.latitude.has_value() + c.longitude.has_value() + c.altitude.has_value()));
        }
}

// A reference read after its coordinate applies to it, even across ReadIFD calls, because
// LatitudeSeen and LatitudeRef stay on the ExifData.
TEST(IfdTest, AReferenceInALaterDirectoryStillAppliesToTheCoordinate)
{
    TiffBlock b(true);
    const uint32_t first = b.directory({b.rationals(2, {{48, 1}, {51, 1}, {2400, 100}})});
    const uint32_t second = b.directory({b.ascii(1, "S\0")});
    ExifData data;
    b.attach(data);
    ASSERT_EQ(readDirectory(data, first, kGps), std::nullopt);
    ASSERT_EQ(readDirectory(data, second, kGps), std::nullopt);
    EXPECT_NEAR(data.GetReal(0x5002), -48.856667, 1e-5);
    EXPECT_EQ(data.LatitudeSeen, 1);
    EXPECT_EQ(data.LatitudeRef, 'S');
}

TEST(IfdTest, PointersAreFollowedOnlyAsLongWithValues)
{
    struct Case {
        const char* name;
        uint16_t type;
        uint32_t count;
        bool followed;
    };
    // A pointer is followed only when its type is LONG and its count is at least 1.
    const Case cases[] = {{"LONG", 4, 1, true}, {"SHORT", 3, 1, false}, {"SLONG", 9, 1, false},
                          {"type 13", 13, 1, false}, {"count 0", 4, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffBlock b(false);
        const uint32_t exif = b.directory({b.shorts(0xA002, {4000}), b.shorts(0xA003, {3000})});
        // This is an "MM" block, where a SHORT's value occupies the first two bytes of the field,
        // the high half; hence the shift by 16.
        const uint32_t field = c.type == 3 ? uint32_t(exif) << 16 : exif; // a SHORT stands in the first half
        const uint32_t ifd0 = b.directory({b.raw(kExif, c.type, c.count, field)});
        ExifData data;
        b.attach(data);
        ASSERT_EQ(readDirectory(data, ifd0), std::nullopt);
        EXPECT_EQ(data.Width, c.followed ? 4000u : 0u);
        // Following a pointer stores no value under its own tag.
        EXPECT_EQ(data.GetInteger(kExif, nullptr), 0) << "a pointer stores no value";
        EXPECT_EQ(pictureOf(data, kExif, 0) != nullptr, c.followed);
    }
}

TEST(IfdTest, SubIfdsAndTheMainPictureFields)
{
    TiffBlock b(true);
    const uint32_t sub0 = b.directory({b.shorts(256, {6000}), b.shorts(257, {4000}), b.shorts(258, {12})});
    const uint32_t sub1 = b.directory({b.shorts(256, {1600}), b.shorts(257, {1200}), b.shorts(274, {3})});
    // A secondary directory that says by SubfileType 0 it is the main picture, from then on.
    const uint32_t sub2 = b.directory({b.shorts(257, {11}), b.longs(254, {0}), b.shorts(277, {3})});
    // IFD0's SubfileType 1 comes first, so IFD0 does not write the main fields. Its orientation 6
    // is still passed down to the SubIFDs listed after it.
    const uint32_t ifd0 = b.directory({b.longs(254, {1}), b.shorts(256, {160}), b.shorts(274, {6}),
                                       b.longs(kSubIfd, {sub0, sub1, sub2}), b.ascii(271, "Maker\0"),
                                       b.ascii(272, "Model 7\0")});
    ExifData data;
    b.attach(data);
    ASSERT_EQ(readDirectory(data, ifd0), std::nullopt);
    // One record for each of the three SubIFDs plus one for IFD0.
    ASSERT_EQ(data.Pictures.size(), 4u);
    // Depth first: the nested records come before the directory pointing to them.
    EXPECT_EQ(data.Pictures[0]->IfdIndex, 0u);
    EXPECT_EQ(data.Pictures[1]->IfdIndex, 1u);
    EXPECT_EQ(data.Pictures[2]->IfdIndex, 2u);
    EXPECT_EQ(data.Pictures[3]->ParentTag, 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(data.Pictures[i]->ParentTag, uint32_t(kSubIfd));
    EXPECT_EQ(data.Pictures[0]->Orientation, 6) << "inherited from IFD0's Angle before the pointer";
    EXPECT_EQ(data.Pictures[1]->Orientation, 3);
    EXPECT_EQ(data.Width, 6000u) << "IFD0 says SubfileType 1; the first SubIFD writes the main fields";
    EXPECT_EQ(data.Height, 4000u);
    EXPECT_EQ(data.BitsPerSample, 12u);
    // No directory that writes the main fields has an orientation: IFD0 does not write them, and
    // SubIFD 0 has no tag 274.
    EXPECT_EQ(data.Orientation, 0u);
    EXPECT_EQ(data.SamplesPerPixel, 3u) << "written after SubfileType 0";
    // IFD0's 160 is stored first, then SubIFD 0's 6000, then SubIFD 1's 1600; SubIFD 2 has no tag
    // 256.
    EXPECT_EQ(data.GetInteger(256), 1600) << "the directory read last wins in the map";
    EXPECT_EQ(data.Make, QByteArray("Maker"));
    EXPECT_EQ(data.Model, QByteArray("Model 7"));
    EXPECT_EQ(data.GetDeviceName(), QByteArray("Maker:Model 7"));
}

TEST(IfdTest, ChainDirectoriesExifAndThumbnailTags)
{
    TiffBlock b(false);
    const uint32_t exif = b.directory({b.shorts(0xA002, {4000}), b.longs(0xA003, {3000})});
    const uint32_t ifd0 = b.directory({b.ascii(271, "Maker\0"), b.shorts(274, {6}), b.longs(kExif, {exif})});
    // A Make of a type other than ASCII, a 513 with two values and a single 514 length.
    const uint32_t ifd1 = b.directory({b.shorts(256, {160}), b.shorts(257, {120}), b.ascii(271, "x", 7),
                                       b.longs(513, {100, 200}), b.longs(514, {5000})});
    ExifData data;
    b.attach(data);
    ASSERT_EQ(readDirectory(data, ifd0, 0, 0, 0), std::nullopt);
    // Position 1 marks IFD1, the directory chained after IFD0.
    ASSERT_EQ(readDirectory(data, ifd1, 0, 0, 1), std::nullopt);
    const sPictureIFD* exifRecord = pictureOf(data, kExif, 0);
    ASSERT_NE(exifRecord, nullptr);
    EXPECT_EQ(exifRecord->Orientation, 6);
    EXPECT_EQ(exifRecord->Status, 3u) << "size but no picture";
    EXPECT_EQ(data.Orientation, 6u);
    EXPECT_EQ(data.Width, 4000u) << "IFD1's width is a secondary picture's";
    EXPECT_EQ(data.Height, 3000u);
    // IFD1's width does not reach the main fields, yet still overwrites the map entry.
    EXPECT_EQ(data.GetInteger(256), 160);
    const sPictureIFD* thumb = pictureOf(data, 0, 1);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->Width, 160u);
    EXPECT_EQ(thumb->JpegOffset, 0u) << "a count of 2 is no thumbnail offset";
    EXPECT_EQ(thumb->JpegLength, 5000u);
    EXPECT_EQ(data.Make, QByteArray()) << "a Make that is not ASCII empties the make";
}

TEST(IfdTest, EmptyDirectoryKeepsARecordOnlyWithAnInheritedOrientation)
{
    TiffBlock b(true);
    const uint32_t empty = b.directory({});
    for (uint16_t orientation : {uint16_t(0), uint16_t(8)}) {
        ExifData data;
        b.attach(data);
        uint32_t count = 99;
        ASSERT_EQ(readDirectory(data, empty, kExif, orientation, 0, &count), std::nullopt);
        EXPECT_EQ(count, 0u);
        // An empty directory keeps a record only when it inherits a nonzero orientation, here 8.
        EXPECT_EQ(data.Pictures.size(), orientation ? 1u : 0u);
    }
}

TEST(IfdTest, NonIntegerPictureTagsContributeNothing)
{
    TiffBlock b(true);
    // Width as a rational, orientation as ASCII and SubfileType as a float (type 11): none of them
    // counts.
    const uint32_t dir = b.directory({b.rationals(256, {{640, 1}}), b.ascii(274, "6\0"), b.longs(254, {1}, 11)});
    ExifData data;
    b.attach(data);
    ASSERT_EQ(readDirectory(data, dir), std::nullopt);
    EXPECT_EQ(data.Width, 0u);
    EXPECT_EQ(data.Orientation, 0u);
    EXPECT_TRUE(data.Pictures.empty()) << "no size, no orientation and SubfileType of a float was not taken";
}

TEST(IfdTest, LoopsAndDeepNestingEndInDeadLoopLoggedByEveryEnclosingCall)
{
    struct Case {
        const char* name;
        // Number of directories chained by Exif pointers below the first.
        int depth; // directories chained by Exif pointers below IFD0
        int backTo; // the last one points back to this one, -1 none
        std::optional<QString> error;
        int logged;
    };
    // Nesting of 8 is read; nesting of 9 fails. In "back to the middle", directories 0 to 3 are
    // being read when directory 3 points back to 1, and 4 records are expected.
    const Case cases[] = {
        {"self", 0, 0, QStringLiteral("Exif Dead loop!"), 1},
        {"A to B to A", 1, 0, QStringLiteral("Exif Dead loop!"), 2},
        {"back to the middle", 3, 1, QStringLiteral("Exif Dead loop!"), 4},
        {"nesting of 8", 8, -1, std::nullopt, 0},
        {"nesting of 9", 9, -1, QStringLiteral("Exif Dead loop!"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::LogCapture log;
        TiffBlock b(true);
        std::vector<uint32_t> dirs;
        for (int i = 0; i <= c.depth; ++i)
            dirs.push_back(b.directory({b.shorts(uint16_t(0xC000 + i), {1}), b.longs(kExif, {0})}));
        for (int i = 0; i < c.depth; ++i)
            b.patch32(TiffBlock::fieldAt(dirs[i], 1), dirs[i + 1]);
        // The last pointer goes back into the chain, or to 0x7FFF0000 when the chain should end.
        b.patch32(TiffBlock::fieldAt(dirs.back(), 1), c.backTo >= 0 ? dirs[c.backTo] : 0x7FFF0000);
        if (c.backTo < 0) // the deepest directory points nowhere: no pointer
            b.bytes().replace(int(TiffBlock::fieldAt(dirs.back(), 1) - 8), 2, b.n16(0xC100));
        ExifData data;
        b.attach(data);
        EXPECT_EQ(readDirectory(data, dirs[0]), c.error);
        EXPECT_EQ(log.count(QStringLiteral("Exif Dead loop!")), c.logged);
        // Directory 0's marker was stored before the error and is kept.
        EXPECT_EQ(data.GetInteger(0xC000), 1) << "what was read before stays";
    }
}

TEST(IfdTest, ValuesOutsideTheDataFailTheDirectoryWithOutOfData)
{
    struct Case {
        const char* name;
        uint16_t tag, type;
        uint32_t count;
        // Negative values are counted back from the block's end.
        int64_t field; // negative: that many bytes before the block's end
        uint32_t parentTag = 0;
    };
    // The counts are chosen to wrap in 32 bits. 0x80000000 SHORTs are 2^32 bytes, which wraps to
    // 0; 0x40000001 LONGs are 0x100000004 bytes, which wraps to 4; 0xFFFFFFF0 plus 0xFFFFFFFF
    // wraps as well. A pointer to the last byte cannot hold a 2-byte entry count.
    const Case cases[] = {
        {"text", 0x010E, 2, 40, -10},
        {"text past 4 GiB", 0x010E, 2, 0xFFFFFFFF, 0xFFFFFFF0},
        {"short array", 0x0100, 3, 0x80000000, 8},
        {"rational", 0x829A, 5, 1, -4},
        {"double", 0x0200, 12, 1, 0xFFFFFFFC},
        {"GPS rationals", 2, 5, 1, -16, kGps},
        {"pointer array", kSubIfd, 4, 0x40000001, 8},
        {"pointer outside", kExif, 4, 1, 0xFFFFFFFF},
        {"pointer to the last byte", kExif, 4, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::test::LogCapture log;
        TiffBlock b(false);
        const uint32_t dir = b.directory({b.shorts(0x0101, {480}), b.raw(c.tag, c.type, c.count, 0)});
        b.patch32(TiffBlock::fieldAt(dir, 1), uint32_t(c.field < 0 ? b.size() + c.field : c.field));
        ExifData data;
        b.attach(data);
        EXPECT_EQ(readDirectory(data, dir, c.parentTag), QStringLiteral("Exif Out of data!"));
        // In a GPS directory, 0x0101 is not the height, so 0 is expected there.
        EXPECT_EQ(data.Height, c.parentTag ? 0u : 480u) << "what was read before stays";
        EXPECT_EQ(log.count(QStringLiteral("Exif Out of data!")), 1);
    }
    // The entry count or an entry past the end: the count is not logged by
    // this call, an entry is.
    TiffBlock b(true);
    const uint32_t dir = b.directory({b.shorts(0x0100, {1}), b.shorts(0x0101, {2})});
    // Keeps the entry count, the whole first entry and 6 bytes of the second.
    b.bytes().truncate(int(dir + 2 + 12 + 6));
    ExifData data;
    b.attach(data);
    zt::test::LogCapture log;
    EXPECT_EQ(readDirectory(data, dir), QStringLiteral("Exif Out of data!"));
    EXPECT_EQ(data.GetInteger(0x0100), 1);
    EXPECT_EQ(log.count(QStringLiteral("Exif Out of data!")), 1);
    // A directory whose count does not fit fails, but this call logs nothing, so the log count
    // stays at 1.
    EXPECT_EQ(readDirectory(data, b.size() - 1), QStringLiteral("Exif Out of data!"));
    EXPECT_EQ(log.count(QStringLiteral("Exif Out of data!")), 1);
}

TEST(IfdTest, MutatedBlocksNeverCrashAndFailOnlyWithTheReadersErrors)
{
    TiffBlock b(true);
    const uint32_t gps = b.directory({b.ascii(1, "N\0"), b.rationals(2, {{48, 1}, {51, 1}, {2400, 100}}),
                                      b.entry(5, 1, 1, QByteArray("\1", 1)), b.rationals(6, {{1234, 10}})});
    const uint32_t exif = b.directory({b.shorts(0xA002, {4000}), b.shorts(0xA003, {3000}),
                                       b.rationals(0x829A, {{1, 250}}), b.entry(0x9000, 7, 4, "0230")});
    // 64 bytes, read as three 16-byte strips: 4 x 4 pixels x 3 samples of 8 bits is 48 bytes.
    const uint32_t strips = b.blob(QByteArray(64, '\x40'));
    const uint32_t sub = b.directory({b.shorts(256, {4}), b.shorts(257, {4}), b.shorts(258, {8}),
                                      b.shorts(259, {1}), b.shorts(262, {2}), b.shorts(277, {3}),
                                      b.longs(273, {strips, strips + 16, strips + 32}), b.longs(279, {16, 16, 16})});
    const uint32_t ifd0 = b.directory({b.ascii(271, "Maker\0"), b.ascii(272, "Model 7\0"), b.shorts(274, {6}),
                                       b.longs(kSubIfd, {sub}), b.longs(kExif, {exif}), b.longs(kGps, {gps}),
                                       b.entry(0x010A, 12, 1, b.n64(std::bit_cast<uint64_t>(2.5)), true)});
    // Offset 4 of the header holds the first directory's offset.
    b.patch32(4, ifd0);
    const QByteArray fixture = b.bytes();
    zt::test::LogCapture log(0); // the mutants log a lot; keep it to errors
    zt::test::RunMutants(QStringLiteral("ifd-block"), fixture, 3000, 4000, [&](const uint8_t* bytes, size_t size) {
        ExifData data;
        data.DataStart = bytes;
        data.DataLength = size;
        // Matches the "II" block built above.
        data.LittleEndian = true;
        try {
            ReadIFD(data, ifd0, 0, 0, 0);
        } catch (const ExceptionEx& e) {
            // Any other exception escapes the lambda and fails the run.
            EXPECT_TRUE(e.Message == QStringLiteral("Exif Out of data!") ||
                        e.Message == QStringLiteral("Exif Dead loop!") ||
                        e.Message == QStringLiteral("Undefined EXIF type!"))
                << e.Message.toStdString();
        }
        for (const auto& p : data.Pictures) {
            const uint8_t* d = p->RawData ? p->RawData : p->JpegData;
            if (d && !p->OwnedStream) {
                ASSERT_GE(d, bytes);
                ASSERT_LE(uint64_t(d - bytes) + p->DataLength, uint64_t(size));
            }
        }
    });
}

// The camera-like fixtures: the EXIF block of the JPEG analysed, against
// exiftool.
TEST(IfdFixtures, CameraJpegsInBothByteOrdersAgreeWithExiftool)
{
    for (const char* order : {"II", "MM"}) {
        const QString name = QStringLiteral("camera-%1.jpg").arg(QLatin1String(order));
        SCOPED_TRACE(name.toStdString());
        const QByteArray file = metadatatest::mediaBytes(name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());
        sJpegMarkers markers;
        ASSERT_EQ(markers.AnalyseData(bytes, uint64_t(file.size()), name, true), 0);
        ASSERT_NE(markers.App1Exif, nullptr);
        // Skips the marker, the 2-byte length and the 6-byte Exif header to reach the TIFF block.
        const uint8_t* tiff = markers.App1Exif + 10;
        // The segment length is big-endian and counts its own 2 bytes. Less 8, it is the TIFF
        // block's length.
        const uint32_t segment = uint32_t(markers.App1Exif[2]) << 8 | markers.App1Exif[3];
        ExifData data;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tiff), 2), QByteArray(order));
        ASSERT_EQ(data.Analyse(tiff, segment - 8, 42, name, 0), 0);

        const QByteArray tool = metadatatest::exiftool(
            metadatatest::mediaPath(name),
            {QStringLiteral("Make"), QStringLiteral("Model"), QStringLiteral("Orientation"),
             QStringLiteral("Composite:GPSLatitude"), QStringLiteral("Composite:GPSLongitude"),
             QStringLiteral("Composite:GPSAltitude"), QStringLiteral("ExifImageWidth"),
             QStringLiteral("ExifImageHeight"), QStringLiteral("DateTimeOriginal")});
        ASSERT_FALSE(tool.isEmpty());
        const auto value = [&](const char* key) { return metadatatest::toolValue(tool, QLatin1String(key)); };
        EXPECT_EQ(QString::fromLatin1(data.Make), value("Make"));
        EXPECT_EQ(QString::fromLatin1(data.Model), value("Model"));
        EXPECT_EQ(QString::number(data.Orientation), value("Orientation"));
        EXPECT_EQ(QString::number(data.Width), value("ExifImageWidth"));
        EXPECT_EQ(QString::number(data.Height), value("ExifImageHeight"));
        EXPECT_EQ(data.GetText(0x9003), value("DateTimeOriginal"));
        EXPECT_NEAR(data.GetReal(0x5002), value("GPSLatitude").toDouble(), 1e-5);
        EXPECT_NEAR(data.GetReal(0x5001), value("GPSLongitude").toDouble(), 1e-5);
        // The altitude is stored as a truncated integer.
        EXPECT_EQ(data.GetInteger(0x5003), int64_t(std::trunc(value("GPSAltitude").toDouble())));

        const sPictureIFD* thumb = pictureOf(data, 0, 1);
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->Status, 1u);
        EXPECT_EQ(thumb->Width, 160u);
        EXPECT_EQ(thumb->Height, 120u);
        // A JPEG thumbnail is pointed to within the file, not copied.
        EXPECT_EQ(thumb->OwnedStream, nullptr) << "the thumbnail is read in place";
        const QByteArray thumbnail = metadatatest::runTool(
            QStringLiteral("exiftool"),
            {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), metadatatest::mediaPath(name)});
        ASSERT_FALSE(thumbnail.isEmpty());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(thumb->JpegData), int(thumb->DataLength)), thumbnail);
        const sPictureIFD* exif = pictureOf(data, 0x8769, 0);
        ASSERT_NE(exif, nullptr);
        EXPECT_EQ(exif->Status, 3u);
        EXPECT_EQ(exif->Orientation, 6);

        // The thumbnail, with no orientation of its own, takes the one the
        // Exif directory inherited from IFD0.
        EXPECT_TRUE(data.PicturesResolved);
        EXPECT_EQ(data.OrientationClass, 0);
        EXPECT_EQ(thumb->Orientation, 6);
        EXPECT_TRUE(thumb->OrientationImplied);
        EXPECT_EQ(data.ChoosePicture(512, 512, 0, INT32_MAX), thumb);
        EXPECT_EQ(data.ChoosePictureInBox(0, 0, true, 1000, 1000), thumb);
        // Orientation 6 gives 270.
        EXPECT_EQ(GetPictureRotation(*thumb), 270);
        TBitmapEx bitmap;
        ASSERT_EQ(PictureToGraphic(*thumb, bitmap), 0);
        EXPECT_EQ(bitmap.Width(), 160);
        EXPECT_EQ(bitmap.Height(), 120);
    }
}

TEST(IfdFixtures, TiffStripsAreJoinedAsConvertReadsThemAndOtherLayoutsAreUnusable)
{
    struct Case {
        const char* file;
        uint32_t status;
    };
    // Only plain chunky strips are usable; JPEG-compressed strips and the planar layout give
    // status 2.
    for (const Case& c : {Case{"strips.tif", 1}, Case{"strips-jpeg.tif", 2}, Case{"planar.tif", 2}}) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        const QByteArray file = metadatatest::mediaBytes(name);
        ExifData data;
        ASSERT_EQ(data.Analyse(reinterpret_cast<const uint8_t*>(file.constData()), uint64_t(file.size()), 42, name,
                               4100),
                  0);
        ASSERT_EQ(data.Pictures.size(), 1u);
        const sPictureIFD& picture = *data.Pictures.front();
        EXPECT_EQ(picture.Status, c.status);
        EXPECT_EQ(data.Width, 40u);
        EXPECT_EQ(data.Height, 30u);
        if (c.status != 1)
            continue;
        const QByteArray rgb = metadatatest::runTool(QStringLiteral("convert"),
                                                     {metadatatest::mediaPath(name), QStringLiteral("rgb:-")});
        // 40 x 30 pixels x 3 bytes is 3600 bytes.
        ASSERT_EQ(rgb.size(), 40 * 30 * 3);
        // Joined strips live in a copy that the record owns.
        ASSERT_NE(picture.OwnedStream, nullptr);
        EXPECT_EQ(picture.BitsPerPixel, 24u);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(picture.RawData), int(picture.DataLength)), rgb);

        TBitmapEx bitmap;
        ASSERT_EQ(PictureToGraphic(picture, bitmap), 0);
        ASSERT_EQ(bitmap.PixelFormat(), pf24bit);
        ASSERT_EQ(bitmap.Width(), 40);
        ASSERT_EQ(bitmap.Height(), 30);
        QByteArray shown, expected;
        for (int y = 0; y < 30; ++y) {
            shown.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), 40 * 3);
            for (int x = 0; x < 40; ++x)
                for (int channel : {2, 1, 0})
                    expected.append(rgb[(y * 40 + x) * 3 + channel]);
        }
        EXPECT_EQ(shown, expected) << "blue, green, red as convert reads them";
    }
}

} // namespace
