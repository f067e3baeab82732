/*
 * Checks the text-fitting helpers against exact answers. EllipsizeText gets a fake width function
 * whose widths differ per character, so its search can be compared with a brute-force one at every
 * width. On a real canvas it must never cut a surrogate pair. Further tables fix the character-run
 * search, blank text, enclosed numbers, star ratings, padding and box fitting.
 */
#include "foundation/widgets/LibGenTextFit.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

const QChar kEllipsis(0x2026);

// Widths that differ per character, so that a search that mixes up lengths
// and widths shows: "i" 3, "m" 12, "…" 9, anything else 7.
int32_t fakeWidth(const QString& text)
{
    // Example: "mimi" is 12 + 3 + 12 + 3 = 30.
    int32_t width = 0;
    for (const QChar c : text)
        width += c == QLatin1Char('i') ? 3 : c == QLatin1Char('m') ? 12 : c == kEllipsis ? 9 : 7;
    return width;
}

// The answer the search must find: the longest start (at most all but two
// characters, as the halving search never tries more) or end that fits, else
// the shortest form.
QString bestEllipsis(const QString& text, int32_t maxWidth, bool keepStart)
{
    const qsizetype n = text.size();
    if (keepStart) {
        // "Zentrovo" (width 56) in 40: keeping 6 letters gives 51, 5 give 44 and 4 give 37, so the
        // start answer is "Zent…"; keeping the end likewise gives "…rovo" at 37. When nothing
        // fits, the start keeps one character and the end keeps two, even if that is too wide.
        for (qsizetype kept = n - 2; kept >= 1; --kept) {
            if (fakeWidth(text.left(kept) + kEllipsis) <= maxWidth)
                return text.left(kept) + kEllipsis;
        }
        return text.left(1) + kEllipsis;
    }
    for (qsizetype kept = n - 1; kept >= 2; --kept) {
        if (fakeWidth(kEllipsis + text.right(kept)) <= maxWidth)
            return kEllipsis + text.right(kept);
    }
    return kEllipsis + text.right(2);
}

TEST(LibGenTextFit, EllipsizeFindsTheLongestPartThatFitsAtEveryWidth)
{
    const QString texts[] = {"mimi", "Zentrovo", "iiiiimmmmm", "a long file name with words.jpg"};
    for (const QString& text : texts) {
        // Widths run from -1, where nothing fits, to one past the text's own width, so every step
        // between two answers is tried.
        for (int32_t maxWidth = -1; maxWidth <= fakeWidth(text) + 1; ++maxWidth) {
            for (const bool keepStart : {true, false}) {
                const QString expected = fakeWidth(text) <= maxWidth ? text : bestEllipsis(text, maxWidth, keepStart);
                EXPECT_EQ(EllipsizeText(fakeWidth, maxWidth, text, keepStart), expected)
                    << text.toStdString() << " in " << maxWidth << (keepStart ? " keeping the start" : "");
            }
        }
    }
}

TEST(LibGenTextFit, EllipsizeEndsForShortTexts)
{
    const struct {
        QString text;
        int32_t maxWidth;
        QString keepStart;
        QString keepEnd;
    } cases[] = {
        {"a", 0, QString(kEllipsis), QString(kEllipsis)},
        {"ab", 0, "a" + QString(kEllipsis), kEllipsis + QStringLiteral("b")},
        {"abc", 0, "a" + QString(kEllipsis), kEllipsis + QStringLiteral("bc")},
        {"abc", 20, "a" + QString(kEllipsis), kEllipsis + QStringLiteral("bc")},
        {"iim", 15, "i" + QString(kEllipsis), kEllipsis + QStringLiteral("im")},
        {"abc", 21, "abc", "abc"},
        {"", -5, "", ""},
    };
    // "abc" in 20 keeps "a…" at 16, while the end form falls back to "…bc" at 23, wider than
    // asked. "iim" in 15 keeps "i…" at 12. A single character becomes the ellipsis alone, and an
    // empty text stays empty even at a negative width.
    for (const auto& c : cases) {
        EXPECT_EQ(EllipsizeText(fakeWidth, c.maxWidth, c.text, true), c.keepStart) << c.text.toStdString();
        EXPECT_EQ(EllipsizeText(fakeWidth, c.maxWidth, c.text, false), c.keepEnd) << c.text.toStdString();
    }
}

