#include "ui/scantab/ScanViewExifGrid.h"

#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/scantab/ScanViewExifGridText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>

namespace {

constexpr int32_t kGridLine = 1;
constexpr int32_t kBorderGrip = 3;

QFont ListFont(const QFont& base, bool header)
{
    QFont font = base;
    font.setFamily(QStringLiteral("Arial"));
    // Header 9 points, rows 8, as pixels of a 96-dpi screen.
    font.setPixelSize(header ? 12 : 11);
    font.setBold(header);
    return font;
}

} // namespace

std::function<void(const QUrl&)>& TExifStringGrid::MapOpener()
{
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

TExifStringGrid::TExifStringGrid(QWidget* owner)
    : QAbstractScrollArea(owner)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(ListFont(font(), false));
    viewport()->setMouseTracking(true);
    m_popup = new QMenu(this);
    m_copyItem = m_popup->addAction(GetLangText(15970));
    m_mapItem = m_popup->addAction(GetLangText(15971));
    connect(m_popup, &QMenu::aboutToShow, this, &TExifStringGrid::PopupOpening);
    connect(m_copyItem, &QAction::triggered, this, &TExifStringGrid::CopyToClipboard);
    connect(m_mapItem, &QAction::triggered, this, &TExifStringGrid::ShowOnMap);
    m_rows = {{QString(), QString()}, {QString(), QString()}};
    hide();
}

TExifStringGrid::~TExifStringGrid() = default;

void TExifStringGrid::ApplyTemplateLook(int32_t colWidth, int32_t rowHeight)
{
    m_colWidths[0] = m_colWidths[1] = colWidth;
    m_rowHeight = rowHeight;
    setFont(ListFont(font(), false));
    UpdateScrollBar();
    viewport()->update();
}

void TExifStringGrid::UpdateCaptions()
{
    m_copyItem->setText(GetLangText(15970));
    m_mapItem->setText(GetLangText(15971));
}

void TExifStringGrid::FitColumns()
{
    // Inside the frame the page's template look may give the list.
    m_colWidths[1] = width() - 2 * frameWidth() - m_colWidths[0] - 1;
    m_fittedWidth = m_colWidths[0] + m_colWidths[1];
    m_fitted = true;
    viewport()->update();
}

void TExifStringGrid::SetColWidth(int32_t col, int32_t width)
{
    m_colWidths[col] = std::max(width, 0);
    ColumnWidthsChanged();
}

void TExifStringGrid::ColumnWidthsChanged()
{
    if (m_fitted)
        m_colWidths[1] = m_fittedWidth - m_colWidths[0];
    viewport()->update();
}

void TExifStringGrid::FillExifGrid(const QStringList& names, const QStringList& values, const QStringList& gps)
{
    TExifListContent content = ExifListContent(GetLangText(15950), GetLangText(15951), names, values, gps);
    m_rows = std::move(content.Rows);
    m_mapQuery = std::move(content.MapQuery);
    // Every row shows without scrolling, the frame around them included.
    resize(width(), (kGridLine + m_rowHeight) * RowCount() + 1 + 2 * frameWidth());
    UpdateScrollBar();
    viewport()->update();
    if (!names.isEmpty())
        show();
}

void TExifStringGrid::PopupOpening()
{
    m_mapItem->setVisible(!m_mapQuery.isEmpty());
}

void TExifStringGrid::CopyToClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(ExifClipboardText(m_rows));
}

void TExifStringGrid::ShowOnMap()
{
    // Only the map service's own address is ever handed to the browser.
    const QUrl url(m_mapQuery);
    if (m_mapQuery.isEmpty() || url.scheme() != QLatin1String("https"))
        return;
    MapOpener()(url);
}

void TExifStringGrid::UpdateScrollBar()
{
    const int32_t step = kGridLine + m_rowHeight;
    const int32_t shown = step > 0 ? std::max(1, viewport()->height() / step) : 1;
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
}

void TExifStringGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void TExifStringGrid::DrawCell(QPainter& painter, int32_t col, int32_t row, QRect rect)
{
    const TThemeValues& theme = ThemeValues();
    rect.setBottom(rect.bottom() + 1);
    const bool header = row == 0;
    painter.fillRect(rect, ToQColor(header ? theme.ColorExifFixedBack : theme.ColorExifBack));
    painter.setPen(ToQColor(theme.ColorExifFont));
    painter.setFont(ListFont(font(), header));
    const QRect box = rect.adjusted(3, 2, 0, 0);
    // A value longer than its column ends in an ellipsis; its tooltip
    // shows the whole of it.
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(Cell(col, row), Qt::ElideRight, box.width()));
}

QString TExifStringGrid::CellToolTip(const QPoint& at) const
{
    const int32_t step = kGridLine + m_rowHeight;
    if (at.y() < 0 || at.x() < 0)
        return {};
    const int32_t line = at.y() / step;
    const int32_t row = line == 0 ? 0 : line + verticalScrollBar()->value();
    const int32_t col = at.x() < m_colWidths[0] + kGridLine ? 0 : 1;
    if (row >= RowCount() || at.x() >= m_colWidths[0] + kGridLine + m_colWidths[1])
        return {};
    const QString text = Cell(col, row);
    const QFontMetrics metrics(ListFont(font(), row == 0));
    // The box the painter writes into: 3 pixels in from the cell's left.
    return metrics.horizontalAdvance(text) > m_colWidths[col] - 3 ? text : QString();
}

bool TExifStringGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = CellToolTip(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TExifStringGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const TThemeValues& theme = ThemeValues();
    // The lines between the columns and under the header.
    painter.fillRect(viewport()->rect(), ToQColor(theme.ColorExifFixedBack).darker(130));
    const int32_t step = kGridLine + m_rowHeight;
    auto paintRow = [&](int32_t row, int32_t y) {
        DrawCell(painter, 0, row, QRect(0, y, m_colWidths[0], m_rowHeight));
        DrawCell(painter, 1, row, QRect(m_colWidths[0] + kGridLine, y, m_colWidths[1], m_rowHeight));
    };
    int32_t y = step;
    for (int32_t row = 1 + verticalScrollBar()->value(); row < RowCount() && y < viewport()->height(); ++row) {
        paintRow(row, y);
        y += step;
    }
    // Drawn last: the data rows' one-pixel extension never covers its line.
    painter.fillRect(QRect(0, 0, viewport()->width(), step), ToQColor(theme.ColorExifFixedBack).darker(130));
    paintRow(0, 0);
    painter.fillRect(QRect(0, m_rowHeight, viewport()->width(), kGridLine), ToQColor(theme.ColorExifFixedBack).darker(130));
}

bool TExifStringGrid::NearColumnBorder(int32_t x) const
{
    return std::abs(x - m_colWidths[0]) <= kBorderGrip;
}

void TExifStringGrid::mousePressEvent(QMouseEvent* event)
{
    const int32_t x = int32_t(event->position().x());
    if (event->button() == Qt::LeftButton && NearColumnBorder(x)) {
        m_dragStartX = x;
        m_dragStartWidth = m_colWidths[0];
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TExifStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    const int32_t x = int32_t(event->position().x());
    if (m_dragStartX >= 0) {
        SetColWidth(0, m_dragStartWidth + x - m_dragStartX);
        return;
    }
    viewport()->setCursor(NearColumnBorder(x) ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TExifStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragStartX >= 0) {
        m_dragStartX = -1;
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TExifStringGrid::contextMenuEvent(QContextMenuEvent* event)
{
    m_popup->popup(event->globalPos());
    event->accept();
}
