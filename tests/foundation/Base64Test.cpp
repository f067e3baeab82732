#include "foundation/Base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesRfc4648Vectors)
{
    const struct {
        const char* plain;
        const char* encoded;
    } vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"a", "YQ=="},
        {"ab", "YWI="},    {"abc", "YWJj"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(Base64EncodeAnsi(v.plain), QByteArray(v.encoded)) << v.plain;
        EXPECT_EQ(Base64DecodeAnsi(v.encoded), QByteArray(v.plain)) << v.encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    for (qsizetype length : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(254), qsizetype(256)}) {
        const QByteArray bytes = all.right(length);
        const QByteArray text = Base64EncodeBuffer(bytes.constData(), int32_t(bytes.size()));
        EXPECT_EQ(text, bytes.toBase64()) << length;
        EXPECT_EQ(Base64DecodeString(text), bytes) << length;
    }
}

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    const QByteArray line(76, 'Q'); // 57 bytes of 0x41 0x04 0x10 ...
    const struct {
        QByteArray text;
        QByteArray decoded;
    } cases[] = {
        {"YWI", "ab"},
        {"YQ", "a"},
        {"Y", ""},
        {"=", ""},
        {"", ""},
        {"YWJj=ZGVm", "abc"},
        {"YW Jj", "a"},
        {line + "\r\n" + line, QByteArray::fromBase64(line)},
        {Base64ToUrlSafe(QByteArray::fromHex("fbff").toBase64()), ""}, // "-_8": stops at once
        {"YWJj-_", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64DecodeString(c.text), c.decoded) << c.text.constData();
    EXPECT_EQ(Base64DecodeBuffer("YWJjZGVm", 6), QByteArray("abcd"));
}

TEST(Base64, UrlSafeFormReplacesSymbolsAndDropsEveryPadding)
{
    EXPECT_EQ(Base64ToUrlSafe("+/+/YQ=="), QByteArray("-_-_YQ"));
    EXPECT_EQ(Base64ToUrlSafe("a=b=c"), QByteArray("abc"));
    EXPECT_EQ(Base64ToUrlSafe(Base64EncodeAnsi(QByteArray::fromHex("fbffbf"))), QByteArray("-_-_"));
}

} // namespace
