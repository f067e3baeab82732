/*
 * Computes unit-cost edit distances between UTF-16 texts in one of two ways. The first keeps a
 * single rolling row of the dynamic-programming table. The second, usable when the shorter text
 * fits in 64 characters, updates bit vectors once per character of the longer text. MatchMasks
 * supplies the bit set of pattern positions that hold a given character. TextsWithinDistance folds
 * A to Z to lower case, rejects early on length difference and picks the method by length;
 * TextMatchesFilter hands off to WildcardMatch instead when asked.
 */
#include "foundation/StringtoolsDistance.h"

#include "foundation/StringtoolsWildcard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// One bit per pattern position in a 64-bit word, so a pattern may have at most this many
// characters.
constexpr qsizetype kShortLimit = 64;

// The match masks of the pattern's characters: bit i set where the pattern
// holds the character at position i.
class MatchMasks {
public:
    explicit MatchMasks(QStringView pattern)
    {
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const char16_t c = pattern[i].unicode();
            const uint64_t bit = uint64_t(1) << i;
            // Codes below 128 index the array directly; any other code is kept once in a short
            // list searched linearly, with its position bits OR-ed together.
            if (c < ascii_.size()) {
                ascii_[c] |= bit;
                continue;
            }
            auto found = std::find_if(others_.begin(), others_.end(), [c](const auto& e) { return e.first == c; });
            if (found == others_.end())
                others_.emplace_back(c, bit);
            else
                found->second |= bit;
        }
    }

    uint64_t of(char16_t c) const
    {
        if (c < ascii_.size())
            return ascii_[c];
        for (const auto& [unit, mask] : others_) {
            if (unit == c)
                return mask;
        }
        return 0;
    }

private:
    std::array<uint64_t, 128> ascii_{};
    std::vector<std::pair<char16_t, uint64_t>> others_;
};

QString foldAsciiCase(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    }
    return folded;
}

} // namespace

int LevenshteinDistance(QStringView a, QStringView b)
{
    const qsizetype m = a.size();
    // row[i] holds the distance between the first i characters of a and the part of b seen so far;
    // at the start b is empty, so it is i.
    std::vector<int> row(size_t(m) + 1);
    for (qsizetype i = 0; i <= m; ++i)
        row[size_t(i)] = int(i);
    for (qsizetype j = 0; j < b.size(); ++j) {
        int diagonal = row[0];
        row[0] = int(j + 1);
        for (qsizetype i = 1; i <= m; ++i) {
            const int above = row[size_t(i)];
            const int cost = a[i - 1] == b[j] ? 0 : 1;
            // Worked example, a = "ab", b = "b": the row starts [0,1,2]. At i=1, 'a' differs from
            // 'b', giving min(2,2,1) = 1. At i=2, 'b' matches, giving min(3,2,1) = 1. The distance
            // is 1.
            row[size_t(i)] = std::min({above + 1, row[size_t(i - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[size_t(m)];
}

int LevenshteinDistanceShort(QStringView a, QStringView b)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // The shorter text becomes the pattern so its positions fit in one word; on equal lengths a is
    // taken.
    const QStringView pattern = a.size() <= b.size() ? a : b;
    const QStringView text = a.size() <= b.size() ? b : a;
    if (pattern.size() > kShortLimit)
        return -1;

    const MatchMasks masks(pattern);
    // Both texts are non-empty here, so the shift is at least 0.
    const uint64_t last = uint64_t(1) << (pattern.size() - 1);
    // All ones: every pattern row is one more than the row above, as against an empty text.
    uint64_t pv = ~uint64_t(0);
    uint64_t mv = 0;
    // Tracks the bottom row of the table, which against the empty text equals the pattern length.
    int score = int(pattern.size());
    for (const QChar c : text) {
        const uint64_t eq = masks.of(c.unicode());
        const uint64_t xv = eq | mv;
        const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
        uint64_t ph = mv | ~(xh | pv);
        uint64_t mh = pv & xh;
        // The horizontal step in the last pattern row moves the distance by +1, -1 or 0 for this
        // text character.
        if (ph & last)
            ++score;
        if (mh & last)
            --score;
        // Row 0, the empty pattern, gains one for every text character, hence the 1 shifted in.
        ph = (ph << 1) | 1;
        mh = mh << 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
    }
    return score;
}

bool TextsWithinDistance(const QString& a, const QString& b, int maximum)
{
    // The length difference is a lower bound on the distance, so this rejects early; a negative
    // maximum always gives false here.
    if (std::abs(a.size() - b.size()) > maximum)
        return false;
    const QString x = foldAsciiCase(a);
    const QString y = foldAsciiCase(b);
    // Zero edits allowed means equality after the A-to-Z folding.
    if (maximum == 0)
        return x == y;
    // If either text exceeds 64 characters, the row method is used.
    if (x.size() > kShortLimit || y.size() > kShortLimit)
        return LevenshteinDistance(x, y) <= maximum;
    return LevenshteinDistanceShort(x, y) <= maximum;
}

bool TextMatchesFilter(const QString& text, const QString& filter, int maximum, bool wildcard, char16_t escape)
{
    if (wildcard)
        return WildcardMatch(text, filter, false, escape);
    return TextsWithinDistance(text, filter, maximum);
}
