/*
 * A Qt scroll area that paints the tree and passes mouse input to it. It registers itself as the
 * tree's Surface so model changes reach RefreshTree. It builds layout metrics from its image lists
 * and font, and converts between viewport and content coordinates with the scroll bar values. It
 * paints only the rows that meet the damaged region. Mouse events are moved into content
 * coordinates and handed to TTreeEx, whose handlers decide selection, expansion and checking.
 */
#include "ui/look/TreeExView.h"

#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/TreeExLayout.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

namespace {

QRect ToQRect(const TTreeExRect& r)
{
    // QRect built from two points is inclusive, so the exclusive Right and Bottom lose one;
    // {0,0,16,16} becomes 16x16.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

TTreeExButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return TTreeExButton::Left;
    case Qt::RightButton:
        return TTreeExButton::Right;
    default:
        // Every button other than left and right maps to Middle.
        return TTreeExButton::Middle;
    }
}

} // namespace

TTreeExView::TTreeExView(TTreeEx& tree, const TThemeImageList& arrows, const TThemeImageList& icons,
                         const TThemeImageList& checkBoxes, float scale, QWidget* parent)
    : QAbstractScrollArea(parent), m_tree(tree), m_arrows(arrows), m_icons(icons), m_checkBoxes(checkBoxes),
      m_scale(scale), m_font(font())
{
    m_tree.Surface = this;
    // Tracking delivers moves with no button held, which drives hovering.
    viewport()->setMouseTracking(true);
    // paintEvent fills the damaged region itself.
    viewport()->setAutoFillBackground(false);
    // One wheel notch scrolls the system's number of lines of 22 px: the
    // scroll bar multiplies its step by wheelScrollLines() itself.
    verticalScrollBar()->setSingleStep(kTreeExRowPitch);
    horizontalScrollBar()->setSingleStep(kTreeExRowPitch);
}

TTreeExView::~TTreeExView()
{
    // Cleared only if still this view, so a view that took over keeps its registration.
    if (m_tree.Surface == this)
        m_tree.Surface = nullptr;
}

void TTreeExView::ApplyTheme()
{
    ThemeFont(m_font, ThemeValues().TreeExCaptionFont, tfAll, 1.0f);
    // A new font changes caption widths, so the rows are laid out again.
    RefreshTree(true);
}

TTreeExMetrics TTreeExView::Metrics() const
{
    TTreeExMetrics m;
    m.Scale = m_scale;
    m.ArrowWidth = m_arrows.Width();
    m.ArrowHeight = m_arrows.Height();
    m.IconWidth = m_icons.Width();
    m.IconHeight = m_icons.Height();
    m.CheckBoxWidth = m_checkBoxes.Width();
    m.CheckBoxHeight = m_checkBoxes.Height();
    const QFontMetrics fm(m_font);
    m.TextHeight = fm.height();
    // The lambda holds its own copy of the font metrics, so it still works after this returns.
    m.TextWidth = [fm](const QString& text) { return int32_t(fm.horizontalAdvance(text)); };
    return m;
}

void TTreeExView::RefreshTree(bool relayout)
{
    // Without a Root the layout and scroll ranges are left as they were.
    if (relayout && m_tree.Root) {
        m_tree.Layout(Metrics());
        UpdateScrollBars();
    }
    viewport()->update();
}

void TTreeExView::RedrawRow(const TTreeExNode* node)
{
    if (!node)
        return;
    const TTreeExRect& b = node->Row.Bounds;
    // The whole width: the row's background band is repainted with it.
    const QPoint top = ViewportPoint(QPoint(0, b.Top));
    viewport()->update(QRect(0, top.y(), viewport()->width(), b.Bottom - b.Top));
}

