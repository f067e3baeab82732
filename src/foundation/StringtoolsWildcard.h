#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Wildcard patterns for names and paths: "*" any run of characters, "?" one
// character, "[a-c]" / "[!a-c]" a character class, and an escape character
// that makes the next pattern character literal. Matching compares character
// codes exactly; callers that want case-insensitive matching lower-case both
// sides.

// The escape character of the program's patterns. "/" separates path levels
// and never escapes anything: given as the escape character, it counts as none.
constexpr char16_t kWildcardEscape = u'\\';

// Whether the zero-terminated text holds a wildcard (* ? [ ]) that is not
// escaped. With an escape character, a wildcard counts as escaped when it
// follows the escape character. A null text gives false.
bool HasWildcardsEsc(const char16_t* text, char16_t escape);
bool HasWildcards(const QString& text, char16_t escape);

// Whether the whole text matches the whole pattern. With `pathRule`, "*"
// never swallows a "/" and "**" matches any run, "/" included; without it,
// consecutive stars act as one. An escape character of 0 means none.
bool WildcardMatch(QStringView text, QStringView pattern, bool pathRule, char16_t escape);

// The patterns a user gave in one text, split at a separator. Used by one
// thread at a time.
class TPatternList {
public:
    explicit TPatternList(char16_t escape = kWildcardEscape);

    // Replaces the patterns by the parts of `text` between separators (a
    // trailing separator adds no empty part, two in a row give an empty one).
    // Wildcard matching is used only when the text holds any of * ? [ ].
    void SetPatterns(const QString& text, const QString& separator);

    // Whether the text matches one of the patterns: by WildcardMatch when
    // the patterns hold wildcards, else by exact equality. An empty list
    // matches nothing.
    bool Matches(const QString& text, bool pathRule) const;

    const QStringList& Patterns() const { return m_patterns; }
    bool HasWildcardPatterns() const { return m_hasWildcards; }

private:
    char16_t m_escape;
    QStringList m_patterns;
    bool m_hasWildcards = false;
};
