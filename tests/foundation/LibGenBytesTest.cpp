/*
 * Checks the byte helpers against small literal inputs. FindBytes searches a buffer of a given
 * length for a pattern and gives the first offset or -1. ByteSwap32 and ByteSwap64 reverse byte
 * order. BytesToHex and HexToBinaryText turn bytes into hex text and hex text into binary digits.
 */
#include "foundation/LibGenBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LibGenBytes, FindBytesTriesOnlyPositionsWhereThePatternFits)
{
    // The literal holds 11 bytes counting its terminator. Passing 10 keeps the terminator outside
    // the searched range, so "HIJ\0" of length 4 could only match past the end and must give -1.
    const char buffer[] = "ABCDEFGHIJ"; // 10 bytes used
    struct Case {
        const char* pattern;
        int64_t length;
        int64_t expected;
    } const cases[] = {
        {"ABCD", 4, 0}, {"GHIJ", 4, 6}, {"HIJ\0", 4, -1}, {"J", 1, 9}, {"", 0, 0}, {"ABCDEFGHIJK", 11, -1}, {"XY", 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindBytes(buffer, 10, c.pattern, c.length), c.expected) << c.pattern;
    // An empty pattern matches at offset 0, even in an empty buffer.
    EXPECT_EQ(FindBytes(buffer, 0, "", 0), 0);
    EXPECT_EQ(FindBytes("abab", 4, "ab", 2), 0) << "the first occurrence";
}

TEST(LibGenBytes, ByteSwapsReverseTheBytes)
{
    const uint8_t in[4] = {0x11, 0x22, 0x33, 0x44};
    uint32_t value;
    std::memcpy(&value, in, 4);
    const uint32_t swapped = ByteSwap32(value);
    uint8_t out[4];
    std::memcpy(out, &swapped, 4);
    EXPECT_EQ(out[0], 0x44);
    EXPECT_EQ(out[1], 0x33);
    EXPECT_EQ(out[2], 0x22);
    EXPECT_EQ(out[3], 0x11);
    EXPECT_EQ(ByteSwap64(0x0102030405060708ull), 0x0807060504030201ull);
}

TEST(LibGenBytes, HexTextsOfBytesAndBinaryTextsOfHex)
{
    const uint8_t bytes[] = {0x0A, 0xFF, 0x5C};
    // Six '#' marks plus the terminator, so any character the call leaves untouched shows where
    // writing stopped.
    char16_t out[7] = u"######";
    EXPECT_EQ(BytesToHex(bytes, out, 2, false), 0);
    EXPECT_EQ(QString::fromUtf16(out), QStringLiteral("0AFF##")) << "no terminator is written";
    // With the last flag true the bytes come out in reverse order: 5C, FF, 0A.
    BytesToHex(bytes, out, 3, true);
    EXPECT_EQ(QString::fromUtf16(out), QStringLiteral("5CFF0A"));

    EXPECT_EQ(HexToBinaryText(QStringLiteral("1f")), QStringLiteral("00011111"));
    EXPECT_EQ(HexToBinaryText(QStringLiteral("A9")), QStringLiteral("10101001"));
    EXPECT_EQ(HexToBinaryText(QStringLiteral("g")), QStringLiteral("????"));
    EXPECT_EQ(HexToBinaryText(QStringLiteral("0x")), QStringLiteral("0000????"));
    EXPECT_EQ(HexToBinaryText(QString()), QString());
}

} // namespace
