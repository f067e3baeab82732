/*
 * Tests edit distances between UTF-16 texts. It covers a row-by-row Levenshtein distance and a
 * bit-parallel one that returns -1 once the shorter text passes 64 characters. It also covers a
 * threshold check that ignores ASCII case and a filter match built on wildcards and distance.
 */
#include "foundation/StringtoolsDistance.h"
#include "foundation/StringtoolsWildcard.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

TEST(StringtoolsDistance, KnownDistances)
{
    const struct {
        const char16_t* a;
        const char16_t* b;
        int distance;
    } cases[] = {
        {u"book", u"back", 2}, {u"kitten", u"sitting", 3}, {u"", u"abc", 3},   {u"abc", u"", 3},
        {u"", u"", 0},         {u"ABC", u"abc", 3},        {u"flaw", u"lawn", 2}, {u"\u00e9t\u00e9", u"ete", 2},
    };
    // Distance counts UTF-16 units and treats case as a change: ABC to abc costs 3, and été to ete
    // costs 2, one per accented letter. The bit-parallel form must give the same result with its
    // arguments swapped.
    for (const auto& c : cases) {
        EXPECT_EQ(LevenshteinDistance(c.a, c.b), c.distance) << QString::fromUtf16(c.a).toStdString();
        EXPECT_EQ(LevenshteinDistanceShort(c.a, c.b), c.distance) << QString::fromUtf16(c.a).toStdString();
        EXPECT_EQ(LevenshteinDistanceShort(c.b, c.a), c.distance);
    }
}

// The bit-parallel distance must equal the row-by-row one for every pattern
// length up to its 64-bit limit, with characters beyond ASCII too.
TEST(StringtoolsDistance, BitParallelAgreesWithRows)
{
    // A fixed seed makes the 400 random pairs the same on every run.
    QRandomGenerator random(20240305);
    // Mixes ASCII case pairs with units beyond ASCII, so agreement must not depend on a character
    // being ASCII.
    const char16_t alphabet[] = {u'a', u'b', u'c', u'A', 0x00e9, 0x4e00, 0xdc80};
    const auto randomText = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(QChar(alphabet[random.bounded(int(std::size(alphabet)))]));
        return text;
    };
    for (int round = 0; round < 400; ++round) {
        const QString a = randomText(random.bounded(0, 70));
        const QString b = randomText(random.bounded(0, 70));
        const int rows = LevenshteinDistance(a, b);
        const int bits = LevenshteinDistanceShort(a, b);
        // The limit applies to the shorter text: 65 against 66 is refused, while 64 a's against 66
        // b's still gives 66, with 64 substitutions plus 2 insertions.
        if (std::min(a.size(), b.size()) > 64)
            EXPECT_EQ(bits, -1);
        else
            ASSERT_EQ(bits, rows) << a.size() << " " << b.size();
    }
    EXPECT_EQ(LevenshteinDistanceShort(QString(65, u'a'), QString(66, u'a')), -1);
    EXPECT_EQ(LevenshteinDistanceShort(QString(64, u'a'), QString(66, u'b')), 66);
}

TEST(StringtoolsDistance, TextsWithinDistance)
{
    const struct {
        const char* a;
        const char* b;
        int maximum;
        bool expected;
    } cases[] = {
        {"book", "back", 2, true},
        {"book", "back", 1, false},
        // ASCII case counts at no distance, so a larger maximum accepts
        // whatever a smaller one does.
        {"ABC", "abc", 0, true},
        {"ABC", "abc", 1, true},
        {"ABC", "abd", 1, true},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", 0, false},
        {"abc", "abcdef", 2, false},
        {"abc", "abcdef", 3, true},
        {"abc", "abc", -1, false},
    };
    for (const auto& c : cases) {
        // ASCII case is free but accented case is not, so É against é fails at maximum 0. A
        // negative maximum rejects even equal texts, and abc to abcdef needs 3 insertions.
        EXPECT_EQ(TextsWithinDistance(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.maximum), c.expected)
            << c.a << " / " << c.b << " max " << c.maximum;
    }

    // 64 characters go the bit-parallel way, 65 the row way: same answers.
    for (int length : {64, 65}) {
        const QString a(length, u'x');
        QString b = a;
        // One changed character in the middle; uppercasing b as well adds no distance.
        b[length / 2] = u'y';
        EXPECT_TRUE(TextsWithinDistance(a, b, 1)) << length;
        EXPECT_FALSE(TextsWithinDistance(a, b, 0)) << length;
        EXPECT_TRUE(TextsWithinDistance(a, b.toUpper(), 1)) << length;
    }
}

TEST(StringtoolsDistance, TextMatchesFilter)
{
    // The pattern holi* matches holiday with arguments 0 and true but not with 2 and false, where
    // holyday, one substitution away, matches instead. A lone * also spans a slash.
    EXPECT_TRUE(TextMatchesFilter("holiday", "holi*", 0, true, kWildcardEscape));
    EXPECT_FALSE(TextMatchesFilter("holiday", "holi*", 2, false, kWildcardEscape));
    EXPECT_TRUE(TextMatchesFilter("holiday", "holyday", 1, false, kWildcardEscape));
    EXPECT_TRUE(TextMatchesFilter("a/b", "*", 0, true, kWildcardEscape)) << "no path rule in filters";
}

} // namespace
