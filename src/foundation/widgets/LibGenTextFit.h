#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;

// Fitting texts and pictures into the room owner-drawn controls give them.
// Main thread only, as the canvases belong to it.

// A text's width in pixels, as the canvas's font draws it.
using TextWidthMeasure = std::function<int32_t(const QString&)>;

// The text itself when it fits `maxWidth`; otherwise, found by halving, its
// longest start (all but two characters at most) followed by "…"
// (`keepStart`), or "…" followed by its longest end (all but one at most)
// that fits. The shortest answers, given even when they do not fit, are the
// first character + "…" and "…" + the last two characters; texts of three
// characters or fewer get those as far as they allow ("…" alone for one).
QString EllipsizeText(const QPainter& canvas, int32_t maxWidth, const QString& text, bool keepStart);
QString EllipsizeText(const TextWidthMeasure& textWidth, int32_t maxWidth, const QString& text, bool keepStart);

// A run of space characters (the plain space and the typographic ones from
// U+2000 to U+200A) as wide as the text or as close below it as they can
// reach, to reserve its room in a caption; plain spaces only with the font
// "Segoe Print".
QString BlankOfTextWidth(const QString& text, const QPainter& canvas);

// The run of candidate characters whose widths add up to the largest width
// not above `target`, with as many characters as possible; on a tie, the
// run ending with the earlier candidate. Candidates without a positive width
// are left out.
QString BestFitCharRun(const char16_t* candidates, const int32_t* widths, int32_t count, int32_t target);

// One enclosed-number character: style 0 circled (0 to 20), 1 parenthesised
// (1 to 20), 2 with full stop (1 to 20), 3 negative circled (0 to 20),
// 4 double circled, 5 circled sans-serif, 6 negative circled sans-serif (1 to
// 10). Out of range, `clamp` gives the style's last character, otherwise the
// plain decimal text ("(n)" in style 1, "n." in style 2); a negative number
// always gives the plain text. Any other style gives the decimal text.
QString EnclosedNumberText(int32_t number, int32_t style, bool clamp);

// 0 to 5 filled stars then empty ones up to five ("★★★☆☆"); any other
// rating gives an empty text.
QString StarRatingText(int32_t rating);

// Left-padded with `padding` up to `width`; a longer text stays as it is.
QString PadText(const QString& text, int32_t width, QChar padding);

// The size scaled down into the box with its aspect ratio kept; a size that
// fits is never enlarged. A box without room gives 0 x 0.
QSize FitSizeInBox(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);
