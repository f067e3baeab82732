/*
 * Parses and builds the tips' square-bracket markup. FindBBCodeTag compares each opening delimiter
 * of a span against the tag table. WalkBBCode drives it over a stack of pending spans, and
 * applyTag with the three parameter parsers gives each tag's content a changed copy of the format
 * before plain runs reach the sink. The wrappers at the end build tagged strings from given
 * delimiters. The table and the compiled patterns are function statics, built on first use and
 * shared by all calls.
 */
#include "ui/look/BbcodeMarkup.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <vector>

const std::array<TBBCodeTag, 10>& BBCodeTags()
{
    // Each row's Kind is its index, which the walk relies on when it indexes this table by a
    // match's Kind; no Open is a prefix of another, so the first row that matches is the only one.
    static const std::array<TBBCodeTag, 10> tags = {{
        {QStringLiteral("[b]"), QStringLiteral("[/b]"), false, bbBold, baLeft, 0},
        {QStringLiteral("[u]"), QStringLiteral("[/u]"), false, bbUnderline, baLeft, 1},
        {QStringLiteral("[i]"), QStringLiteral("[/i]"), false, bbItalic, baLeft, 2},
        {QStringLiteral("[s]"), QStringLiteral("[/s]"), false, bbStrikeOut, baLeft, 3},
        {QStringLiteral("[color=#"), QStringLiteral("[/color]"), true, 0, baLeft, 4},
        {QStringLiteral("[font="), QStringLiteral("[/font]"), true, 0, baLeft, 5},
        {QStringLiteral("[size="), QStringLiteral("[/size]"), true, 0, baLeft, 6},
        {QStringLiteral("[left]"), QStringLiteral("[/left]"), false, 0, baLeft, 7},
        {QStringLiteral("[center]"), QStringLiteral("[/center]"), false, 0, baCenter, 8},
        {QStringLiteral("[right]"), QStringLiteral("[/right]"), false, 0, baRight, 9},
    }};
    return tags;
}

TBBCodeTagMatch FindBBCodeTag(QStringView span, QStringView open, QStringView close)
{
    TBBCodeTagMatch match;
    // An empty delimiter would be found at every position; it gives the no-tag result instead.
    if (open.isEmpty())
        return match;
    const auto& tags = BBCodeTags();
    qsizetype from = 0;
    while (from < span.size()) {
        const qsizetype at = span.indexOf(open, from);
        if (at < 0)
            return match;
        const QStringView rest = span.mid(at);
        const auto row = std::find_if(tags.begin(), tags.end(), [&](const TBBCodeTag& tag) {
            return rest.startsWith(tag.Open);
        });
        if (row == tags.end()) {
            // A delimiter that starts no known tag, as in "[B]" or "[/b]", is stepped past one
            // character at a time.
            from = at + 1;
            continue;
        }
        match.Kind = row->Kind;
        match.TagStart = int32_t(at);
        if (row->HasParam) {
            // The parameter runs to the first closing delimiter of the span, searched from the
            // span's start. WalkBBCode reads TagEnd only after it has cut off the text before the
            // tag, so by then the tag starts at 0.
            const qsizetype end = close.isEmpty() ? -1 : span.indexOf(close);
            match.Invalid = end < 0;
            match.TagEnd = int32_t(end);
        } else {
            match.TagEnd = int32_t(at + row->Open.size() - 1);
        }
        // The first closing tag of the kind anywhere in the span: in "[b][b]x[/b][/b]" the outer
        // [b] closes at the first [/b], and the inner one is left unbalanced.
        const qsizetype closing = span.indexOf(row->Close);
        if (closing < 0) {
            match.Invalid = true;
            match.CloseStart = -1;
            match.CloseEnd = -1;
        } else {
            match.CloseStart = int32_t(closing);
            match.CloseEnd = int32_t(closing + row->Close.size() - 1);
            // A closing tag inside the opening one would give the content a
            // negative length.
            if (match.CloseStart >= match.TagStart && match.CloseStart <= match.TagEnd)
                match.Invalid = true;
        }
        return match;
    }
    return match;
}

