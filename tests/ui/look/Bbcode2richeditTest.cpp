/*
 * Tests TBBCode2RichEdit, which renders BBCode into a QTextBrowser, together with WalkBBCode and
 * the tip link opener. The fixture gives the editor a known font, text colour and size, so plain()
 * can describe an unformatted run exactly. fragments() flattens a rendered document into TFragment
 * records in document order, so each test compares a whole document against an expected list. The
 * cases cover run formats, size clamping, alignment, line breaks, invalid UTF-16, tab stops,
 * content height, warnings, link detection and filtering, and randomised hostile input checked
 * against the walker's report.
 */
#include "support/LogCapture.h"
#include "ui/look/Bbcode2richedit.h"
#include "ui/look/TipLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One fragment of the document as a reader sees it.
struct TFragment {
    QString Text;
    bool Bold = false;
    bool Underline = false;
    bool Italic = false;
    bool StrikeOut = false;
    QColor Colour;
    QString Family;
    int Size = 0;
    // Holds only the horizontal part of the block's alignment, because fragments() masks out the
    // vertical bits.
    Qt::Alignment Alignment;
    // The defaulted comparison checks every field, so a change in colour, family or size alone is
    // enough to fail a case.
    bool operator==(const TFragment&) const = default;
};

// gtest finds this by argument-dependent lookup and uses it to print fragments in failure
// messages, instead of dumping raw bytes.
void PrintTo(const TFragment& f, std::ostream* os)
{
    *os << "\"" << f.Text.toStdString() << "\" b" << f.Bold << " u" << f.Underline << " i" << f.Italic << " s"
        << f.StrikeOut << " " << f.Colour.name().toStdString() << " " << f.Family.toStdString() << " " << f.Size
        << "pt align " << int(f.Alignment);
}

// Produces one entry per Qt fragment, block by block. Adjacent text with an identical character
// format forms a single fragment, so the expected lists name merged runs.
std::vector<TFragment> fragments(const QTextDocument& document)
{
    std::vector<TFragment> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // value(0) returns an empty string when no family is set, so an unset family compares
            // unequal to "Tahoma".
            const QStringList families = f.fontFamilies().toStringList();
            // Bold counts only when the weight is exactly QFont::Bold. The point size is truncated
            // to an int.
            found.push_back({fragment.text(), f.fontWeight() == QFont::Bold, f.fontUnderline(), f.fontItalic(),
                             f.fontStrikeOut(), f.foreground().color(), families.value(0), int(f.fontPointSize()),
                             block.blockFormat().alignment() & Qt::AlignHorizontal_Mask});
        }
    return found;
}

class Bbcode2richedit : public ::testing::Test {
protected:
    // The font and palette set the defaults that plain() assumes. Without a frame, the viewport
    // fills the whole 300 by 100 widget.
    Bbcode2richedit()
    {
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(10);
        edit.setFont(font);
        QPalette palette = edit.palette();
        palette.setColor(QPalette::Text, QColor(0x11, 0x22, 0x33));
        edit.setPalette(palette);
        edit.setFrameShape(QFrame::NoFrame);
        edit.resize(300, 100);
    }

    // An unformatted run: colour 0x112233, Tahoma, 10 pt, with only the alignment varying.
    TFragment plain(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) const
    {
        return {text, false, false, false, false, QColor(0x11, 0x22, 0x33), QStringLiteral("Tahoma"), 10, alignment};
    }

    QTextBrowser edit;
};

