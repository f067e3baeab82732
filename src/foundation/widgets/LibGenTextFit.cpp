/*
 * Text and size fitting for owner-drawn controls. EllipsizeText keeps a text that fits, gives
 * texts of up to three units fixed short forms, and otherwise runs a halving search that calls the
 * width callback once per probe. The painter overload supplies font-metric advances as that
 * callback. BestFitCharRun is a counting table over widths that picks repeatable characters.
 * BlankOfTextWidth feeds it the advances of a set of space characters. Enclosed numbers come from
 * a per-style table of code-point offsets.
 */
#include "foundation/widgets/LibGenTextFit.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace {

const QChar kEllipsis(0x2026);

// The first `count` units, never ending inside a surrogate pair.
QString startPart(const QString& text, qsizetype count)
{
    // Cutting right after a high surrogate would split a pair. Stepping back keeps the pair whole,
    // so the result can be one unit shorter than asked.
    if (count > 0 && count < text.size() && text[count - 1].isHighSurrogate())
        --count;
    return text.left(count);
}

// The units from index `from` on, never starting inside a surrogate pair.
QString endPart(const QString& text, qsizetype from)
{
    // Starting at a low surrogate would orphan it, so the start moves one unit later.
    if (from > 0 && from < text.size() && text[from].isLowSurrogate())
        ++from;
    return text.mid(from);
}

// Texts of one to three units, where the halving search cannot narrow: the
// shortest forms of longer texts, as far as the text allows.
QString ellipsizeShort(const QString& text, bool keepStart)
{
    const qsizetype n = text.size();
    if (keepStart)
        return startPart(text, std::min<qsizetype>(1, n - 1)) + kEllipsis;
    // "abc" keeps its last two units ("…bc"), "ab" its last one ("…b"), and "a" gives "…" because
    // mid(1) is empty.
    return kEllipsis + endPart(text, n - std::min<qsizetype>(2, n - 1));
}

// Halving search over the length kept, between one unit and all but one. Each
// round moves one bound by at least one unit, so the search ends.
QString ellipsizeKeepStart(const TextWidthMeasure& textWidth, int32_t maxWidth, const QString& text)
{
    qsizetype lo = 1;
    qsizetype hi = text.size() - 1;
    QString candidate;
    bool fits = false;
    for (;;) {
        // Example for 10 units: lo=1 and hi=9 probe length 5. If it fits, lo becomes 5 and length
        // 7 is probed next; if not, hi becomes 5 and length 3 is probed.
        const qsizetype half = (hi - lo) / 2;
        const qsizetype mid = lo + half;
        candidate = startPart(text, mid) + kEllipsis;
        fits = textWidth(candidate) <= maxWidth;
        if (!fits) {
            if (half <= 1)
                break;
            hi = mid;
        } else {
            lo = mid;
            if (hi - mid <= 1)
                break;
        }
    }
    // When the last probe failed, lo is the longest length known to fit, or 1 if none was tried,
    // so the answer can still be too wide.
    return fits ? candidate : startPart(text, lo) + kEllipsis;
}

// The same search over the 1-based position where the kept end starts.
QString ellipsizeKeepEnd(const TextWidthMeasure& textWidth, int32_t maxWidth, const QString& text)
{
    qsizetype lo = 1;
    qsizetype hi = text.size() - 1;
    QString candidate;
    bool fits = false;
    for (;;) {
        const qsizetype half = (hi - lo) / 2;
        const qsizetype start = hi - half;
        // Start is 1-based, so index start-1 is the first kept unit. The largest start, hi =
        // size-1, keeps the last two units.
        candidate = kEllipsis + endPart(text, start - 1);
        fits = textWidth(candidate) <= maxWidth;
        if (!fits) {
            if (half <= 1)
                break;
            lo = start;
        } else {
            if (start - lo <= 1)
                break;
            hi = start;
        }
    }
    // On failure, hi is the earliest start known to fit, or size-1 if none did, which gives "…"
    // plus the last two units.
    return fits ? candidate : kEllipsis + endPart(text, hi - 1);
}

// Maps a number to a code point by adding it to a base, which switches to secondBase past
// baseLast. No row lists its characters one by one.
struct EnclosedStyle {
    char16_t base;       // character of n is base + n ...
    int32_t baseLast;    // ... up to this n
    char16_t secondBase; // then secondBase + n up to `last`
    int32_t last;
    char16_t zero;       // 0 when the style has no zero
    char16_t clamped;
    const char* prefix;
    const char* suffix;
};

// Rows are indexed by the style argument. Rows whose secondBase is 0 have last equal to baseLast,
// so the second range is empty for them.
constexpr std::array<EnclosedStyle, 7> kEnclosedStyles = {{
    {0x245F, 20, 0, 20, 0x24EA, 0x2473, "", ""},
    {0x2473, 20, 0, 20, 0, 0x2487, "(", ")"},
    {0x2487, 20, 0, 20, 0, 0x249B, "", "."},
    {0x2775, 10, 0x24E0, 20, 0x24FF, 0x24F4, "", ""},
    {0x24F4, 10, 0, 10, 0, 0x24FE, "", ""},
    {0x277F, 10, 0, 10, 0, 0x2789, "", ""},
    {0x2789, 10, 0, 10, 0, 0x2793, "", ""},
}};

} // namespace