TEST(LibGenTextFit, EllipsizeOnACanvasNeverSplitsACharacter)
{
    QImage device(200, 50, QImage::Format_ARGB32);
    QPainter canvas(&device);
    canvas.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    const QFontMetrics metrics = canvas.fontMetrics();
    const QString musical = QString::fromUtf16(u"\U0001D11E\U0001D11E\U0001D11E\U0001D11E");
    for (const QString& text : {QStringLiteral("x"), QStringLiteral("xy"), QStringLiteral("xyz"), musical,
                                QStringLiteral("a\U0001D11Ebcd")}) {
        for (int32_t maxWidth = 0; maxWidth <= metrics.horizontalAdvance(text); ++maxWidth) {
            for (const bool keepStart : {true, false}) {
                const QString result = EllipsizeText(canvas, maxWidth, text, keepStart);
                ASSERT_FALSE(result.isEmpty());
                // A result must start and end on whole characters. Inside it, each high surrogate
                // must be followed by a low one, and each low one preceded by a high one.
                EXPECT_FALSE(result.front().isLowSurrogate() || result.back().isHighSurrogate());
                for (qsizetype i = 0; i + 1 < result.size(); ++i)
                    EXPECT_EQ(result[i].isHighSurrogate(), result[i + 1].isLowSurrogate()) << maxWidth;
            }
        }
    }
}

TEST(LibGenTextFit, BestFitCharRunReachesTheWidestWidthWithMostCharacters)
{
    const char16_t letters[] = {u'a', u'b', u'c', u'z'};
    const struct {
        int32_t widths[4];
        int32_t target;
        QString run;
    } cases[] = {
        {{4, 6, 9, 50}, 12, "aaa"},  // 4+4+4 beats 6+6
        {{4, 6, 9, 50}, 11, "ba"},   // 11 is out of reach; 10 is 4 + 6, ending with the earlier candidate
        {{4, 6, 9, 50}, 3, ""},      // narrower than every candidate
        {{5, 5, 9, 50}, 10, "aa"},   // a tie keeps the earlier candidate
        {{0, 6, -2, 3}, 7, "zz"},    // candidates without width are left out
        {{4, 6, 9, 50}, 0, ""},
    };
    // Each run is the one whose total width comes closest to target without passing it; at equal
    // width more characters win, and after that the earlier candidate.
    for (const auto& c : cases)
        EXPECT_EQ(BestFitCharRun(letters, c.widths, 4, c.target), c.run) << c.target;
}

TEST(LibGenTextFit, BlankOfTextWidthStaysWithinTheText)
{
    QImage device(100, 20, QImage::Format_ARGB32);
    QPainter canvas(&device);
    canvas.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    const QFontMetrics metrics = canvas.fontMetrics();
    for (const QString& text : {QStringLiteral("\u2473"), QStringLiteral("Scan 12"), QStringLiteral("W")}) {
        const QString blank = BlankOfTextWidth(text, canvas);
        EXPECT_FALSE(blank.isEmpty());
        // The blank may be narrower than the text but never wider, and it holds only characters
        // that trimming removes.
        EXPECT_LE(metrics.horizontalAdvance(blank), metrics.horizontalAdvance(text));
        EXPECT_TRUE(blank.trimmed().isEmpty()) << "blank characters only";
    }
    EXPECT_EQ(BlankOfTextWidth(QString(), canvas), QString());

    canvas.setFont(QFont(QStringLiteral("Segoe Print"), 12));
    const QString blank = BlankOfTextWidth(QStringLiteral("Scan 12"), canvas);
    EXPECT_FALSE(blank.isEmpty());
    // With this font the blank is made of plain spaces only.
    EXPECT_EQ(blank, QString(blank.size(), QLatin1Char(' ')));
}

