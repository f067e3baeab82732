/*
 * Checks WildcardMatch, HasWildcards, HasWildcardsEsc and TPatternList through tables of cases.
 * Each MatchCase row holds a text, a pattern, the path-rule flag and the expected answer.
 * expectMatches runs a whole table under one escape character and names any row that fails. The
 * tables cover stars, question marks and literals, the path rule, character classes and the escape
 * character. Further tests check that a many-star pattern still finishes, and how a pattern list
 * splits on its separator and matches against its pieces.
 */
#include "foundation/StringtoolsWildcard.h"

#include <gtest/gtest.h>

namespace {

// One row of a match table; pathRule is passed straight through as WildcardMatch's third argument.
struct MatchCase {
    const char* text;
    const char* pattern;
    bool pathRule;
    bool expected;
};

// Converts each row's UTF-8 strings to QString and compares WildcardMatch's answer with the row's
// expectation. EXPECT_EQ rather than an assertion lets every row of a table run, and the streamed
// text identifies the row that failed.
void expectMatches(const MatchCase* cases, size_t count, char16_t escape)
{
    for (size_t i = 0; i < count; ++i) {
        const MatchCase& c = cases[i];
        EXPECT_EQ(WildcardMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.pathRule, escape),
                  c.expected)
            << "text \"" << c.text << "\" pattern \"" << c.pattern << "\" path rule " << c.pathRule;
    }
}

TEST(StringtoolsWildcard, StarsQuestionMarksAndLiterals)
{
    // Matching is case-sensitive, so "*.TXT" fails on report.txt. "?" needs exactly one character.
    // Any run of stars matches empty text. The whole text must be used up: "*b" fails on abc
    // because c is left after the b.
    const MatchCase cases[] = {
        {"report.txt", "*.txt", false, true},
        {"report.txt", "*.TXT", false, false},
        {"report.txt", "report.tx?", false, true},
        {"report.tx", "report.tx?", false, false},
        {"", "", false, true},
        {"a", "", false, false},
        {"", "*", false, true},
        {"", "*", true, true},
        {"", "***", false, true},
        {"", "?", false, false},
        {"axxb", "a**b", false, true},
        {"ab", "a*b*", false, true},
        {"abc", "a*", false, true},
        {"abc", "*b", false, false},
    };
    expectMatches(cases, std::size(cases), kWildcardEscape);
}

// "*" stays within one level of the path when asked; "**" crosses levels.
TEST(StringtoolsWildcard, PathRule)
{
    const MatchCase cases[] = {
        {"/a/b.jpg", "/**.jpg", true, true},
        {"/a/b.jpg", "/a/*.jpg", true, true},
        {"/a/b.jpg", "/*.jpg", true, false},
        {"/a/b.jpg", "/**.jpg", false, true},
        {"/a/b.jpg", "/a/*.jpg", false, true},
        {"/a/b.jpg", "/*.jpg", false, true},
        {"a/b", "*", true, false},
        {"a/b", "*/b", true, true},
        {"a/b", "**", true, true},
        {"a/", "a/*", true, true},
        // At the end of the text only one or two stars may remain.
        {"a", "a*", true, true},
        {"a", "a**", true, true},
        {"a", "a***", true, false},
        {"ab", "a***", true, true},
        {"a", "a***", false, true},
    };
    expectMatches(cases, std::size(cases), kWildcardEscape);
}

TEST(StringtoolsWildcard, CharacterClasses)
{
    // The rows pin down the class grammar. "!" negates. A "-" between two characters forms a
    // range, and is literal at either edge. A reversed range such as z-a matches nothing, and "[]"
    // matches nothing. "[!]" matches any one character. The unclosed "[ab" still matches b. A
    // class never matches empty text.
    const MatchCase cases[] = {
        {"bx", "[a-c]x", false, true},
        {"dx", "[a-c]x", false, false},
        {"dx", "[!a-c]x", false, true},
        {"bx", "[!a-c]x", false, false},
        {"x", "[]x", false, false},
        {"]x", "[]x", false, false},
        {"ax", "[]x", false, false},
        {"zx", "[!]x", false, true},
        {"-", "[a-]", false, true},
        {"a", "[a-]", false, true},
        {"-", "[-a]", false, true},
        {"m", "[z-a]", false, false},
        {"b", "[ab", false, true},
        {"", "[a]", false, false},
        {"", "[!a]", false, false},
        {"e", "[a-ce]", false, true},
        {"\\", "[\\]", false, true}, // the escape character is plain inside a class
    };
    expectMatches(cases, std::size(cases), kWildcardEscape);
}