QString EllipsizeText(const TextWidthMeasure& textWidth, int32_t maxWidth, const QString& text, bool keepStart)
{
    // The width is measured before the emptiness check, so an empty text costs one call of the
    // measure and comes back unchanged.
    if (textWidth(text) <= maxWidth || text.isEmpty())
        return text;
    if (text.size() <= 3)
        return ellipsizeShort(text, keepStart);
    return keepStart ? ellipsizeKeepStart(textWidth, maxWidth, text) : ellipsizeKeepEnd(textWidth, maxWidth, text);
}

QString EllipsizeText(const QPainter& canvas, int32_t maxWidth, const QString& text, bool keepStart)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    // horizontalAdvance is the pen advance, which matches how far drawText moves for the text.
    return EllipsizeText([&metrics](const QString& t) { return int32_t(metrics.horizontalAdvance(t)); }, maxWidth,
                         text, keepStart);
}

QString BlankOfTextWidth(const QString& text, const QPainter& canvas)
{
    static constexpr char16_t kBlanks[] = {0x0020, 0x2000, 0x2001, 0x2002, 0x2004,
                                           0x2005, 0x2006, 0x2007, 0x200A};
    const int32_t count = canvas.font().family() == QStringLiteral("Segoe Print") ? 1 : int32_t(std::size(kBlanks));
    const QFontMetrics metrics = canvas.fontMetrics();
    int32_t widths[std::size(kBlanks)];
    for (int32_t j = 0; j < count; ++j)
        widths[j] = metrics.horizontalAdvance(QChar(kBlanks[j]));
    return BestFitCharRun(kBlanks, widths, count, metrics.horizontalAdvance(text));
}

QString BestFitCharRun(const char16_t* candidates, const int32_t* widths, int32_t count, int32_t target)
{
    if (candidates == nullptr || widths == nullptr || count <= 0 || target <= 0)
        return {};
    // Per width: the most characters summing to exactly it (-1 unreachable)
    // and the candidate ending such a run.
    std::vector<int32_t> most(size_t(target) + 1, -1);
    std::vector<int32_t> ending(size_t(target) + 1, -1);
    most[0] = 0;
    // Candidates can repeat any number of times. Widths are filled in rising order, so most[i - w]
    // is final when it is read.
    for (int32_t i = 1; i <= target; ++i) {
        for (int32_t j = 0; j < count; ++j) {
            const int32_t w = widths[j];
            if (w <= 0 || w > i || most[size_t(i - w)] < 0)
                continue;
            // The strict comparison keeps the first j that reaches the highest count. Example:
            // widths {4, 3} and target 7 give two characters ending with candidate 0, and the
            // result is candidate 1 then candidate 0.
            if (most[size_t(i - w)] + 1 > most[size_t(i)]) {
                most[size_t(i)] = most[size_t(i - w)] + 1;
                ending[size_t(i)] = j;
            }
        }
    }
    int32_t width = target;
    // This steps down to the widest reachable width. most[0] is 0, so the loop always stops, at
    // worst with an empty run.
    while (most[size_t(width)] < 0)
        --width;
    QString run(most[size_t(width)], QChar());
    // The last character is recovered first, so the run is filled from its right end.
    for (qsizetype at = run.size() - 1; width > 0; --at) {
        const int32_t j = ending[size_t(width)];
        run[at] = QChar(candidates[j]);
        width -= widths[j];
    }
    return run;
}

QString EnclosedNumberText(int32_t number, int32_t style, bool clamp)
{
    if (style < 0 || style >= int32_t(kEnclosedStyles.size()))
        return QString::number(number);
    const EnclosedStyle& s = kEnclosedStyles[size_t(style)];
    // A zero field of 0 means the style has no zero, so 0 falls through to the clamp or plain-text
    // cases.
    if (number == 0 && s.zero != 0)
        return QString(QChar(s.zero));
    if (number >= 1 && number <= s.baseLast)
        return QString(QChar(char16_t(s.base + number)));
    if (number > s.baseLast && number <= s.last)
        return QString(QChar(char16_t(s.secondBase + number)));
    // Clamping covers non-negative numbers above the range, and also 0 in the styles that have no
    // zero character.
    if (clamp && number >= 0)
        return QString(QChar(s.clamped));
    // For example, style 1 with 25 and no clamp gives "(25)", and style 2 gives "25.".
    return QLatin1String(s.prefix) + QString::number(number) + QLatin1String(s.suffix);
}

QString StarRatingText(int32_t rating)
{
    if (rating < 0 || rating > 5)
        return {};
    // For example, a rating of 0 gives five empty stars and a rating of 5 gives five filled ones.
    return QString(rating, QChar(0x2605)) + QString(5 - rating, QChar(0x2606));
}

QString PadText(const QString& text, int32_t width, QChar padding)
{
    return text.rightJustified(width, padding);
}

QSize FitSizeInBox(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight)
{
    // A size that fits is returned before the box is checked, so even a zero box leaves it
    // unchanged.
    if (width <= boxWidth && height <= boxHeight)
        return {width, height};
    if (boxWidth <= 0 || boxHeight <= 0)
        return {0, 0};
    // The larger ratio marks the side that must shrink more. For example, 400x100 in a 200x200 box
    // gives rw=2 and rh=0.5, so the answer is 200x50. The integer conversion truncates toward
    // zero.
    const double rw = double(width) / boxWidth;
    const double rh = double(height) / boxHeight;
    if (rw > rh)
        return {boxWidth, int32_t(height / rw)};
    return {int32_t(width / rh), boxHeight};
}