QPoint TTreeExView::ContentPoint(const QPoint& viewportPoint) const
{
    return viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint TTreeExView::ViewportPoint(const QPoint& contentPoint) const
{
    return contentPoint - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TTreeExView::UpdateScrollBars()
{
    const QSize area = viewport()->size();
    // Example: content 500 high in a 300-high viewport scrolls 0..200. Content smaller than the
    // viewport gives a range of 0.
    horizontalScrollBar()->setRange(0, std::max(0, m_tree.ContentWidth - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, m_tree.ContentHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

void TTreeExView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TTreeExView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QColor background = viewport()->palette().color(viewport()->backgroundRole());
    // Each rectangle of the damaged region is filled separately.
    for (const QRect& r : event->region())
        painter.fillRect(r, background);
    m_lastPaintedRows = 0;
    if (!m_tree.Root)
        return;
    // The rows are never drawn where an older layout put them.
    if (!m_tree.LayoutCurrent()) {
        m_tree.Layout(Metrics());
        UpdateScrollBars();
    }
    // Content coordinates from here on.
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRegion region = event->region().translated(offset);
    const QRect band = region.boundingRect();
    painter.translate(-offset);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_scale != 1.0f);
    painter.setFont(m_font);
    // QRect's bottom is inclusive, while ForEachRowIn takes an exclusive bottom.
    m_tree.ForEachRowIn(band.top(), band.bottom() + 1, [&](TTreeExNode* node) {
        const TTreeExRect& b = node->Row.Bounds;
        // The bounding band can span gaps between the region's rectangles, so each row is tested
        // against the region itself.
        if (region.intersects(QRect(band.left(), b.Top, band.width(), b.Bottom - b.Top))) {
            DrawRow(painter, *node);
            ++m_lastPaintedRows;
        }
    });
}

void TTreeExView::DrawPicture(QPainter& painter, const TThemeImageList& list, const TTreeExRect& rect,
                              int32_t index) const
{
    // At the standard scale a picture keeps its own size from the corner;
    // otherwise it fills its scaled place.
    const QRect target = m_scale == 1.0f ? QRect(rect.Left, rect.Top, list.Width(), list.Height()) : ToQRect(rect);
    list.Draw(painter, target, index);
}

void TTreeExView::DrawRow(QPainter& painter, const TTreeExNode& node) const
{
    const TTreeExRow& row = node.Row;
    if (row.HasArrow)
        DrawPicture(painter, m_arrows, row.Arrow, 2 * int32_t(row.Expanded) + int32_t(row.HoveredPart == tpArrow));
    DrawPicture(painter, m_icons, row.Icon, row.Kind);
    // A theme with fewer pictures leaves the missing ones undrawn.
    const int32_t box = row.CheckBoxActive ? row.CheckState : row.CheckState + m_checkBoxes.Count() / 2;
    DrawPicture(painter, m_checkBoxes, row.CheckBox, box);

    const TThemeValues& theme = ThemeValues();
    const bool selected = &node == m_tree.Selected;
    const bool hovered = row.HoveredPart == tpCaption;
    QColor text;
    TColor back;
    // Selected and hovered choose one of four colour pairs. Only the plain text colour can fall
    // back to the palette.
    if (!selected && !hovered) {
        text = theme.TreeExCaptionFont.Colour == kKeepFontColour ? palette().color(QPalette::Text)
                                                                 : ToQColor(theme.TreeExCaptionFont.Colour);
        back = theme.ColorTreeExCaptionBack;
    } else if (!selected) {
        text = ToQColor(theme.ColorTreeExCaptionRolloverFont);
        back = theme.ColorTreeExCaptionRolloverBack;
    } else if (!hovered) {
        text = ToQColor(theme.ColorTreeExCaptionSelectedFont);
        back = theme.ColorTreeExCaptionSelectedBack;
    } else {
        text = ToQColor(theme.ColorTreeExCaptionRolloverSelectedFont);
        back = theme.ColorTreeExCaptionRolloverSelectedBack;
    }
    const QRect caption = ToQRect(row.Caption);
    painter.fillRect(caption, ToQColor(back));
    painter.setPen(text);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, TreeExDisplayText(node));
}

void TTreeExView::mousePressEvent(QMouseEvent* event)
{
    // Clicks act on release; taking the press keeps the release here.
    event->accept();
}

void TTreeExView::mouseReleaseEvent(QMouseEvent* event)
{
    // The event position is relative to the viewport, so the scroll offset is added.
    const QPoint p = ContentPoint(event->position().toPoint());
    m_tree.MouseUp(ButtonOf(event->button()), p.x(), p.y());
}

void TTreeExView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = ContentPoint(event->position().toPoint());
    m_tree.MouseMove(p.x(), p.y());
}

void TTreeExView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = ContentPoint(event->position().toPoint());
    m_tree.DblClick(p.x(), p.y());
}

void TTreeExView::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint p = ContentPoint(event->pos());
    // Set before the signal so the menu handler can read the node. It is null over empty space.
    m_tree.Context = m_tree.NodeAt(p.x(), p.y());
    emit contextMenuRequested(event->globalPos());
}

bool TTreeExView::viewportEvent(QEvent* event)
{
    // Leaving the viewport clears the hover highlight.
    if (event->type() == QEvent::Leave)
        m_tree.MouseLeave();
    return QAbstractScrollArea::viewportEvent(event);
}
