#include "foundation/StringtoolsWildcard.h"

#include <vector>

namespace {

constexpr char16_t kWildcards[] = {u'*', u'?', u'[', u']'};

char16_t effectiveEscape(char16_t escape)
{
    return escape == u'/' ? char16_t(0) : escape;
}

bool holdsAnyWildcard(QStringView text)
{
    for (const QChar c : text) {
        for (const char16_t w : kWildcards) {
            if (c.unicode() == w)
                return true;
        }
    }
    return false;
}

// Walks text and pattern together. A star tries the rest of the pattern at
// each position it may stop at; the answer for a (text position, pattern
// position) pair never changes, so every pair that failed once is remembered
// and never tried again. That keeps patterns with many stars polynomial
// instead of exponential in the text's length.
class Matcher {
public:
    Matcher(QStringView text, QStringView pattern, bool pathRule, char16_t escape)
        : t_(text), p_(pattern), n_(text.size()), m_(pattern.size()), pathRule_(pathRule), escape_(escape)
    {
    }

    bool run() { return match(0, 0); }

private:
    bool tryAt(qsizetype ti, qsizetype pi)
    {
        if (failed_.empty())
            failed_.assign(size_t(n_ + 1) * size_t(m_ + 1), false);
        const size_t key = size_t(ti) * size_t(m_ + 1) + size_t(pi);
        if (failed_[key])
            return false;
        if (match(ti, pi))
            return true;
        failed_[key] = true;
        return false;
    }

    bool match(qsizetype ti, qsizetype pi)
    {
        for (;;) {
            if (pi == m_)
                return ti == n_;
            const char16_t p = p_[pi].unicode();
            if (escape_ && p == escape_) {
                // An escape at the end of the pattern matches nothing.
                if (pi + 1 == m_ || ti == n_ || p_[pi + 1] != t_[ti])
                    return false;
                ++ti;
                pi += 2;
                continue;
            }
            if (p == u'*')
                return star(ti, pi);
            if (ti == n_)
                return false;
            const char16_t t = t_[ti].unicode();
            if (p == u'[') {
                if (!classMatches(pi, t))
                    return false;
            } else if (p == u'?' || p == t) {
                ++pi;
            } else {
                return false;
            }
            ++ti;
        }
    }

    bool star(qsizetype ti, qsizetype pi)
    {
        if (pi + 1 < m_ && p_[pi + 1] == u'*') {
            if (pathRule_) {
                // A double star: any run, separators included, but an empty
                // rest at the very end only when the pattern ends here.
                const qsizetype rest = pi + 2;
                for (qsizetype pos = ti; pos < n_; ++pos) {
                    if (tryAt(pos, rest))
                        return true;
                }
                return rest == m_;
            }
            while (pi + 1 < m_ && p_[pi + 1] == u'*')
                ++pi;
        }
        const qsizetype rest = pi + 1;
        qsizetype last = n_;
        if (pathRule_) {
            const qsizetype slash = t_.indexOf(QChar(u'/'), ti);
            if (slash >= 0)
                last = slash;
        }
        for (qsizetype pos = ti; pos <= last; ++pos) {
            if (tryAt(pos, rest))
                return true;
        }
        return false;
    }

    // `pi` is at the "["; leaves it after the class.
    bool classMatches(qsizetype& pi, char16_t t) const
    {
        qsizetype j = pi + 1;
        bool negated = false;
        if (j < m_ && p_[j] == u'!') {
            negated = true;
            ++j;
        }
        bool member = false;
        while (j < m_ && p_[j] != u']') {
            const char16_t first = p_[j].unicode();
            if (j + 2 < m_ && p_[j + 1] == u'-' && p_[j + 2] != u']') {
                const char16_t last = p_[j + 2].unicode();
                member = member || (first <= t && t <= last);
                j += 3;
            } else {
                member = member || first == t;
                ++j;
            }
        }
        if (j < m_)
            ++j; // the closing "]"
        pi = j;
        return member != negated;
    }

    const QStringView t_;
    const QStringView p_;
    const qsizetype n_;
    const qsizetype m_;
    const bool pathRule_;
    const char16_t escape_;
    std::vector<bool> failed_;
};

// As a string list takes a text: lines end at CR, LF or CR LF, and a final
// line break adds no empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

bool hasUnescapedWildcard(QStringView view, char16_t escape)
{
    escape = effectiveEscape(escape);
    if (!escape)
        return holdsAnyWildcard(view);
    for (const char16_t w : kWildcards) {
        qsizetype plain = 0;
        qsizetype escaped = 0;
        for (const QChar c : view)
            plain += c.unicode() == w;
        for (qsizetype i = 0; i + 1 < view.size();) {
            if (view[i].unicode() == escape && view[i + 1].unicode() == w) {
                ++escaped;
                i += 2;
            } else {
                ++i;
            }
        }
        if (plain != escaped)
            return true;
    }
    return false;
}

} // namespace

bool HasWildcardsEsc(const char16_t* text, char16_t escape)
{
    return text && hasUnescapedWildcard(QStringView(text), escape);
}

bool HasWildcards(const QString& text, char16_t escape)
{
    return hasUnescapedWildcard(text, escape);
}

bool WildcardMatch(QStringView text, QStringView pattern, bool pathRule, char16_t escape)
{
    return Matcher(text, pattern, pathRule, effectiveEscape(escape)).run();
}

TPatternList::TPatternList(char16_t escape) : m_escape(effectiveEscape(escape)) {}

void TPatternList::SetPatterns(const QString& text, const QString& separator)
{
    QString lines = text;
    if (!separator.isEmpty())
        lines.replace(separator, QStringLiteral("\r\n"), Qt::CaseSensitive);
    m_patterns = splitLines(lines);
    m_hasWildcards = holdsAnyWildcard(text);
}

bool TPatternList::Matches(const QString& text, bool pathRule) const
{
    for (const QString& pattern : m_patterns) {
        if (m_hasWildcards ? WildcardMatch(text, pattern, pathRule, m_escape) : text == pattern)
            return true;
    }
    return false;
}