TEST(StringtoolsWildcard, EscapeCharacter)
{
    // With backslash as escape, an escaped "*", "?" or "[" matches only itself, and a doubled
    // backslash matches one backslash. A lone trailing backslash matches neither the end of the
    // text nor a backslash.
    const MatchCase withBackslash[] = {
        {"a*", "a\\*", false, true},
        {"ab", "a\\*", false, false},
        {"?", "\\?", false, true},
        {"x", "\\?", false, false},
        {"a\\", "a\\\\", false, true},
        {"a", "a\\", false, false},
        {"a\\", "a\\", false, false},
        {"[x]", "\\[x]", false, true},
    };
    expectMatches(withBackslash, std::size(withBackslash), kWildcardEscape);

    // With escape 0 the backslash is an ordinary character, so "a\*" matches a, then a backslash,
    // then anything (here b).
    const MatchCase withoutEscape[] = {
        {"a\\b", "a\\*", false, true},
        {"a\\", "a\\", false, true},
    };
    expectMatches(withoutEscape, std::size(withoutEscape), 0);

    // "/" separates levels: asked to escape, it stays a plain character.
    const MatchCase slashRefused[] = {
        {"a/b", "a/b", false, true},
        {"ab", "a/b", false, false},
        {"a/xyz", "a/*", true, true},
    };
    // In the last row the path rule is on and the star still matches xyz after the slash, so "/"
    // keeps its role as the level separator.
    expectMatches(slashRefused, std::size(slashRefused), u'/');
}

// Without remembering the failed (position, rest) pairs each star would try
// every split again: 200 characters against five stars never finish.
TEST(StringtoolsWildcard, ManyStarsStayPolynomial)
{
    // Two hundred a's and no b: every pattern below must fail on it. The same text with one b
    // appended must match, under both rules and with doubled stars.
    const QString text(200, u'a');
    EXPECT_FALSE(WildcardMatch(text, u"*a*a*a*a*b", false, kWildcardEscape));
    EXPECT_FALSE(WildcardMatch(text, u"*a*a*a*a*b", true, kWildcardEscape));
    EXPECT_FALSE(WildcardMatch(text, u"**a**a**a**a**b", true, kWildcardEscape));
    EXPECT_TRUE(WildcardMatch(text + QStringLiteral("b"), u"*a*a*a*a*b", false, kWildcardEscape));
    EXPECT_TRUE(WildcardMatch(text + QStringLiteral("b"), u"**a**a**a**a**b", true, kWildcardEscape));
}

TEST(StringtoolsWildcard, HasWildcards)
{
    // Each row holds a UTF-16 string, the escape character and whether an unescaped wildcard is
    // present. The a\[b] row shows that an unescaped "]" alone counts as a wildcard, and the "/"
    // row shows that the slash is refused as an escape, as in the match tests.
    const struct {
        const char16_t* text;
        char16_t escape;
        bool expected;
    } cases[] = {
        {u"a\\*b", u'\\', false}, {u"a\\*b*", u'\\', true}, {u"plain", u'\\', false},
        {u"a\\[b\\]", u'\\', false}, {u"a\\[b]", u'\\', true}, {u"a\\*b", 0, true},
        {u"a?", 0, true},           {u"a/*b", u'/', true},  {u"", u'\\', false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasWildcardsEsc(c.text, c.escape), c.expected) << QString::fromUtf16(c.text).toStdString();
        // The pointer form and the QString form must give the same answer for every row.
        EXPECT_EQ(HasWildcards(QString::fromUtf16(c.text), c.escape), c.expected);
    }
    // A null pointer must give false.
    EXPECT_FALSE(HasWildcardsEsc(nullptr, u'\\'));
}

TEST(StringtoolsWildcard, PatternListSplitsAndMatches)
{
    TPatternList list;
    EXPECT_FALSE(list.Matches("", false)) << "an empty list matches nothing";

    // SetPatterns splits on the given separator, and a wildcard among the pieces switches on
    // wildcard matching.
    list.SetPatterns("*.jpg|*.png", "|");
    EXPECT_EQ(list.Patterns(), QStringList({"*.jpg", "*.png"}));
    EXPECT_TRUE(list.HasWildcardPatterns());
    EXPECT_TRUE(list.Matches("x.png", false));
    EXPECT_FALSE(list.Matches("x.gif", false));

    // Without wildcards the pieces are compared as whole texts, and the comparison is still
    // case-sensitive.
    list.SetPatterns("holiday|trip", "|");
    EXPECT_FALSE(list.HasWildcardPatterns());
    EXPECT_TRUE(list.Matches("holiday", false));
    EXPECT_FALSE(list.Matches("Holiday", false));

    // Empty pieces between separators are kept, but a trailing separator adds none: "a||b|" gives
    // three patterns.
    list.SetPatterns("a||b|", "|");
    EXPECT_EQ(list.Patterns(), QStringList({"a", "", "b"}));

    // Escaped wildcards still switch matching on, so that the escape works.
    list.SetPatterns("a\\*|b", "|");
    EXPECT_TRUE(list.HasWildcardPatterns());
    EXPECT_TRUE(list.Matches("a*", false));
    EXPECT_FALSE(list.Matches("ab", false));

    // Built with 0, the list treats the backslash as literal, so "x\*" matches x, a backslash,
    // then anything.
    TPatternList noEscape(0);
    noEscape.SetPatterns("x\\*", "|");
    EXPECT_TRUE(noEscape.Matches("x\\yz", false));
}

} // namespace
