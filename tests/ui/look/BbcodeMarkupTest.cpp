/*
 * Checks the BBCode markup layer through table-driven cases. FindBBCodeTag locates the leftmost
 * known opening tag and its first closing tag. The Parse*Tag helpers read tag parameters, and
 * WalkBBCode cuts text into runs, each with a format derived from a base format. The wrapping
 * functions write tag pairs that the walk reads back. The helpers below turn the walk's callback
 * calls into a vector of comparable runs, so every case reduces to one EXPECT_EQ against a literal
 * table.
 */
#include "ui/look/BbcodeMarkup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One callback call of the walk: the run's text and the format it was given. The defaulted
// equality lets whole vectors of runs be compared at once.
struct TRun {
    QString Text;
    TBBCodeFormat Format;
    bool operator==(const TRun&) const = default;
};

// gtest calls this to print a failing TRun. The colour is printed in hex, and the stream is
// switched back to decimal so that the size and alignment that follow print as decimal.
void PrintTo(const TRun& run, std::ostream* os)
{
    *os << "\"" << run.Text.toStdString() << "\" style " << run.Format.Style << " colour " << std::hex
        << run.Format.Color << std::dec << " face \"" << run.Format.FontName.toStdString() << "\" size "
        << run.Format.Size << " align " << run.Format.Alignment;
}

// Every run's format starts from this one. The aggregate order is style, colour, face, size,
// alignment.
const TBBCodeFormat kBase{0, 0x112233, QStringLiteral("Base"), 10, baNone};

// Builds an expected format that differs from kBase only in the fields a case passes. The
// parameters take size before face, but the returned aggregate puts face before size, as kBase
// does.
TBBCodeFormat with(int32_t style, TColor colour = kBase.Color, int32_t size = kBase.Size,
                   QString face = kBase.FontName, int32_t alignment = baNone)
{
    return {style, colour, std::move(face), size, alignment};
}

// Records each run in the order the walk emits it. The report is copied out only when a pointer is
// given, so cases that check just the runs can omit it.
std::vector<TRun> walk(const QString& text, TBBCodeWalkReport* report = nullptr)
{
    std::vector<TRun> runs;
    const TBBCodeWalkReport r =
        WalkBBCode(text, kBase, [&](QStringView run, const TBBCodeFormat& f) { runs.push_back({run.toString(), f}); });
    if (report)
        *report = r;
    return runs;
}

TEST(BbcodeMarkup, TheTagSearchFindsTheLeftmostKnownTagAndItsFirstClose)
{
    // Each match is read as: an incomplete-match flag, a per-kind number (-1 when nothing is
    // found), the start and end of the opening tag, and the start and end of the closing tag. Each
    // end is the index of its ']'. For example, in "[b]x[/b]" the opening tag spans 0..2 and the
    // closing tag spans 4..7.
    const struct {
        const char16_t* span;
        TBBCodeTagMatch match;
    } cases[] = {
        {u"plain", {false, -1, 0, 0, 0, 0}},
        {u"[b]x[/b]", {false, 0, 0, 2, 4, 7}},
        {u"ab[i]x[/i]", {false, 2, 2, 4, 6, 9}},
        {u"[color=#FF0000]x[/color]", {false, 4, 0, 14, 16, 23}},
        {u"[size=14]x[/size]", {false, 6, 0, 8, 10, 16}},
        {u"[center]x[/center]", {false, 8, 0, 7, 9, 17}},
        // Case matters, and closing or unknown tags are plain text.
        {u"[B]x[/B] [x]y [/b] a]b", {false, -1, 0, 0, 0, 0}},
        // The first closing tag anywhere in the span is taken.
        {u"[/b]x[b]y[/b]", {false, 0, 5, 7, 0, 3}},
        {u"Hello [b]world", {true, 0, 6, 8, -1, -1}},
        {u"[size=12", {true, 6, 0, -1, -1, -1}},
        // A closing tag inside the opening one.
        {u"[font=[/font]x]", {true, 5, 0, 12, 6, 12}},
    };
    // The span is streamed with the expectation so that a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(FindBBCodeTag(QStringView(c.span)), c.match) << QString::fromUtf16(c.span).toStdString();
}