TEST(LibGenTextFit, EnclosedNumbersFollowTheStyleTable)
{
    const struct {
        int32_t number;
        int32_t style;
        bool clamp;
        QString text;
    } cases[] = {
        {0, 0, true, QString(QChar(0x24EA))},   {1, 0, true, QString(QChar(0x2460))},
        {20, 0, false, QString(QChar(0x2473))}, {25, 0, true, QString(QChar(0x2473))},
        {25, 0, false, "25"},                    {1, 1, false, QString(QChar(0x2474))},
        {0, 1, true, QString(QChar(0x2487))},   {21, 1, false, "(21)"},
        {20, 2, true, QString(QChar(0x249B))},  {0, 2, false, "0."},
        {7, 3, false, QString(QChar(0x277C))},  {12, 3, false, QString(QChar(0x24EC))},
        {0, 3, false, QString(QChar(0x24FF))},  {30, 3, true, QString(QChar(0x24F4))},
        {10, 4, false, QString(QChar(0x24FE))}, {11, 4, true, QString(QChar(0x24FE))},
        {11, 4, false, "11"},                    {1, 5, false, QString(QChar(0x2780))},
        {12, 5, true, QString(QChar(0x2789))},  {10, 6, false, QString(QChar(0x2793))},
        {-3, 0, true, "-3"},                     {-3, 3, true, "-3"},
        {5, 7, true, "5"},                       {5, -1, true, "5"},
    };
    // With clamp, numbers past a style's range take its last symbol, so 25 and 20 agree in style
    // 0. Without clamp they fall back to digits or the style's text form, such as "(21)" or "0.".
    // Negative numbers and unknown styles give plain digits.
    for (const auto& c : cases)
        EXPECT_EQ(EnclosedNumberText(c.number, c.style, c.clamp), c.text)
            << c.number << " style " << c.style << (c.clamp ? " clamped" : "");
}

TEST(LibGenTextFit, StarsPaddingAndBoxes)
{
    // n of the first star symbol are followed by 5 - n of the second; ratings outside 0 to 5 give
    // an empty string.
    EXPECT_EQ(StarRatingText(3), QStringLiteral("\u2605\u2605\u2605\u2606\u2606"));
    EXPECT_EQ(StarRatingText(0), QStringLiteral("\u2606\u2606\u2606\u2606\u2606"));
    EXPECT_EQ(StarRatingText(5), QStringLiteral("\u2605\u2605\u2605\u2605\u2605"));
    EXPECT_EQ(StarRatingText(6), QString());
    EXPECT_EQ(StarRatingText(-1), QString());

    // PadText only adds fill characters on the left up to the width; it does not shorten longer
    // text, and a negative width leaves the text as it is.
    EXPECT_EQ(PadText("7", 3, '0'), QStringLiteral("007"));
    EXPECT_EQ(PadText("1234", 3, '0'), QStringLiteral("1234"));
    EXPECT_EQ(PadText("12", -1, '0'), QStringLiteral("12"));

    const struct {
        int32_t w, h, boxW, boxH;
        QSize fitted;
    } boxes[] = {
        {4000, 3000, 800, 800, {800, 600}}, {100, 50, 800, 800, {100, 50}},  {3000, 4000, 800, 800, {600, 800}},
        {801, 100, 800, 600, {800, 99}},    {1000, 1000, 800, 600, {600, 600}}, {100, 50, 0, 0, {0, 0}},
        {100, 50, 0, 800, {0, 0}},          {0, 0, 0, 0, {0, 0}},
    };
    // Sizes shrink with their aspect ratio kept: 801 x 100 in 800 x 600 gives 100 * 800 / 801 =
    // 99.875, truncated to 99. 100 x 50 is not enlarged, and a box with a zero side gives 0 x 0.
    for (const auto& b : boxes)
        EXPECT_EQ(FitSizeInBox(b.w, b.h, b.boxW, b.boxH), b.fitted) << b.w << "x" << b.h << " in " << b.boxW << "x" << b.boxH;
}

} // namespace