TEST_F(Bbcode2richedit, EachRunGetsItsFormatInTheDocument)
{
    const auto bold = [&](const QString& t) {
        TFragment f = plain(t);
        f.Bold = true;
        return f;
    };
    TFragment redBold = bold(QStringLiteral("x"));
    redBold.Colour = Qt::red;
    TFragment italicBold = bold(QStringLiteral("x"));
    italicBold.Italic = true;
    TFragment underStruck = plain(QStringLiteral("x"));
    underStruck.Underline = underStruck.StrikeOut = true;
    TFragment big = plain(QStringLiteral("x"));
    big.Size = 14;
    TFragment tiny = plain(QStringLiteral("x"));
    tiny.Size = 1;
    TFragment huge = plain(QStringLiteral("x"));
    huge.Size = 200;
    TFragment courier = plain(QStringLiteral("x"));
    courier.Family = QStringLiteral("Courier New");
    // Sizes are clamped: 0 gives 1, and both 100000 and 4294967296 give 200. Uppercase or unknown
    // tags stay as literal text. An unclosed tag or a broken tag renders nothing. HTML is shown as
    // written. A lone CR or LF ends a block, and a block keeps the alignment it started with,
    // which is why "de" stays centred.
    const struct {
        const char16_t* text;
        std::vector<TFragment> shown;
    } cases[] = {
        {u"[b]bold[/b] plain", {bold(QStringLiteral("bold")), plain(QStringLiteral(" plain"))}},
        {u"[i][b]x[/b][/i]", {italicBold}},
        {u"[color=#FF0000][b]x[/b][/color]y", {redBold, plain(QStringLiteral("y"))}},
        {u"[u][s]x[/s][/u]", {underStruck}},
        {u"[size=14]x[/size]", {big}},
        {u"[size=0]x[/size]", {tiny}},
        {u"[size=100000]x[/size]", {huge}},
        {u"[size=4294967296]x[/size]", {huge}},
        {u"[font=Courier New]x[/font]", {courier}},
        {u"[B]x[/B] [x]y [/b] a]b", {plain(QStringLiteral("[B]x[/B] [x]y [/b] a]b"))}},
        {u"Hello [b]world", {}},
        {u"[font=[/font]x]", {}},
        {u"<b>x</b>&amp;", {plain(QStringLiteral("<b>x</b>&amp;"))}},
        {u"[right]r[/right]\r\nl", {plain(QStringLiteral("r"), Qt::AlignRight), plain(QStringLiteral("l"))}},
        {u"[center]c\nd[/center]e\rf",
         {plain(QStringLiteral("c"), Qt::AlignHCenter), plain(QStringLiteral("de"), Qt::AlignHCenter),
          plain(QStringLiteral("f"))}},
    };
    // Clearing the editor first means each case's fragments come only from its own text. The
    // source text is printed if the case fails.
    for (const auto& c : cases) {
        edit.clear();
        TBBCode2RichEdit(&edit).Render(QString::fromUtf16(c.text), false);
        EXPECT_EQ(fragments(*edit.document()), c.shown) << QString::fromUtf16(c.text).toStdString();
    }
}

// An empty text rendered with the flag set still leaves two blocks. Zero and negative counts
// passed to AddLineBreaks add nothing, so the cleared document keeps its single block.
TEST_F(Bbcode2richedit, LineBreaksAndTextThatIsNotUtf8)
{
    TBBCode2RichEdit render(&edit);
    render.Render(QString(), true);
    EXPECT_EQ(edit.document()->blockCount(), 2);
    EXPECT_TRUE(edit.toPlainText().trimmed().isEmpty());

    edit.clear();
    render.AddLineBreaks(0);
    render.AddLineBreaks(-3);
    EXPECT_EQ(edit.document()->blockCount(), 1);

    // A byte that was not UTF-8 reaches the text as a lone surrogate; the
    // document's own frame marks are no text either.
    edit.clear();
    const QString odd = QStringLiteral("a") + QChar(0xDC80) + QStringLiteral("b") + QChar(0xFDD0) +
                        QStringLiteral("\U0001F600");
    render.Render(odd, false);
    // The lone low surrogate and the noncharacter U+FDD0 each become U+FFFD, while the valid
    // surrogate pair of the emoji survives.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a\uFFFDb\uFFFD\U0001F600"));
}

