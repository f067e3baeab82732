#pragma once

#include "ui/look/BbcodeMarkup.h"

#include <QString>

#include <cstdint>

class QTextCursor;
class QTextEdit;

// Writes a text in the tips' markup into a rich edit, run by run through a
// QTextCursor at the edit's caret: each run a plain string with its bold,
// underline, italic, strike-out, colour, face and size, so an HTML tag or
// entity in a text shows as written. Web addresses then become links (see
// TipLinks.h). Lives for one rendering; changes only the edit's document.
class TBBCode2RichEdit {
public:
    TBBCode2RichEdit(QTextEdit* edit, QString openDelimiter = QStringLiteral("["),
                     QString closeDelimiter = QStringLiteral("]"));

    // Inserts the whole text at the caret, after one line break when asked.
    // An unbalanced tag hides its span and is logged as a warning.
    TBBCodeWalkReport Render(const QString& text, bool lineBreakFirst);
    // Inserts `count` paragraph breaks at the caret; none for 0 or less.
    void AddLineBreaks(int32_t count);
    // Tab stops every `step` pixels, 32 of them, for the caret's paragraph
    // and the ones that the inserted breaks make after it.
    void SetTabStops(int32_t step);
    // The height the whole content needs at the edit's width, plus 24.
    int32_t ContentHeight() const;
    void FitHeight();

    // The format a text starts with: the edit's own colour, face and size.
    TBBCodeFormat BaseFormat() const;

private:
    static void InsertRun(QTextCursor& cursor, QStringView text, const TBBCodeFormat& format);
    void MarkLinks(int32_t from, int32_t to);

    QTextEdit* m_edit;
    QString m_open;
    QString m_close;
};

// The text as the edit may hold it: lone surrogates (bytes of a language
// file that were not UTF-8) and the document's own frame and object marks
// become U+FFFD; CR LF, CR and LF each become one paragraph break.
QString TipDisplayText(QStringView text);
