#include "ui/dialogs/RenameNItemsModifiers.h"

#include <functional>
#include <optional>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A line of the inner text: "." never crosses its end.
struct TLine {
    qsizetype Begin;
    qsizetype End;
};

// After the "(" at i: the position after a run of at least one digit, or -1.
qsizetype skipDigits(QStringView text, qsizetype p, qsizetype end)
{
    const qsizetype first = p;
    while (p < end && isDigit(text[p]))
        ++p;
    return p > first ? p : -1;
}

qsizetype skipSpaces(QStringView text, qsizetype p, qsizetype end)
{
    while (p < end && text[p] == u' ')
        ++p;
    return p;
}

// The capture tried at one "(" of a line; nothing when the form fails there.
using TTryAt = std::function<std::optional<TModifierMatch>(qsizetype open, TLine line)>;

// ".+\(" before the form: the greedy ".+" takes the last "(" of the first
// line that holds one where the form succeeds, never the line's first
// character.
std::optional<TModifierMatch> lastOpeningThatFits(QStringView text, const TTryAt& tryAt)
{
    qsizetype begin = 0;
    while (begin <= text.size()) {
        qsizetype end = text.indexOf(u'\n', begin);
        if (end < 0)
            end = text.size();
        const TLine line{begin, end};
        for (qsizetype open = end - 1; open > begin; --open) {
            if (text[open] != u'(')
                continue;
            if (std::optional<TModifierMatch> match = tryAt(open, line))
                return match;
        }
        begin = end + 1;
    }
    return std::nullopt;
}

// The last `")` of a line: where a greedy capture before it ends; -1 when none.
qsizetype lastQuoteClose(QStringView text, TLine line)
{
    for (qsizetype m = line.End - 2; m >= line.Begin; --m)
        if (text[m] == u'"' && text[m + 1] == u')')
            return m;
    return -1;
}

std::optional<TModifierMatch> matchSubstring(QStringView text)
{
    return lastOpeningThatFits(text, [text](qsizetype open, TLine line) -> std::optional<TModifierMatch> {
        const qsizetype firstEnd = skipDigits(text, open + 1, line.End);
        if (firstEnd < 0 || firstEnd >= line.End || text[firstEnd] != u',')
            return std::nullopt;
        const qsizetype secondBegin = skipSpaces(text, firstEnd + 1, line.End);
        const qsizetype secondEnd = skipDigits(text, secondBegin, line.End);
        if (secondEnd < 0 || secondEnd >= line.End || text[secondEnd] != u')')
            return std::nullopt;
        return TModifierMatch{TModifierForm::Substring, text.mid(open + 1, firstEnd - open - 1).toString(),
                              text.mid(secondBegin, secondEnd - secondBegin).toString()};
    });
}

std::optional<TModifierMatch> matchPadding(QStringView text)
{
    return lastOpeningThatFits(text, [text](qsizetype open, TLine line) -> std::optional<TModifierMatch> {
        const qsizetype widthEnd = skipDigits(text, open + 1, line.End);
        if (widthEnd < 0 || widthEnd >= line.End || text[widthEnd] != u',')
            return std::nullopt;
        const qsizetype quote = skipSpaces(text, widthEnd + 1, line.End);
        if (quote >= line.End || text[quote] != u'"' || quote + 1 >= line.End)
            return std::nullopt;
        // "." is one character: a surrogate pair counts as one.
        const qsizetype charEnd = text[quote + 1].isHighSurrogate() && quote + 2 < line.End
                                          && text[quote + 2].isLowSurrogate()
                                      ? quote + 3
                                      : quote + 2;
        if (charEnd + 1 >= line.End || text[charEnd] != u'"' || text[charEnd + 1] != u')')
            return std::nullopt;
        return TModifierMatch{TModifierForm::Padding, text.mid(open + 1, widthEnd - open - 1).toString(),
                              text.mid(quote + 1, charEnd - quote - 1).toString()};
    });
}

// What the quoted forms need of a line, found once per line: its last `")`,
// where a greedy capture before it ends (-1 when none), and for replace the
// last `", *"` whose second quote still leaves that close after it.
struct TQuotedLine {
    qsizetype Begin = -1;
    qsizetype Close = -1;
    qsizetype Split = -1;
    qsizetype SecondQuote = -1;
};

const TQuotedLine& quotedLine(QStringView text, TLine line, TQuotedLine& cache)
{
    if (cache.Begin == line.Begin)
        return cache;
    cache = TQuotedLine();
    cache.Begin = line.Begin;
    cache.Close = lastQuoteClose(text, line);
    for (qsizetype j = cache.Close - 1; j >= line.Begin; --j) {
        if (text[j] != u'"' || text[j + 1] != u',')
            continue;
        const qsizetype second = skipSpaces(text, j + 2, line.End);
        if (second < line.End && text[second] == u'"' && cache.Close >= second + 1) {
            cache.Split = j;
            cache.SecondQuote = second;
            break;
        }
    }
    return cache;
}

std::optional<TModifierMatch> matchDelete(QStringView text)
{
    TQuotedLine cache;
    return lastOpeningThatFits(text, [text, &cache](qsizetype open, TLine line) -> std::optional<TModifierMatch> {
        if (open + 1 >= line.End || text[open + 1] != u'"')
            return std::nullopt;
        // The capture holds a character at least.
        const qsizetype close = quotedLine(text, line, cache).Close;
        if (close < open + 3)
            return std::nullopt;
        return TModifierMatch{TModifierForm::Delete, text.mid(open + 2, close - open - 2).toString(), QString()};
    });
}

std::optional<TModifierMatch> matchReplace(QStringView text)
{
    TQuotedLine cache;
    return lastOpeningThatFits(text, [text, &cache](qsizetype open, TLine line) -> std::optional<TModifierMatch> {
        if (open + 1 >= line.End || text[open + 1] != u'"')
            return std::nullopt;
        const TQuotedLine& quoted = quotedLine(text, line, cache);
        if (quoted.Split < open + 3)
            return std::nullopt;
        return TModifierMatch{TModifierForm::Replace, text.mid(open + 2, quoted.Split - open - 2).toString(),
                              text.mid(quoted.SecondQuote + 1, quoted.Close - quoted.SecondQuote - 1).toString()};
    });
}

} // namespace

TModifierMatch MatchTagModifier(QStringView inner)
{
    for (const auto& form : {matchSubstring, matchReplace, matchDelete, matchPadding})
        if (std::optional<TModifierMatch> match = form(inner))
            return *match;
    return TModifierMatch();
}