std::optional<TColor> ParseColorTag(QStringView tag)
{
    static const QRegularExpression pattern(QStringLiteral("\\[color=#([0-9A-Fa-f]{6})\\]"));
    const QRegularExpressionMatch found = pattern.match(tag);
    if (!found.hasMatch())
        return std::nullopt;
    // The six digits read as 0xRRGGBB, and the red and blue bytes swap into the format's
    // 0x00BBGGRR: "#FF8000" gives 0x0080FF.
    const uint32_t rgb = found.capturedView(1).toUInt(nullptr, 16);
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

QString ParseFontTag(QStringView tag)
{
    static const QRegularExpression pattern(QStringLiteral("\\[font=([^\\]]+)\\]"));
    const QRegularExpressionMatch found = pattern.match(tag);
    // The name needs at least one character, so "[font=]" falls to the empty result, and applyTag
    // stores that empty name, meaning the control's own face.
    return found.hasMatch() ? found.captured(1) : QString();
}

std::optional<int32_t> ParseSizeTag(QStringView tag)
{
    static const QRegularExpression pattern(QStringLiteral("\\[size=(\\d+)\\]"));
    const QRegularExpressionMatch found = pattern.match(tag);
    if (!found.hasMatch())
        return std::nullopt;
    // Any number beyond the largest size is the largest size, however many
    // digits it has.
    uint64_t value = 0;
    for (QChar digit : found.capturedView(1)) {
        // Stops as soon as the value passes 200, so it never overflows: "[size=250]" returns 200
        // after its third digit, and "[size=0]" becomes 1 below.
        value = value * 10 + uint64_t(digit.unicode() - '0');
        if (value > uint64_t(kMaxBBCodeSize))
            return kMaxBBCodeSize;
    }
    return std::max(int32_t(value), kMinBBCodeSize);
}

namespace {

// A stretch of the text still to render: Pos and Length index the whole text, Format applies to
// it, and Depth counts the tags open around it.
struct TPendingSpan {
    qsizetype Pos = 0;
    qsizetype Length = 0;
    TBBCodeFormat Format;
    int32_t Depth = 0;
};

// Changes and returns its own copy, so the outer span keeps its format for the text after the
// closing tag.
TBBCodeFormat applyTag(const TBBCodeTag& tag, QStringView tagText, TBBCodeFormat format)
{
    switch (tag.Kind) {
    case 4:
        if (const std::optional<TColor> colour = ParseColorTag(tagText))
            format.Color = *colour;
        break;
    case 5:
        format.FontName = ParseFontTag(tagText);
        break;
    case 6:
        if (const std::optional<int32_t> size = ParseSizeTag(tagText))
            format.Size = *size;
        break;
    case 7:
    case 8:
    case 9:
        format.Alignment = tag.Alignment;
        break;
    default:
        // Rows 0 to 3 add their bit, so styles combine: italic inside bold gives 5.
        format.Style |= tag.StyleBit;
        break;
    }
    return format;
}

} // namespace

TBBCodeWalkReport WalkBBCode(QStringView text, const TBBCodeFormat& base, const TBBCodeRunSink& run,
                             QStringView open, QStringView close)
{
    TBBCodeWalkReport report;
    // The rests after closing tags, innermost last; at most one per level.
    std::vector<TPendingSpan> pending;
    pending.push_back({0, text.size(), base, 0});
    while (!pending.empty()) {
        TPendingSpan span = std::move(pending.back());
        pending.pop_back();
        while (span.Length > 0) {
            const QStringView view = text.mid(span.Pos, span.Length);
            // At 64 levels the rest of the span, tags included, goes out as one plain run.
            if (span.Depth >= kMaxBBCodeNesting) {
                run(view, span.Format);
                break;
            }
            const TBBCodeTagMatch match = FindBBCodeTag(view, open, close);
            if (match.Invalid) {
                if (report.FirstUnbalancedTag.isEmpty())
                    report.FirstUnbalancedTag = BBCodeTags()[size_t(match.Kind)].Open;
                ++report.HiddenSpans;
                break;
            }
            if (match.Kind < 0) {
                run(view, span.Format);
                break;
            }
            if (match.TagStart > 0) {
                // Emits the text before the tag and narrows the span, so on the next pass the tag
                // starts at 0 and the indexes below hold.
                run(view.left(match.TagStart), span.Format);
                span.Pos += match.TagStart;
                span.Length -= match.TagStart;
                continue;
            }
            const TBBCodeTag& tag = BBCodeTags()[size_t(match.Kind)];
            TBBCodeFormat inner = applyTag(tag, view.mid(0, match.TagEnd + 1), span.Format);
            // For "[b]x[/b]y" (length 9): TagEnd 2, CloseStart 4, CloseEnd 7, so the rest is 9 - 7
            // - 1 = 1 character, "y" at 8, and the content is 4 - 2 - 1 = 1 character, "x" at 3.
            const qsizetype restLength = span.Length - match.CloseEnd - 1;
            if (restLength > 0)
                pending.push_back({span.Pos + match.CloseEnd + 1, restLength, span.Format, span.Depth});
            // An empty content, as in "[b][/b]", leaves Length 0 and emits nothing, yet still
            // counts in DeepestNesting.
            span = {span.Pos + match.TagEnd + 1, qsizetype(match.CloseStart - match.TagEnd - 1), std::move(inner),
                    span.Depth + 1};
            report.DeepestNesting = std::max(report.DeepestNesting, span.Depth);
        }
    }
    return report;
}

QString BBCodeBold(const QString& text, const QString& o, const QString& c)
{
    return o + QLatin1Char('b') + c + text + o + QLatin1String("/b") + c;
}

QString BBCodeItalic(const QString& text, const QString& o, const QString& c)
{
    return o + QLatin1Char('i') + c + text + o + QLatin1String("/i") + c;
}

QString BBCodeUnderline(const QString& text, const QString& o, const QString& c)
{
    return o + QLatin1Char('u') + c + text + o + QLatin1String("/u") + c;
}

QString BBCodeColor(const QString& text, int32_t colour, const QString& o, const QString& c)
{
    // Writes the value as given, 0xRRGGBB, with no byte swap: 0x80FF becomes "0080FF".
    const QString hex = QStringLiteral("%1").arg(uint32_t(colour), 6, 16, QLatin1Char('0')).toUpper();
    return o + QLatin1String("color=#") + hex + c + text + o + QLatin1String("/color") + c;
}

QString BBCodeFont(const QString& text, const QString& faceName, const QString& o, const QString& c)
{
    return o + QLatin1String("font=") + faceName + c + text + o + QLatin1String("/font") + c;
}

QString BBCodeSize(const QString& text, int32_t size, const QString& o, const QString& c)
{
    return o + QLatin1String("size=") + QString::number(size) + c + text + o + QLatin1String("/size") + c;
}
