/*
 * Tests text helpers. It covers UTF-8 decoding with optional trimming of trailing zeros, trimming
 * of trailing zero characters, and normalization by flag bits (accent folding, lower case, removal
 * of spaces). It also checks that accented Latin letters fold to their base letter, against
 * Unicode's own decompositions.
 */
#include "foundation/Stringtools.h"

#include <gtest/gtest.h>

#include <QChar>

namespace {

TEST(Stringtools, Utf8ToText)
{
    const char bytes[] = "abc\0\0";
    // With true the trailing zeros are cut; with false a count of 5 keeps them as zero characters.
    // Null input gives an empty text, and an invalid byte becomes U+FFFD.
    EXPECT_EQ(Utf8ToText(bytes, 5, true), "abc");
    EXPECT_EQ(Utf8ToText(bytes, 5, false), QString::fromUtf16(u"abc\0\0", 5));
    EXPECT_EQ(Utf8ToText(bytes, -1, false), "abc") << "a negative count stops at the first zero byte";
    EXPECT_EQ(Utf8ToText(nullptr, 4, true), "");
    EXPECT_EQ(Utf8ToText("caf\xc3\xa9", -1, true), QString::fromUtf8("café"));
    EXPECT_EQ(Utf8ToText("a\xff", 2, true), QString::fromUtf16(u"a\uFFFD"));
}

TEST(Stringtools, TrimTrailingNuls)
{
    QString text = QString::fromUtf16(u"a\0b\0\0", 5);
    TrimTrailingNuls(text);
    EXPECT_EQ(text, QString::fromUtf16(u"a\0b", 3)) << "a zero inside the text stays";
    QString zeros(3, QChar(0));
    TrimTrailingNuls(zeros);
    EXPECT_TRUE(zeros.isEmpty());
}

TEST(Stringtools, NormalizeText)
{
    const QString elan = QString::fromUtf8("Élan Vital");
    // A value of 7 applies all three changes at once, turning Élan Vital into elanvital; each flag
    // alone makes only its own change, and 0 returns the text unchanged.
    EXPECT_EQ(NormalizeText(elan, 7), "elanvital");
    EXPECT_EQ(NormalizeText(elan, kNormalizeFoldAccents), "Elan Vital");
    EXPECT_EQ(NormalizeText(elan, kNormalizeLowerCase), QString::fromUtf8("élan vital"));
    // Æ has no base letter to fold to, so it stays.
    EXPECT_EQ(NormalizeText(QString::fromUtf8("Æsir"), kNormalizeFoldAccents), QString::fromUtf8("Æsir"));
    EXPECT_EQ(NormalizeText(QString::fromUtf8("a\tb c\u00a0d"), kNormalizeRemoveBlanks), QString::fromUtf8("a\tbc\u00a0d"))
        << "only U+0020 is a blank";
    EXPECT_EQ(NormalizeText(elan, 0), elan);
}

// Every letter of the range that Unicode composes from a base letter and an
// accent folds to that base letter; the few that Unicode does not compose are
// checked by hand, and the letters without a base letter stay.
TEST(Stringtools, FoldAccentAgreesWithUnicode)
{
    const QString unchanged = QString::fromUtf16(u"\u00C6\u00D7\u00D8\u00DE\u00DF\u00E6\u00F0\u00F7\u00F8\u00FE"
                                                 u"\u0132\u0133\u0138\u0152\u0153");
    ASSERT_EQ(unchanged.size(), 15);
    const struct {
        char16_t letter;
        char base;
    } byHand[] = {
        {0x00D0, 'D'}, {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'},
        {0x013F, 'L'}, {0x0140, 'l'}, {0x0141, 'L'}, {0x0142, 'l'}, {0x0149, 'n'}, {0x014A, 'N'},
        {0x014B, 'n'}, {0x0166, 'T'}, {0x0167, 't'},
    };
    // Walks U+00C0 to U+017E. Letters in unchanged must stay as they are, and letters in byHand
    // must fold to the listed base. Every other letter must have a canonical decomposition whose
    // first character is the expected fold, e.g. é to e.
    for (char16_t u = 0x00C0; u <= 0x017E; ++u) {
        const QChar c(u);
        const QChar folded = FoldAccent(c);
        if (unchanged.contains(c)) {
            EXPECT_EQ(folded, c) << std::hex << int(u);
            continue;
        }
        QChar expected;
        for (const auto& h : byHand) {
            if (h.letter == u)
                expected = QChar(char16_t(h.base));
        }
        if (expected.isNull()) {
            ASSERT_EQ(c.decompositionTag(), QChar::Canonical) << std::hex << int(u);
            expected = c.decomposition().at(0);
        }
        EXPECT_EQ(folded, expected) << std::hex << int(u);
    }
    // Characters outside the walked range come back unchanged.
    for (char16_t u : {char16_t(u'a'), char16_t(0x00BF), char16_t(0x017F), char16_t(0x01CD)})
        EXPECT_EQ(FoldAccent(QChar(u)), QChar(u));
}

} // namespace
