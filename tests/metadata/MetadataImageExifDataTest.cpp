/*
 * Tests the basic ExifData store, its bounds check and TMemoryStreamEx. A fresh ExifData has no
 * pictures, class 255 and PicturesResolved 0. The typed getters report absence through the found
 * flag, and each tag keeps the value stored last. CheckOutOfData throws a warning-level
 * ExceptionEx for any range that leaves the DataStart block. The stream test pins capacity
 * behaviour.
 */
#include "metadata/MetadataImageExifData.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(ExifDataTest, StartsEmptyAndStoresOneValuePerTagThatTheLastStoreWins)
{
    ExifData data;
    EXPECT_TRUE(data.Pictures.empty());
    EXPECT_EQ(data.OrientationClass, 255);
    EXPECT_EQ(data.PicturesResolved, 0);

    // Starting found at true proves that each getter clears it for a missing tag.
    bool found = true;
    EXPECT_EQ(data.GetText(0x010F, &found), QString());
    EXPECT_FALSE(found);
    EXPECT_EQ(data.GetInteger(0x0100, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(data.GetRational(0x829A, &found), ExifData::Rational{});
    EXPECT_FALSE(found);
    EXPECT_EQ(data.GetReal(0x5002, &found), 0.0);
    EXPECT_FALSE(found);

    // The second store replaces 4000 with 160.
    data.SetInteger(0x0100, 4000);
    data.SetInteger(0x0100, 160);
    data.SetText(0x010F, QStringLiteral("Maker"));
    data.SetRational(0x829A, {1, 250});
    data.SetReal(0x5002, 48.856667f);
    EXPECT_EQ(data.GetInteger(0x0100, &found), 160);
    EXPECT_TRUE(found);
    EXPECT_EQ(data.GetText(0x010F, &found), QStringLiteral("Maker"));
    EXPECT_TRUE(found);
    EXPECT_EQ(data.GetRational(0x829A), (ExifData::Rational{1, 250}));
    // The real map keeps 32-bit floats; reading widens the stored float.
    EXPECT_EQ(data.GetReal(0x5002), double(48.856667f));

    data.Make = "Maker";
    data.Model = "Model 7";
    // Make and Model are joined with a colon.
    EXPECT_EQ(data.GetDeviceName(), QByteArray("Maker:Model 7"));
}

TEST(ExifDataTest, CheckOutOfDataRefusesReadsOutsideEitherEndIn64Bits)
{
    const uint8_t block[16] = {};
    ExifData data;
    data.DataStart = block;
    data.DataLength = sizeof block;
    data.FileName = QStringLiteral("/p/x.jpg");
    struct Case {
        int64_t offset;
        uint64_t count;
        bool inside;
    };
    // Both ends are inclusive: offset 16 with count 0 is inside, 17 with count 0 is not. In {8,
    // 2^32+1} the low 32 bits are 1, so 8+1 would pass if the count were cut to 32 bits.
    const Case cases[] = {
        {0, 16, true},
        {14, 2, true},
        {16, 0, true},
        {15, 2, false},
        {17, 0, false},
        {-1, 1, false},
        {8, std::numeric_limits<uint64_t>::max(), false},       // wraps in 64 bits
        {8, (uint64_t(1) << 32) + 1, false},                    // fits in the low 32 bits only
        {std::numeric_limits<int64_t>::max(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.count);
        if (c.inside) {
            EXPECT_NO_THROW(data.CheckOutOfData(c.offset, c.count));
            continue;
        }
        // Every out-of-range call must throw the same exception, whose Dump carries the file name.
        try {
            data.CheckOutOfData(c.offset, c.count);
            ADD_FAILURE() << "no error";
        } catch (const ExceptionEx& e) {
            EXPECT_EQ(e.Message, QStringLiteral("Exif Out of data!"));
            EXPECT_EQ(e.SourceFile, QStringLiteral("MetadataImage"));
            EXPECT_EQ(e.FunctionName, QStringLiteral("CheckOutOfData"));
            EXPECT_EQ(e.Level, LOG_WARNING);
            EXPECT_EQ(e.Dump, QStringLiteral("Filename=/p/x.jpg"));
            EXPECT_EQ(e.ErrorCode, -1);
        }
    }
}

TEST(TMemoryStreamExTest, ReservedCapacityKeepsSizeAndMemoryWhileWritingWithinIt)
{
    TMemoryStreamEx stream;
    stream.SetCapacity(1000);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_GE(stream.GetCapacity(), 1000u);
    // Only the first byte is 7; the remaining 249 are zero.
    const uint8_t strip[250] = {7};
    stream.WriteBuffer(strip, sizeof strip);
    const uint8_t* memory = stream.Memory();
    for (int i = 0; i < 3; ++i)
        stream.WriteBuffer(strip, sizeof strip);
    EXPECT_EQ(stream.GetSize(), 1000u);
    EXPECT_EQ(stream.Memory(), memory) << "equal strips within the reservation need no reallocation";
    // Offset 750 is the first byte of the fourth strip (3 x 250), so it holds 7.
    EXPECT_EQ(stream.Memory()[750], 7);
    stream.SetCapacity(10); // below the size: the data stays
    EXPECT_EQ(stream.GetSize(), 1000u);
}

} // namespace