// The six hex digits are read with their byte order reversed. For example, #097FA8 reads as
// 0xA87F09, and #ff0000 as 0x0000FF, so lower-case digits are accepted too.
TEST(BbcodeMarkup, ParameterTagsReadTheirValueOrNone)
{
    EXPECT_EQ(ParseColorTag(u"[color=#097FA8]"), std::optional<TColor>(0xA87F09));
    EXPECT_EQ(ParseColorTag(u"[color=#ff0000]"), std::optional<TColor>(0x0000FF));
    // Three digits, seven digits, non-hex digits and no digits each give no value.
    for (const char16_t* bad : {u"[color=#FFF]", u"[color=#FF00001]", u"[color=#GG0000]", u"[color=#]"})
        EXPECT_EQ(ParseColorTag(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();

    // The font name is everything after '=' up to ']', spaces included. An empty name gives a null
    // QString rather than no value.
    EXPECT_EQ(ParseFontTag(u"[font=Courier New]"), QStringLiteral("Courier New"));
    EXPECT_EQ(ParseFontTag(u"[font=]"), QString());

    // Sizes are clamped to 1..200. Values too large for 32 or 64 bits clamp to 200 instead of
    // wrapping: if 4294967296 wrapped to its low 32 bits it would read as 0, which clamps to 1,
    // not 200. Non-digits, an empty value and a minus sign all give no value.
    const struct {
        const char16_t* tag;
        std::optional<int32_t> size;
    } sizes[] = {
        {u"[size=14]", 14},
        {u"[size=0]", 1},
        {u"[size=200]", 200},
        {u"[size=100000]", 200},
        // Low 32 bits 0, and more digits than 64 bits hold.
        {u"[size=4294967296]", 200},
        {u"[size=99999999999999999999999999]", 200},
        {u"[size=x]", std::nullopt},
        {u"[size=]", std::nullopt},
        {u"[size=-3]", std::nullopt},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(ParseSizeTag(c.tag), c.size) << QString::fromUtf16(c.tag).toStdString();
}

// Nested tags of different kinds combine: their styles are OR-ed, and the other fields are set by
// whichever tag applies them. Text that is not a known, correctly cased opening tag passes through
// as plain text.
TEST(BbcodeMarkup, WalkGivesEachRunItsFormat)
{
    const TColor red = 0x0000FF;
    const struct {
        const char16_t* text;
        std::vector<TRun> runs;
    } cases[] = {
        {u"[b]bold[/b] plain", {{u"bold"_qs, with(bbBold)}, {u" plain"_qs, kBase}}},
        {u"[b][i]x[/i][/b]", {{u"x"_qs, with(bbBold | bbItalic)}}},
        {u"[i][b]x[/b][/i]", {{u"x"_qs, with(bbBold | bbItalic)}}},
        {u"[color=#FF0000][b]x[/b][/color]y", {{u"x"_qs, with(bbBold, red)}, {u"y"_qs, kBase}}},
        {u"[B]x[/B]", {{u"[B]x[/B]"_qs, kBase}}},
        {u"[x]y", {{u"[x]y"_qs, kBase}}},
        {u"[/b]", {{u"[/b]"_qs, kBase}}},
        {u"a]b", {{u"a]b"_qs, kBase}}},
        {u"Hello [b]world", {}},
        {u"[b]x[/b] and [i]y", {{u"x"_qs, with(bbBold)}}},
        {u"[b]a[b]b[/b]c[/b]", {{u"c[/b]"_qs, kBase}}},
        {u"[b]a[i]b[/b]c[/i]", {{u"c[/i]"_qs, kBase}}},
        {u"[size=14]x[/size]", {{u"x"_qs, with(0, kBase.Color, 14)}}},
        {u"[size=0]x[/size]", {{u"x"_qs, with(0, kBase.Color, 1)}}},
        {u"[size=4294967296]x[/size]", {{u"x"_qs, with(0, kBase.Color, 200)}}},
        {u"[size=x]y[/size]", {{u"y"_qs, kBase}}},
        {u"[font=Courier New]x[/font]", {{u"x"_qs, with(0, kBase.Color, 10, u"Courier New"_qs)}}},
        {u"[font=]x[/font]", {{u"x"_qs, with(0, kBase.Color, 10, QString())}}},
        {u"[font=[/font]x]", {}},
        {u"[u][s]x[/s][/u]", {{u"x"_qs, with(bbUnderline | bbStrikeOut)}}},
        {u"[center]x[/center]y",
         {{u"x"_qs, with(0, kBase.Color, 10, kBase.FontName, baCenter)}, {u"y"_qs, kBase}}},
        {u"[right]r[/right][left]l[/left]",
         {{u"r"_qs, with(0, kBase.Color, 10, kBase.FontName, baRight)},
          {u"l"_qs, with(0, kBase.Color, 10, kBase.FontName, baLeft)}}},
        {u"", {}},
        // An HTML tag or entity is text like any other.
        {u"<b>x</b>&amp;", {{u"<b>x</b>&amp;"_qs, kBase}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(QString::fromUtf16(c.text)), c.runs) << QString::fromUtf16(c.text).toStdString();
}

// FirstUnbalancedTag is the text of the first unclosed opening tag, [i] rather than the later [u].
// Both unclosed tags fall in one hidden stretch, so HiddenSpans counts 1.
TEST(BbcodeMarkup, UnbalancedTagsAreReported)
{
    TBBCodeWalkReport report;
    walk(QStringLiteral("[b]x[/b] and [i]y, then [u]z"), &report);
    EXPECT_EQ(report.FirstUnbalancedTag, QStringLiteral("[i]"));
    EXPECT_EQ(report.HiddenSpans, 1);
    // Reusing the same report shows that a later walk overwrites both fields.
    walk(QStringLiteral("[b]x[/b]"), &report);
    EXPECT_TRUE(report.FirstUnbalancedTag.isEmpty());
    EXPECT_EQ(report.HiddenSpans, 0);
}

TEST(BbcodeMarkup, DeepAndLongTextsNeedNoDepthOfCalls)
{
    // Tags of one kind do not nest (the first closing tag of the kind ends
    // the content), so ten kinds nest ten deep at most, each adding its part.
    const QString all = QStringLiteral("[b][u][i][s][color=#FF0000][font=Arial][size=30][left][center][right]x"
                                       "[/right][/center][/left][/size][/font][/color][/s][/i][/u][/b]");
    TBBCodeWalkReport report;
    std::vector<TRun> runs = walk(all, &report);
    ASSERT_EQ(runs.size(), 1u);
    // All four style tags together are expected to give style 15. The innermost alignment,
    // [right], wins over [left] and [center].
    EXPECT_EQ(runs[0], (TRun{QStringLiteral("x"), with(15, 0x0000FF, 30, QStringLiteral("Arial"), baRight)}));
    EXPECT_EQ(report.DeepestNesting, 10);

    // 65 nested tags: the outer one's content ends at the innermost closing
    // tag, which leaves the inner ones unbalanced; the other closing tags
    // are plain text. Nothing recurses.
    const QString kinds[] = {QStringLiteral("b"), QStringLiteral("u"), QStringLiteral("i"), QStringLiteral("s")};
    QString open;
    QString close;
    // The kinds cycle b, u, i, s, so tag 64, the innermost, is a [b]. Its [/b] is prepended last
    // and so comes first in close.
    for (int i = 0; i < 65; ++i) {
        open += QStringLiteral("[%1]").arg(kinds[i % 4]);
        close.prepend(QStringLiteral("[/%1]").arg(kinds[i % 4]));
    }
    runs = walk(open + QStringLiteral("x") + close, &report);
    ASSERT_EQ(runs.size(), 1u);
    // The outer [b] ends at that first [/b]. The text after it, close without its first four
    // characters, is the one plain run.
    EXPECT_EQ(runs[0], (TRun{close.mid(4), kBase}));
    EXPECT_EQ(report.HiddenSpans, 1);
    EXPECT_LE(report.DeepestNesting, kMaxBBCodeNesting);

    // 100,000 tags in a row, each closed before the next, and as many in a
    // row with their closing tags all at the end.
    const std::vector<TRun> many = walk(QStringLiteral("[b]x[/b]").repeated(100000), &report);
    EXPECT_EQ(many.size(), 100000u);
    EXPECT_EQ(report.DeepestNesting, 1);
    // Only one run is expected from 100,000 [i] tags followed by their 100,000 closes.
    EXPECT_TRUE(walk(QStringLiteral("[i]").repeated(100000) + QStringLiteral("[/i]").repeated(100000), &report)
                    .size() == 1u);
}

TEST(BbcodeMarkup, WrappingFunctionsWriteOnePairOfTags)
{
    EXPECT_EQ(BBCodeBold(QStringLiteral("x")), QStringLiteral("[b]x[/b]"));
    EXPECT_EQ(BBCodeItalic(QStringLiteral("x")), QStringLiteral("[i]x[/i]"));
    // The bracket arguments replace '[' and ']', so the same function can write HTML-like tags.
    EXPECT_EQ(BBCodeUnderline(QStringLiteral("x"), QStringLiteral("<"), QStringLiteral(">")),
              QStringLiteral("<u>x</u>"));
    EXPECT_EQ(BBCodeSize(QStringLiteral("Did you know?"), 12), QStringLiteral("[size=12]Did you know?[/size]"));
    // The size is written as given, with no clamping or check, unlike ParseSizeTag.
    EXPECT_EQ(BBCodeSize(QStringLiteral("x"), -3), QStringLiteral("[size=-3]x[/size]"));
    EXPECT_EQ(BBCodeFont(QStringLiteral("x"), QStringLiteral("Tahoma")), QStringLiteral("[font=Tahoma]x[/font]"));
    // The colour is written as six upper-case hex digits of the value, so 0xFF becomes #0000FF.
    EXPECT_EQ(BBCodeColor(QStringLiteral("x"), 0xFF), QStringLiteral("[color=#0000FF]x[/color]"));
    EXPECT_EQ(BBCodeColor(QStringLiteral("x"), 0x097FA8), QStringLiteral("[color=#097FA8]x[/color]"));
    // What a wrapping function writes, the walk reads back.
    const std::vector<TRun> runs = walk(BBCodeColor(BBCodeSize(QStringLiteral("H"), 12), 0x097FA8));
    ASSERT_EQ(runs.size(), 1u);
    // The size reads back as 12. The colour is expected as 0xA87F09, because the parse reverses
    // the byte order of the digits that BBCodeColor wrote.
    EXPECT_EQ(runs[0].Format, with(0, 0xA87F09, 12));
}

} // namespace
