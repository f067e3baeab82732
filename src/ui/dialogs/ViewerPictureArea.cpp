#include "ui/dialogs/ViewerPictureArea.h"

#include "decode/BitmapExFit.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

// The squares behind a transparent picture, 0xRRGGBB and pixels.
constexpr uint32_t kCheckerLight = 0xFFFFFF;
constexpr uint32_t kCheckerDark = 0xCCCCCC;
constexpr int kCheckerCell = 8;

} // namespace

TViewerPictureArea::TViewerPictureArea(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("sbPicture"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(kViewerScrollStep);
    verticalScrollBar()->setSingleStep(kViewerScrollStep);
    // The viewer's keys go to the window, never to the bars.
    setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_message = new QLabel(viewport());
    m_message->setObjectName(QStringLiteral("lMessage"));
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setFixedWidth(kViewerMessageWidth);
    m_message->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The paint covers every pixel itself.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TViewerPictureArea::SetColours(const QColor& back, const QColor& font)
{
    m_back = back;
    m_font = font;
    // A sheet, as the program's style sheets would otherwise colour the
    // label over its palette.
    m_message->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(font.name()));
    viewport()->update();
}

void TViewerPictureArea::SetPicture(const QImage& picture)
{
    m_picture = picture;
    m_copy = QImage();
    if (picture.isNull()) {
        m_layout = TViewerLayout();
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    viewport()->update();
}

int32_t TViewerPictureArea::BarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TViewerPictureArea::SetDrawnCopy(const QImage& copy)
{
    m_copy = copy;
    viewport()->update();
}

QSize TViewerPictureArea::WantedCopySize() const
{
    const QSize shown = m_layout.Image.size();
    if (m_picture.isNull() || shown.isEmpty() || m_layout.HBar || m_layout.VBar)
        return QSize();
    if (shown.width() >= m_picture.width() && shown.height() >= m_picture.height())
        return QSize();
    return shown;
}

void TViewerPictureArea::ApplyLayout(const TViewerLayout& layout)
{
    if (layout.Image.size() != m_copy.size())
        m_copy = QImage();
    m_layout = layout;
    setHorizontalScrollBarPolicy(layout.HBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(layout.VBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QSignalBlocker blockH(h);
    const QSignalBlocker blockV(v);
    h->setRange(0, layout.HMax);
    h->setPageStep(std::max(1, layout.Visible.width()));
    h->setValue(layout.HPos);
    v->setRange(0, layout.VMax);
    v->setPageStep(std::max(1, layout.Visible.height()));
    v->setValue(layout.VPos);
    PlaceMessage();
    viewport()->update();
}

QPoint TViewerPictureArea::ScrollPos() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TViewerPictureArea::ScrollBy(int32_t dx, int32_t dy)
{
    if (dx != 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    if (dy != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void TViewerPictureArea::scrollContentsBy(int, int)
{
    // A bar kept its place when hidden: the picture follows only visible ones.
    if (m_layout.HBar) {
        m_layout.HPos = horizontalScrollBar()->value();
        m_layout.Image.moveLeft(-m_layout.HPos);
    }
    if (m_layout.VBar) {
        m_layout.VPos = verticalScrollBar()->value();
        m_layout.Image.moveTop(-m_layout.VPos);
    }
    viewport()->update();
}

void TViewerPictureArea::ShowEdgeMarker(TViewerEdge edge)
{
    m_marker = ViewerEdgeMarkerRect(edge, size(), m_layout.HBar, m_layout.VBar, BarExtent());
    m_markerShown = true;
    viewport()->update();
}

void TViewerPictureArea::HideEdgeMarker()
{
    if (!m_markerShown)
        return;
    m_markerShown = false;
    viewport()->update();
}

void TViewerPictureArea::PlaceMessage()
{
    m_message->adjustSize();
    m_message->move(ViewerMessagePos(size(), m_message->width()));
}

void TViewerPictureArea::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const bool picture = !m_picture.isNull() && !m_layout.Image.isEmpty();
    const QRect opaque = picture && !m_picture.hasAlphaChannel() ? m_layout.Image.intersected(area) : QRect();
    for (const QRect& back : QRegion(area).subtracted(opaque))
        painter.fillRect(back, m_back);
    if (picture) {
        // A transparent picture is drawn over light squares: the icons of
        // files without a picture are black on nothing, and the viewer's
        // near-black back would hide them. Only the part on show is laid.
        if (m_picture.hasAlphaChannel()) {
            const QRect shown = m_layout.Image.intersected(viewport()->rect());
            painter.save();
            // The last squares of a row or column would reach past the
            // picture's edge.
            painter.setClipRect(shown);
            painter.translate(shown.topLeft());
            DrawCheckerboard(painter, shown.width(), shown.height(), kCheckerLight, kCheckerDark, kCheckerCell);
            painter.restore();
        }
        if (m_copy.size() == m_layout.Image.size()) {
            painter.drawImage(m_layout.Image.topLeft(), m_copy);
        } else if (m_picture.size() == m_layout.Image.size()) {
            painter.drawImage(m_layout.Image.topLeft(), m_picture);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(m_layout.Image, m_picture);
        }
    }
    if (m_markerShown) {
        painter.setPen(Qt::NoPen);
        painter.fillRect(m_marker, m_font);
    }
}

void TViewerPictureArea::wheelEvent(QWheelEvent* event)
{
    m_wheelRest += event->angleDelta().y();
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    if (steps != 0)
        emit WheelSteps(steps);
    event->ignore();
}