TEST_F(Bbcode2richedit, TabStopsEveryTenPixelsAndTheContentHeight)
{
    TBBCode2RichEdit render(&edit);
    render.SetTabStops(10);
    render.Render(QStringLiteral("\tx\r\nab\ty\r\n\t\tz"), false);
    // Lays the blocks out at the widget's width so that their lines exist and can be queried for x
    // positions.
    edit.document()->setTextWidth(edit.width());
    const auto xAt = [&](int blockNumber, int position) {
        const QTextBlock block = edit.document()->findBlockByNumber(blockNumber);
        return block.layout()->lineForTextPosition(position).cursorToX(position);
    };
    // In "\tx", position 1 follows one tab, so it sits at the first stop, 10. In "\t\tz", position
    // 2 sits at 20.
    EXPECT_DOUBLE_EQ(xAt(0, 1), 10);
    EXPECT_DOUBLE_EQ(xAt(2, 2), 20);
    // After text, the next stop: a multiple of 10 beyond the text.
    const qreal afterText = xAt(1, 3);
    EXPECT_GT(afterText, xAt(1, 2));
    EXPECT_DOUBLE_EQ(std::fmod(afterText, 10.0), 0.0);
    EXPECT_LE(afterText - xAt(1, 2), 10.0);

    edit.clear();
    // Replacing each of 2000 'w' characters with "word " gives 2000 words, 10000 characters, which
    // wrap over many lines at width 250.
    render.Render(QString(2000, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")), false);
    edit.resize(250, 40);
    const int32_t height = render.ContentHeight();
    QTextDocument measure;
    measure.setDefaultFont(edit.document()->defaultFont());
    measure.setDocumentMargin(edit.document()->documentMargin());
    measure.setPlainText(edit.toPlainText());
    measure.setTextWidth(250);
    // The expected height is the wrapped height of the same plain text, measured with the editor's
    // font and margin at width 250, plus a fixed 24 pixels.
    EXPECT_EQ(height, int32_t(measure.size().height()) + 24);
    // FitHeight resizes the widget to exactly that height and leaves its width at 250.
    render.FitHeight();
    EXPECT_EQ(edit.height(), height);
    EXPECT_EQ(edit.width(), 250);
}

TEST_F(Bbcode2richedit, UnbalancedTagIsLoggedAsAWarning)
{
    zt::test::LogCapture log;
    TBBCode2RichEdit(&edit).Render(QStringLiteral("[b]x[/b] and [i]y"), false);
    // Nothing of " and [i]y" is rendered, and the warning is logged exactly once.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(log.count(QStringLiteral("Unbalanced tag [i]")), 1);
}

TEST_F(Bbcode2richedit, OnlyWebAndMailAddressesBecomeLinks)
{
    TBBCode2RichEdit(&edit).Render(
        QStringLiteral("Read http://a.example/x, [b]https://b.example[/b] or www.c.example and write to "
                       "mailto:d@e.example.\r\nfile:///etc/passwd smb://nas/x javascript:alert(1) "
                       "xhttp://f.example"),
        false);
    QStringList hrefs;
    QStringList shown;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) {
                hrefs << it.fragment().charFormat().anchorHref();
                shown << it.fragment().text();
            }
    EXPECT_EQ(hrefs, (QStringList{QStringLiteral("http://a.example/x"), QStringLiteral("https://b.example"),
                                  QStringLiteral("http://www.c.example"), QStringLiteral("mailto:d@e.example")}));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("http://a.example/x"), QStringLiteral("https://b.example"),
                                  QStringLiteral("www.c.example"), QStringLiteral("mailto:d@e.example")}));

    std::vector<QUrl> opened;
    // TipLinkOpener returns a replaceable function by reference. The test swaps in a recorder and
    // puts the saved one back at the end.
    auto saved = TipLinkOpener();
    TipLinkOpener() = [&](const QUrl& url) { opened.push_back(url); };
    for (const char* bad : {"file:///etc/passwd", "smb://nas/x", "javascript:alert(1)", "ftp://g.example", "mailto:",
                            "http://"})
        EXPECT_FALSE(OpenTipLink(QUrl(QLatin1String(bad)))) << bad;
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(OpenTipLink(QUrl(QStringLiteral("www.c.example"))));
    EXPECT_TRUE(OpenTipLink(QUrl(QStringLiteral("HTTPS://b.example"))));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://www.c.example")));
    TipLinkOpener() = saved;
}

