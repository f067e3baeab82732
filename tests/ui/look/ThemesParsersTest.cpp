/*
 * Exercises the theme text parsers, the font and bounds appliers and the pngx picture format
 * through Google Test. Each parser test feeds literal strings and checks both the parsed value and
 * the malformed flag, showing which bad inputs fall back silently and which report an error.
 * Colours are written in web order (0xRRGGBB) and come back byte-swapped as TColor, so 0x3366CC
 * reads as 0xCC6633 and 0x0000FF is red. Screen scale is process-wide state set by SetScreenScale,
 * so the bounds test puts it back to 1 before checking.
 */
#include "ui/look/ThemesApply.h"
#include "ui/look/ThemesParsers.h"
#include "ui/look/ThemesPngx.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// Lets Google Test print a failing TThemeFont as (name, sign and size, style as a number, colour);
// a zero sign prints as a space.
void PrintTo(const TThemeFont& f, std::ostream* os)
{
    *os << "(" << f.Name.toStdString() << ", " << (f.Sign ? f.Sign : ' ') << f.Size << ", " << int(f.Style) << ", "
        << f.Colour << ")";
}

namespace {

// Builds a TThemeFont from a Latin-1 literal so each case table row stays on one line.
TThemeFont font(const char* name, char sign, int32_t size, uint8_t style, TColor colour)
{
    return TThemeFont{QString::fromLatin1(name), sign, size, style, colour};
}

TEST(ThemesParsers, FontSpecs)
{
    // What the parser returns for any spec it cannot use: Arial, 10 points, no style, red.
    const TThemeFont fallback = font("Arial", 0, 10, 0, 0x0000FF);
    const struct {
        const char* text;
        TThemeFont expected;
        // True when the parser must also raise the malformed flag rather than only fall back.
        bool malformed;
    } cases[] = {
        {"(Segoe UI, +2, 0x01, 0xFFFFFFFF)", font("Segoe UI", '+', 2, fsBold, kKeepFontColour), false},
        {"(Arial, 9, 0x00, 0x000000)", font("Arial", 0, 9, 0, 0x000000), false},
        {"(, +1, 0x00, 0xFFFFFFFF)", font("", '+', 1, 0, kKeepFontColour), false},
        {"xx (Arial, 9, 0x00, 0x000000) yy", font("Arial", 0, 9, 0, 0x000000), false},
        {"(Arial, -3, 0x1F0F, 0x3366CC)", font("Arial", '-', 3, 0x0F, 0xCC6633), false},
        {"(Arial, 9, 0x00, 0xZZ)", font("Arial", 0, 9, 0, 0x0000FF), false}, // bad colour: red, no error
        {"(Arial , 9, 0x00, 0x000000)", fallback, false},                    // space before a comma
        {"(Times-Roman, 9, 0x00, 0x000000)", fallback, false},
        {"(Arial,9 , 0x00, 0x000000)", fallback, false},
        {"", fallback, false},
        {"(Arial, , 0x00, 0x000000)", fallback, true},
        {"(Arial, 9, 0x, 0x000000)", fallback, true},
        {"(Arial, 9, 0xZZ, 0x000000)", fallback, true},
        {"(Arial, 99999999999, 0x00, 0x000000)", fallback, true},
    };
    for (const auto& c : cases) {
        // Starting the flag at the opposite of the expected value proves the parser writes it on
        // every path, false as well as true.
        bool malformed = !c.malformed;
        EXPECT_EQ(ParseFontSpec(QString::fromLatin1(c.text), &malformed), c.expected) << c.text;
        EXPECT_EQ(malformed, c.malformed) << c.text;
    }
}

// Hex with 0x or $, or decimal, all read as the same web colour; bits above 24 are dropped, all
// ones and -1 give white, and empty or unreadable text gives red.
TEST(ThemesParsers, Colours)
{
    const struct {
        const char* text;
        TColor expected;
    } cases[] = {
        {"0x3366CC", 0xCC6633}, {"$3366CC", 0xCC6633},   {"3368652", 0xCC6633},  {"0xFF0000", 0x0000FF},
        {"16711680", 0x0000FF}, {"0x1FF0000", 0x0000FF}, {"0xFF", 0xFF0000},     {"", 0x0000FF},
        {"blue", 0x0000FF},     {"0x", 0x0000FF},        {"0xFFFFFFFF", 0xFFFFFF}, {"-1", 0xFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThemeColourFromText(QString::fromLatin1(c.text)), c.expected) << c.text;
    // ThemeColourToWeb undoes the byte swap, turning 0xCC6633 back into 0x3366CC.
    EXPECT_EQ(ThemeColourToWeb(0xCC6633), 0x3366CCu);
}

TEST(ThemesParsers, BoxesAndPairs)
{
    bool malformed = false;
    // The colour is byte-swapped like any other, so 0x102030 becomes 0x302010.
    EXPECT_EQ(ParseThemeBox(QStringLiteral("(10, 20, 30, 40, 0x102030)"), &malformed),
              (TThemeBox{10, 20, 30, 40, 0x302010}));
    EXPECT_FALSE(malformed);
    // A box has no keep value: all ones is white.
    EXPECT_EQ(ParseThemeBox(QStringLiteral("(1, 2, 3, 4, 0xFFFFFFFF)")).Colour, 0xFFFFFF);
    // Beyond the clamp, however many digits.
    EXPECT_EQ(ParseThemeBox(QStringLiteral("(99999, 0, 123456789012345678901234, 10000, 0x00)")),
              (TThemeBox{10000, 0, 10000, 10000, 0}));
    // A negative number yields an empty box but is not treated as malformed.
    EXPECT_EQ(ParseThemeBox(QStringLiteral("(-1, 2, 3, 4, 0x00)"), &malformed), TThemeBox{});
    EXPECT_FALSE(malformed);
    EXPECT_EQ(ParseThemeBox(QStringLiteral("(, 2, 3, 4, 0x00)"), &malformed), TThemeBox{});
    EXPECT_TRUE(malformed);

    // Text outside the parentheses is ignored, as with font specs.
    EXPECT_EQ(ParseThemePair(QStringLiteral("a (3, 4) b"), &malformed), (TThemePair{3, 4}));
    EXPECT_FALSE(malformed);
    // Too few numbers give an empty pair silently; an empty field or 4294967296, one past the
    // 32-bit range, is malformed.
    EXPECT_EQ(ParseThemePair(QStringLiteral("(3)"), &malformed), TThemePair{});
    EXPECT_FALSE(malformed);
    EXPECT_EQ(ParseThemePair(QStringLiteral("(3, )"), &malformed), TThemePair{});
    EXPECT_TRUE(malformed);
    EXPECT_EQ(ParseThemePair(QStringLiteral("(3, 4294967296)"), &malformed), TThemePair{});
    EXPECT_TRUE(malformed);
}

TEST(ThemesParsers, ThemeFontSizes)
{
    // An empty name and the keep colour, so only size and style can change the state.
    const TThemeFont absolute10 = font("", 0, 10, 0, kKeepFontColour);
    const struct {
        float screenScale;
        // Expected size for 10 points with font scale 0.9: unchanged at screen scale 1, then
        // smaller as the screen scale grows.
        int32_t scaled09;
    } cases[] = {{1.0f, 10}, {1.25f, 9}, {1.5f, 9}, {2.0f, 8}, {2.5f, 7}};
    for (const auto& c : cases) {
        TThemeFontState state{QStringLiteral("Tahoma"), 12, 0x123456, fsItalic};
        ThemeFontState(state, absolute10, tfAll, 0.9f, c.screenScale);
        EXPECT_EQ(state.Size, c.scaled09) << c.screenScale;
        // Scale 1 never changes the size, at any screen scale.
        ThemeFontState(state, absolute10, tfAll, 1.0f, c.screenScale);
        // tfAll applies the empty style, clearing italic, while the empty name and keep colour
        // leave Tahoma and 0x123456.
        EXPECT_EQ(state, (TThemeFontState{QStringLiteral("Tahoma"), 10, 0x123456, 0})) << c.screenScale;
    }

    TThemeFontState state{QStringLiteral("Tahoma"), 9, 0x123456, fsBold};
    // Relative -2 from 9 gives 7 even at screen scale 2 because the font scale is 1; the 0x30 bits
    // are dropped from the style, and name and colour stay because only tfSize and tfStyle are
    // set.
    ThemeFontState(state, font("", '-', 2, fsItalic | 0x30, 0x00FF00), tfSize | tfStyle, 1.0f, 2.0f);
    EXPECT_EQ(state, (TThemeFontState{QStringLiteral("Tahoma"), 7, 0x123456, fsItalic}));
    // Only name and colour change here; size 7 and italic carry over.
    ThemeFontState(state, font("Verdana", '+', 1, 0, 0x00FF00), tfName | tfColour, 1.0f, 1.0f);
    EXPECT_EQ(state, (TThemeFontState{QStringLiteral("Verdana"), 7, 0x00FF00, fsItalic}));

    // Sizes stay within 1..200 points, relative or absolute.
    ThemeFontState(state, font("", '-', 50, 0, 0), tfSize, 1.0f, 1.0f);
    // 7 minus 50 would go below the range, so it clamps to the minimum.
    EXPECT_EQ(state.Size, kMinThemeFontSize);
    ThemeFontState(state, font("", 0, 2000000000, 0, 0), tfSize, 1.0f, 1.0f);
    EXPECT_EQ(state.Size, kMaxThemeFontSize);
    // 200 plus 2000000000 clamps to 200 before the 0.9 factor is applied, giving 180.
    ThemeFontState(state, font("", '+', 2000000000, 0, 0), tfSize, 0.9f, 1.25f);
    EXPECT_EQ(state.Size, 180);
}

TEST(ThemesParsers, ThemedBoundsRoundHalvesAway)
{
    // 12.5 becomes 13 and 4.5 becomes 5, so halves round away from zero; twice the box maximum
    // gives 20000.
    EXPECT_EQ(ScaleThemeNumber(10, 1.25f), 13);
    EXPECT_EQ(ScaleThemeNumber(10, 1.0f), 10);
    EXPECT_EQ(ScaleThemeNumber(3, 1.5f), 5);
    EXPECT_EQ(ScaleThemeNumber(kMaxThemeBoxNumber, 2.0f), 20000);
    // Tab height is capped: 300 comes back as 44, while 40 is kept.
    EXPECT_EQ(ThemeTabHeight(300), 44);
    EXPECT_EQ(ThemeTabHeight(40), 40);

    // Screen scale is global, so it is reset right after the call; each expected number is the box
    // value times 1.25, with 21 giving 26.25 and so 26.
    SetScreenScale(1.25f);
    QWidget control;
    SetThemedBounds(&control, TThemeBox{10, 4, 100, 21, 0x0000FF});
    SetScreenScale(1.0f);
    EXPECT_EQ(control.geometry(), QRect(13, 5, 125, 26));
    // The box colour 0x0000FF lands on the window palette as red.
    EXPECT_EQ(control.palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST(ThemesParsers, ThemeFontOnWidget)
{
    QWidget widget;
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    widget.setFont(f);
    // The +2 adds to the widget's existing 8 points, giving 10; the style bits set bold and
    // underline and leave italic off.
    ThemeFont(&widget, font("DejaVu Sans", '+', 2, fsBold | fsUnderline, 0x0000FF), tfAll, 1.0f);
    EXPECT_EQ(widget.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(widget.font().pointSize(), 10);
    EXPECT_TRUE(widget.font().bold());
    EXPECT_TRUE(widget.font().underline());
    EXPECT_FALSE(widget.font().italic());
    // The font colour goes to the WindowText role, again swapped to red.
    EXPECT_EQ(widget.palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(ThemesParsers, PngxFromTheToolReadsBack)
{
    QTemporaryDir dir;
    QImage picture(5, 3, QImage::Format_ARGB32);
    // Half alpha checks that transparency survives the round trip.
    picture.fill(QColor(10, 200, 30, 128));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    const QString pngx = dir.filePath(QStringLiteral("p.pngx"));
    ASSERT_TRUE(picture.save(png));
    // WritePngxFile returns 0 on success.
    ASSERT_EQ(WritePngxFile(png, pngx), 0);

    QFile scrambled(pngx);
    ASSERT_TRUE(scrambled.open(QIODevice::ReadOnly));
    // The stored bytes must not begin with the PNG signature.
    EXPECT_FALSE(scrambled.readAll().startsWith("\x89PNG"));
    // The test pins the key length at 991 bytes.
    EXPECT_EQ(PngxKey().size(), 991);
    const QImage back = ReadPngxImage(pngx);
    ASSERT_FALSE(back.isNull());
    // Converting back to ARGB32 lets the pixels be compared exactly with the source.
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), picture);

    // Not scrambled, truncated or missing: no picture.
    EXPECT_TRUE(ReadPngxImage(png).isNull());
    QFile cut(pngx);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Halving the file leaves data that must not decode.
    cut.resize(cut.size() / 2);
    cut.close();
    EXPECT_TRUE(ReadPngxImage(pngx).isNull());
    EXPECT_TRUE(ReadPngxImage(dir.filePath(QStringLiteral("none.pngx"))).isNull());
}

} // namespace
