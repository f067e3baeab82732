#include "foundation/CharCrypt.h"
#include "foundation/Cp1252.h"
#include "foundation/ExceptionEx.h"
#include "LogReadBack.h"

#include <gtest/gtest.h>

#include <QSet>

#include <vector>

namespace {

QString repeated(qsizetype n)
{
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(char16_t(0x20 + (i * 7919) % 0xD000));
    return text;
}

TEST(CharCrypt, EncodeKeepsTheLengthAndDecodesBack)
{
    // Lengths around the table's wrap (255) and the limit, and text beyond
    // the basic plane.
    const std::vector<QString> texts = {
        QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abcdefg"),
        QStringLiteral("Desc: ¿qué? \U0001F600\r\n"), repeated(254), repeated(255), repeated(256),
        repeated(CharCrypt::kMaxEncodedLength),
    };
    for (const QString& text : texts) {
        const QString encoded = CharCrypt::Encode(text);
        ASSERT_EQ(encoded.size(), text.size() + 2) << text.size();
        EXPECT_EQ(qsizetype(encoded[0].unicode() ^ encoded[1].unicode()), text.size());
        EXPECT_EQ(logtest::unscramble(encoded), text) << text.size();
        if (text.size() > 8) {
            EXPECT_NE(encoded.mid(2), text);
        }
    }
    EXPECT_EQ(CharCrypt::Encode(QString()).size(), 2);

    const char16_t raw[] = u"zero-terminated";
    EXPECT_EQ(logtest::unscramble(CharCrypt::Encode(raw)), QStringLiteral("zero-terminated"));
    EXPECT_EQ(logtest::unscramble(CharCrypt::Encode(raw, 4)), QStringLiteral("zero"));
}

TEST(CharCrypt, EachEncodingDrawsAFreshKey)
{
    QSet<QString> encodings;
    for (int i = 0; i < 8; ++i)
        encodings.insert(CharCrypt::Encode(QStringLiteral("same text")));
    EXPECT_GT(encodings.size(), 1);
}

TEST(CharCrypt, SwapPassExchangesEvenPositionsWithTheirMirrors)
{
    const struct {
        const char16_t* text;
        const char16_t* swapped;
    } cases[] = {
        {u"abcdef", u"fbdcea"}, // 0<->5, 2<->3; 1 and 4 stay
        {u"abcde", u"ebcda"},   // 0<->4 only: j=2 is not below 5/2
        {u"ab", u"ba"},
        {u"a", u"a"},
        {u"abcdefghij", u"jbhdfegcia"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(logtest::unXor(CharCrypt::Encode(text)), QString::fromUtf16(c.swapped)) << text.toStdString();
    }
}

TEST(CharCrypt, TextOfTheLimitPlusOneIsRefused)
{
    const QString tooLong = repeated(CharCrypt::kMaxEncodedLength + 1);
    try {
        CharCrypt::Encode(tooLong);
        FAIL() << "no exception";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("String not encoded! String too long"));
        EXPECT_EQ(e.FunctionName, QStringLiteral("Encode"));
        EXPECT_EQ(e.SourceFile, QStringLiteral("CharCrypt"));
        EXPECT_EQ(e.Level, 2);
        EXPECT_EQ(e.ErrorCode, -1);
        EXPECT_EQ(e.Dump, tooLong);
    }
    EXPECT_THROW(CharCrypt::Encode(reinterpret_cast<const char16_t*>(tooLong.constData()), tooLong.size()),
                 ExceptionEx);
}

// Made the way the program's stored records are made: swap pass, XOR pass
// with the record key, header word.
std::vector<uint8_t> makeRecord(const QByteArray& text, uint8_t key)
{
    const auto n = uint8_t(text.size());
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (size_t j = 0; j < n / 2; j += 2)
        std::swap(bytes[j], bytes[n - 1 - j]);
    size_t index = (key + n) % 255;
    for (size_t i = 0; i < n; ++i) {
        if (index > 254)
            index = 0;
        bytes[i] ^= uint8_t((CharCrypt::kScrambleTable[index] + n) & 0xFF);
        ++index;
    }
    const auto high = uint8_t(key ^ CharCrypt::kKeyMask8);
    bytes.insert(bytes.begin(), {uint8_t(high ^ n), high});
    return bytes;
}

TEST(Descramble, ReadsStoredRecords)
{
    // Pins the table and the 8-bit mask: records stored in the program stop
    // reading if either changes.
    const uint8_t stored[] = {0x75, 0x7E, 0x45, 0xAF, 0x72, 0xFD, 0xE4, 0x90, 0xAB, 0x4A, 0xCD, 0xEE, 0xB1};
    EXPECT_EQ(Descramble(stored), QStringLiteral("Zentrovo ©€"));

    const uint8_t empty[] = {0x3C, 0x3C, 0xFF};
    EXPECT_EQ(Descramble(empty), QString()) << "equal header bytes: count 0";

    QByteArray longest(255, Qt::Uninitialized);
    for (int i = 0; i < 255; ++i)
        longest[i] = char(i + 1);
    for (const QByteArray& text : {QByteArray("Software"), QByteArray("a"), longest}) {
        for (const int key : {0, 0x24, 200, 255}) {
            const std::vector<uint8_t> record = makeRecord(text, uint8_t(key));
            EXPECT_EQ(Descramble(record.data()), cp1252::toUnicode(text)) << text.size() << " key " << key;
        }
    }
}

TEST(Cp1252, MapsTheWindowsBytes)
{
    const struct {
        uint8_t byte;
        char16_t unit;
    } cases[] = {{0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8C, 0x0152}, {0x9F, 0x0178},
                 {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const auto& c : cases)
        EXPECT_EQ(cp1252::toUnicode(c.byte).unicode(), c.unit) << int(c.byte);

    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(cp1252::fromUnicode(cp1252::toUnicode(all)), all);
    EXPECT_EQ(cp1252::fromUnicode(QStringLiteral("€Ω\U0001F600é")), QByteArray("\x80??\xE9"))
        << "one \"?\" per character outside the code page";
}

} // namespace
