/*
 * Checks the MD5 wrappers: digests of texts and of raw bytes as lowercase hex, and a signed 64-bit
 * number taken from one half of a hex digest. The fixture creates the context before each test and
 * frees it after, so nothing carries from one test into the next.
 */
#include "foundation/Md5.h"

#include <gtest/gtest.h>

namespace {

class Md5Test : public ::testing::Test {
protected:
    void SetUp() override { Md5Create(md5); }
    void TearDown() override { Md5Free(md5); }
    // Set by Md5Create and reused for every digest within one test, so each digest must be
    // independent of the one before it.
    TMd5* md5 = nullptr;
};

TEST_F(Md5Test, DigestsRfc1321Suite)
{
    const struct {
        const char* text;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& s : suite)
        EXPECT_EQ(Md5DigestText(md5, QString::fromLatin1(s.text)), QByteArray(s.digest)) << s.text;
    EXPECT_EQ(Md5Digest(md5, "abc", 3), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

TEST_F(Md5Test, TextsAreHashedAsWindows1252)
{
    // "€" is 0x80 and "é" 0xE9 in Windows-1252, whatever the locale says.
    const QByteArray bytes("\x80\xE9", 2);
    EXPECT_EQ(Md5DigestText(md5, QStringLiteral("€é")), Md5Digest(md5, bytes.constData(), 2));
    // The character has no byte in the code page and hashes the same as a question mark.
    EXPECT_EQ(Md5DigestText(md5, QStringLiteral("\u4E2D")), Md5DigestText(md5, QStringLiteral("?")));
}

TEST_F(Md5Test, NumbersComeFromHalfTheDigest)
{
    const struct {
        QByteArray digest;
        bool firstHalf;
        int64_t number;
    } cases[] = {
        {"900150983cd24fb0d6963f7d28e17f72", false, int64_t(0xd6963f7d28e17f72)},
        {"900150983cd24fb0d6963f7d28e17f72", true, int64_t(0x900150983cd24fb0)},
        // Low words of 80000000 and above count as negative: the high word
        // loses one.
        {"d41d8cd98f00b204e9800998ecf8427e", false, int64_t(0xe9800997ecf8427e)},
        {"d41d8cd98f00b204e9800998ecf8427e", true, int64_t(0xd41d8cd88f00b204)},
        {"0000000000000000000000007fffffff", false, int64_t(0x7fffffff)},
        {"00000000000000000000000080000000", false, -int64_t(0x80000000)},
        {"0000000000000000ffffffffffffffff", false, int64_t(0xfffffffeffffffff)},
        {"0000000000000000800000000000000f", false, INT64_MIN + 15},
        {"d41d8cd98f00b204", false, 0},
        {"d41d8cd98f00b204e980", false, int64_t(0xe980) << 32},
        {"d41d8cd98f00b204zz800998ecf8427e", false, int64_t(0xecf8427e) - (int64_t(1) << 32)},
        {"", true, 0},
    };
    // Worked example: in the second half of d41d8cd98f00b204e9800998ecf8427e the low word ecf8427e
    // is at or above 80000000, so the high word e9800998 becomes e9800997. A missing half gives 0.
    // A four-digit half fills the high word and leaves the low word at 0. An unreadable high word
    // reads as zero and then loses one.
    for (const auto& c : cases)
        EXPECT_EQ(Md5HexToNumber(c.digest, c.firstHalf), c.number) << c.digest.constData() << " " << c.firstHalf;
    EXPECT_EQ(Md5DigestNumber(md5, QStringLiteral("abc"), false), int64_t(0xd6963f7d28e17f72));
}

} // namespace