// Texts a hostile language file might hold: tags, brackets, digits, "#",
// "=", line breaks, TABs, lone surrogates and random bytes read as UTF-8.
QString hostileText(QRandomGenerator& random)
{
    static const QStringList pieces = {
        QStringLiteral("[b]"),       QStringLiteral("[/b]"),     QStringLiteral("[i]"),     QStringLiteral("[/i]"),
        QStringLiteral("[u]"),       QStringLiteral("[/u]"),     QStringLiteral("[s]"),     QStringLiteral("[/s]"),
        QStringLiteral("[color=#"),  QStringLiteral("[/color]"), QStringLiteral("[font="),  QStringLiteral("[/font]"),
        QStringLiteral("[size="),    QStringLiteral("[/size]"),  QStringLiteral("[left]"),  QStringLiteral("[/left]"),
        QStringLiteral("[center]"),  QStringLiteral("[/center]"), QStringLiteral("[right]"), QStringLiteral("[/right]"),
        QStringLiteral("["),         QStringLiteral("]"),        QStringLiteral("#"),       QStringLiteral("="),
        QStringLiteral("\r\n"),      QStringLiteral("\t"),       QStringLiteral("FF00aa"),  QStringLiteral("4294967296"),
        QStringLiteral("http://x.example/"), QStringLiteral("www."), QStringLiteral("<b>&amp;"),
    };
    QString text;
    // Gives between 1 and 39 pieces per text.
    const int count = random.bounded(1, 40);
    for (int i = 0; i < count; ++i) {
        // Digits, surrogates and random bytes each come up with a chance of one in five. The
        // remaining two fifths pick a fixed piece.
        switch (random.bounded(5)) {
        case 0:
            text += QString::number(random.bounded(0, 1000000));
            break;
        case 1:
            // The range 0xD800 to 0xDFFF covers both high and low surrogates, so every character
            // added here is unpaired.
            text += QChar(char16_t(0xD800 + random.bounded(0x800)));
            break;
        case 2: {
            // One to five random bytes are decoded as UTF-8, so invalid sequences arrive as
            // replacement characters.
            QByteArray bytes(random.bounded(1, 6), Qt::Uninitialized);
            for (char& b : bytes)
                b = char(random.bounded(256));
            text += QString::fromUtf8(bytes);
            break;
        }
        default:
            text += pieces[random.bounded(int(pieces.size()))];
            break;
        }
    }
    return text;
}

TEST_F(Bbcode2richedit, HostileTextsRenderWithoutHarm)
{
    // A fixed seed produces the same 100,000 texts on every run, so a failure can be reproduced.
    QRandomGenerator random(20261213);
    int deepest = 0;
    for (int i = 0; i < 100000; ++i) {
        const QString text = hostileText(random);
        // Each run must lie inside the text and carry a size in range.
        const TBBCodeWalkReport walked = WalkBBCode(text, {}, [&](QStringView run, const TBBCodeFormat& f) {
            ASSERT_GE(run.data(), text.constData());
            ASSERT_LE(run.data() + run.size(), text.constData() + text.size());
            ASSERT_GE(f.Size, 0);
            ASSERT_LE(f.Size, kMaxBBCodeSize);
        });
        edit.clear();
        TBBCodeWalkReport rendered;
        EXPECT_NO_THROW(rendered = TBBCode2RichEdit(&edit).Render(text, true));
        // Rendering must report the same deepest nesting as a plain walk of the same text.
        EXPECT_EQ(rendered.DeepestNesting, walked.DeepestNesting);
        deepest = std::max(deepest, walked.DeepestNesting);
    }
    // Across all the random texts, nesting never exceeds the limit.
    EXPECT_LE(deepest, kMaxBBCodeNesting);

    // Long texts: 100,000 tags in a row.
    edit.clear();
    TBBCode2RichEdit render(&edit);
    // The text is 800,000 characters long, and it must render to exactly 100,000 x characters.
    render.Render(QStringLiteral("[u]x[/u]").repeated(100000), false);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("x").repeated(100000));
}

} // namespace
