#include "ui/look/Bbcode2richedit.h"

#include "foundation/Logs.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/TipLinks.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kTabStops = 32;
constexpr int32_t kContentMargin = 24;

Qt::Alignment qtAlignment(int32_t alignment)
{
    switch (alignment) {
    case baCenter:
        return Qt::AlignHCenter;
    case baRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QTextCharFormat charFormat(const TBBCodeFormat& format)
{
    QTextCharFormat chars;
    chars.setFontWeight((format.Style & bbBold) ? QFont::Bold : QFont::Normal);
    chars.setFontUnderline((format.Style & bbUnderline) != 0);
    chars.setFontItalic((format.Style & bbItalic) != 0);
    chars.setFontStrikeOut((format.Style & bbStrikeOut) != 0);
    chars.setForeground(ToQColor(format.Color));
    // An empty face keeps the edit's own.
    if (!format.FontName.isEmpty())
        chars.setFontFamilies(QStringList{format.FontName});
    if (format.Size > 0)
        chars.setFontPointSize(format.Size);
    return chars;
}

} // namespace

QString TipDisplayText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            shown += c;
            shown += text[++i];
        } else if (c.isSurrogate() || c == QChar(0xFDD0) || c == QChar(0xFDD1) || c == QChar::ObjectReplacementCharacter ||
                   c == QChar::Null) {
            shown += QChar::ReplacementCharacter;
        } else if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            shown += QChar::ParagraphSeparator;
        } else if (c == u'\n' || c == QChar::LineSeparator) {
            shown += QChar::ParagraphSeparator;
        } else {
            shown += c;
        }
    }
    return shown;
}

TBBCode2RichEdit::TBBCode2RichEdit(QTextEdit* edit, QString openDelimiter, QString closeDelimiter)
    : m_edit(edit)
    , m_open(std::move(openDelimiter))
    , m_close(std::move(closeDelimiter))
{
}

TBBCodeFormat TBBCode2RichEdit::BaseFormat() const
{
    TBBCodeFormat base;
    const QFont font = m_edit->font();
    base.Color = FromQColor(m_edit->palette().color(QPalette::Text));
    base.FontName = font.family();
    base.Size = font.pointSize() > 0 ? font.pointSize()
                                     : int32_t(std::lround(QFontInfo(font).pointSizeF()));
    return base;
}

TBBCodeWalkReport TBBCode2RichEdit::Render(const QString& text, bool lineBreakFirst)
{
    if (lineBreakFirst)
        AddLineBreaks(1);
    QTextCursor cursor = m_edit->textCursor();
    const int32_t from = cursor.position();
    // One edit block: the document lays itself out once, not once per run.
    cursor.beginEditBlock();
    const TBBCodeWalkReport report = WalkBBCode(
        text, BaseFormat(), [&cursor](QStringView run, const TBBCodeFormat& format) { InsertRun(cursor, run, format); },
        m_open, m_close);
    MarkLinks(from, cursor.position());
    cursor.endEditBlock();
    m_edit->setTextCursor(cursor);
    if (!report.FirstUnbalancedTag.isEmpty())
        ZT_LOG(QStringLiteral("Unbalanced tag %1 in a tip's text: %2 part(s) not shown")
                   .arg(report.FirstUnbalancedTag)
                   .arg(report.HiddenSpans),
               LOG_WARNING, QString(), -1);
    return report;
}

void TBBCode2RichEdit::InsertRun(QTextCursor& cursor, QStringView text, const TBBCodeFormat& format)
{
    const QTextCharFormat chars = charFormat(format);
    const QString shown = TipDisplayText(text);
    // The run's alignment holds for the paragraph it starts in and for the
    // ones its breaks begin; a run outside any alignment tag leaves the
    // paragraph it continues as it is.
    if (format.Alignment != baNone) {
        QTextBlockFormat block = cursor.blockFormat();
        block.setAlignment(qtAlignment(format.Alignment));
        cursor.setBlockFormat(block);
    }
    qsizetype start = 0;
    while (start <= shown.size()) {
        qsizetype end = shown.indexOf(QChar::ParagraphSeparator, start);
        if (end < 0)
            end = shown.size();
        if (end > start)
            cursor.insertText(shown.mid(start, end - start), chars);
        if (end == shown.size())
            break;
        QTextBlockFormat block = cursor.blockFormat();
        block.setAlignment(qtAlignment(format.Alignment));
        cursor.insertBlock(block, chars);
        start = end + 1;
    }
}

void TBBCode2RichEdit::AddLineBreaks(int32_t count)
{
    QTextCursor cursor = m_edit->textCursor();
    for (int32_t i = 0; i < count; ++i)
        cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
    m_edit->setTextCursor(cursor);
}

void TBBCode2RichEdit::SetTabStops(int32_t step)
{
    QList<QTextOption::Tab> tabs;
    for (int32_t k = 1; k <= kTabStops; ++k)
        tabs.append(QTextOption::Tab(qreal(k) * step, QTextOption::LeftTab));
    QTextDocument* document = m_edit->document();
    QTextOption option = document->defaultTextOption();
    option.setTabs(tabs);
    option.setTabStopDistance(step);
    document->setDefaultTextOption(option);
    QTextCursor cursor = m_edit->textCursor();
    QTextBlockFormat block = cursor.blockFormat();
    block.setTabPositions(tabs);
    cursor.setBlockFormat(block);
    m_edit->setTextCursor(cursor);
}

int32_t TBBCode2RichEdit::ContentHeight() const
{
    QTextDocument* document = m_edit->document();
    const int32_t frame = m_edit->frameWidth() * 2;
    document->setTextWidth(std::max(1, m_edit->width() - frame));
    return int32_t(document->size().height()) + kContentMargin;
}

void TBBCode2RichEdit::FitHeight()
{
    m_edit->resize(m_edit->width(), ContentHeight());
}

void TBBCode2RichEdit::MarkLinks(int32_t from, int32_t to)
{
    QTextDocument* document = m_edit->document();
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (const TTipLink& link : FindTipLinks(block.text())) {
            QTextCursor range(document);
            range.setPosition(block.position() + int32_t(link.Start));
            range.setPosition(block.position() + int32_t(link.Start + link.Length), QTextCursor::KeepAnchor);
            QTextCharFormat anchor;
            anchor.setAnchor(true);
            anchor.setAnchorHref(link.Target.toString(QUrl::FullyEncoded));
            anchor.setFontUnderline(true);
            anchor.setForeground(m_edit->palette().color(QPalette::Link));
            range.mergeCharFormat(anchor);
        }
    }
}
