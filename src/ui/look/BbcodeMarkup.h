#pragma once

#include "ui/look/ThemesParsers.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The markup of tips and help boxes: ten square-bracket tags, a subset of
// BBCode, inside texts from the language files. QtCore only: the walk hands
// each run of plain text with its format to a sink, and Bbcode2richedit puts
// the runs into a rich edit.
//
// Language files are untrusted, so the walk never recurses: it loops over the
// rest of a span and keeps the spans still to render on a stack of its own.
// Tags nest at most kMaxBBCodeNesting deep; a deeper span is one plain run.

// Style bits of the format, in the table's order (not the font's).
enum TBBCodeStyle : int32_t { bbBold = 1, bbUnderline = 2, bbItalic = 4, bbStrikeOut = 8 };
// Paragraph alignments: 0 when no alignment tag is in force.
enum TBBCodeAlignment : int32_t { baNone = 0, baLeft = 1, baRight = 2, baCenter = 3 };

struct TBBCodeTag {
    QString Open;
    QString Close;
    bool HasParam = false; // the opening tag carries a parameter up to the closing delimiter
    uint8_t StyleBit = 0;
    int32_t Alignment = baLeft;
    int32_t Kind = 0;
};

// The tags in the order a candidate is compared; the row is the tag's Kind:
// 0 b, 1 u, 2 i, 3 s, 4 color=#, 5 font=, 6 size=, 7 left, 8 center, 9 right.
const std::array<TBBCodeTag, 10>& BBCodeTags();

// The format of one run; each tag works on its own copy.
struct TBBCodeFormat {
    int32_t Style = 0;
    TColor Color = 0; // 0x00BBGGRR
    QString FontName; // empty: the control's own face
    int32_t Size = 0; // points
    int32_t Alignment = baNone;
    bool operator==(const TBBCodeFormat&) const = default;
};

// The tag search in one span. Indexes count from the span's first character.
struct TBBCodeTagMatch {
    // A known opening tag without its closing delimiter or closing tag, or
    // whose closing tag starts inside the opening tag ("[font=[/font]x]").
    bool Invalid = false;
    int32_t Kind = -1; // -1: no known opening tag
    int32_t TagStart = 0;
    int32_t TagEnd = 0;
    int32_t CloseStart = 0;
    int32_t CloseEnd = 0;
    bool operator==(const TBBCodeTagMatch&) const = default;
};

constexpr int32_t kMaxBBCodeNesting = 64;
constexpr int32_t kMinBBCodeSize = 1;
constexpr int32_t kMaxBBCodeSize = 200;

// The leftmost known opening tag of the span, matched exactly ("[B]" is no
// tag), with the first closing tag of its kind anywhere in the span.
TBBCodeTagMatch FindBBCodeTag(QStringView span, QStringView open = u"[", QStringView close = u"]");

// The parameter tags, read from the opening tag's text. None when the text
// does not match: the content then keeps the caller's value.
// "[color=#RRGGBB]", exactly six hexadecimal digits.
std::optional<TColor> ParseColorTag(QStringView tag);
// "[font=name]"; an empty name for "[font=]".
QString ParseFontTag(QStringView tag);
// "[size=digits]", clamped to 1..200 points, whatever the number's size.
std::optional<int32_t> ParseSizeTag(QStringView tag);

// What one walk met: the opening text of the first unbalanced tag (empty
// when none), how many spans it hid, and the deepest nesting applied.
struct TBBCodeWalkReport {
    QString FirstUnbalancedTag;
    int32_t HiddenSpans = 0;
    int32_t DeepestNesting = 0;
};

// Hands each run of `text` to `run` in order, with its format. A span whose
// tag is unbalanced is left out whole, the text before the tag included.
using TBBCodeRunSink = std::function<void(QStringView text, const TBBCodeFormat& format)>;
TBBCodeWalkReport WalkBBCode(QStringView text, const TBBCodeFormat& base, const TBBCodeRunSink& run,
                             QStringView open = u"[", QStringView close = u"]");

// The wrapping functions: `text` inside one pair of tags, O and C being the
// delimiters. The colour is 0xRRGGBB, written as at least six upper-case
// hexadecimal digits.
QString BBCodeBold(const QString& text, const QString& o = QStringLiteral("["), const QString& c = QStringLiteral("]"));
QString BBCodeItalic(const QString& text, const QString& o = QStringLiteral("["),
                     const QString& c = QStringLiteral("]"));
QString BBCodeUnderline(const QString& text, const QString& o = QStringLiteral("["),
                        const QString& c = QStringLiteral("]"));
QString BBCodeColor(const QString& text, int32_t colour, const QString& o = QStringLiteral("["),
                    const QString& c = QStringLiteral("]"));
QString BBCodeFont(const QString& text, const QString& faceName, const QString& o = QStringLiteral("["),
                   const QString& c = QStringLiteral("]"));
QString BBCodeSize(const QString& text, int32_t size, const QString& o = QStringLiteral("["),
                   const QString& c = QStringLiteral("]"));
