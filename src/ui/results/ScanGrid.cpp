#include "ui/results/ScanGrid.h"

#include "foundation/LibGenSizes.h"
#include "foundation/LibclassDates.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "decode/BitmapEx.h"
#include "decode/BitmapExFit.h"
#include "filekinds/IdCardsCard.h"
#include "model/ScanItemSimilarity.h"
#include "platform/FileNames.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/results/ScanGridCellLayout.h"
#include "ui/results/ScanGridKeys.h"
#include "ui/results/ScanGridFixedCells.h"
#include "ui/results/ScanGridTexts.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// Larger than any thumbnail a cell shows. The light squares are 0xRRGGBB.
constexpr int kCheckerboardSide = 512;
constexpr int kCheckerboardCell = 10;
constexpr uint32_t kCheckerboardBack = 0xC8F6F5;
constexpr uint32_t kCheckerboardSquares = 0xDDDDDD;

// HEIF thumbnails are kept at the screen's size.
QSize ThumbScreenSize()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size() * screen->devicePixelRatio();
        if (!size.isEmpty())
            return size;
    }
    return QSize(1920, 1080);
}

QColor Colour(TColor colour)
{
    return ToQColor(colour);
}

// Centred lines split at CR LF, `spacing` pixels apart.
void DrawCenteredLines(QPainter& painter, const QRect& area, const QString& text, int32_t spacing)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // A narrow cell takes a smaller font rather than cut its message.
    QFont font = painter.font();
    auto widest = [&lines](const QFontMetrics& metrics) {
        int32_t width = 0;
        for (const QString& line : lines)
            width = std::max(width, int32_t(metrics.horizontalAdvance(line)));
        return width;
    };
    while (font.pointSize() > 6 && widest(QFontMetrics(font)) > area.width())
        font.setPointSize(font.pointSize() - 1);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int32_t lineHeight = metrics.height();
    const int32_t total = int32_t(lines.size()) * lineHeight + int32_t(lines.size() - 1) * spacing;
    int32_t y = area.top() + (area.height() - total) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lineHeight + spacing;
    }
}

constexpr int32_t kSearchingTickMs = 100;
// How far the mouse moves with the button held before a drag starts.
constexpr int32_t kDragThreshold = 4;

// The duplicate-folders search hands its groups over in one batch of its
// own; they go to the top of the grid rather than after the file groups.
bool IsFoldersBatch(const TGroupsUpdate& batch)
{
    return !batch.NewGroups.empty() && batch.GroupedItems.empty()
           && std::all_of(batch.NewGroups.begin(), batch.NewGroups.end(),
                          [](const TGroupItems* group) { return group && group->GroupType == kGroupFolders; });
}

} // namespace

QString CellNameText(const TScanItem& item)
{
    return platform::displayName(*item.Name);
}

TScanDrawGrid::TScanDrawGrid(QWidget* parent, TScanGridHost& host, int32_t sizeIndex,
                             std::function<bool()> thumbnailStart)
    : QAbstractScrollArea(parent)
    , m_host(host)
    , m_model(host, sizeIndex)
    , m_target([this](uint32_t message, uintptr_t wParam, intptr_t, std::unique_ptr<platform::MessagePayload>) {
        OnMessage(message, wParam);
    })
    , m_input(std::make_unique<TScanGridNoInput>())
{
    setObjectName(QStringLiteral("dgScan"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    m_checkerboard = QImage(kCheckerboardSide, kCheckerboardSide, QImage::Format_RGB32);
    {
        QPainter painter(&m_checkerboard);
        DrawCheckerboard(painter, kCheckerboardSide, kCheckerboardSide, kCheckerboardBack, kCheckerboardSquares,
                         kCheckerboardCell);
    }
    m_thumbnailTh = std::make_unique<TStackExtractThumbnailTh>(ThumbScreenSize());
    m_thumbnailTh->StartHook = std::move(thumbnailStart);
    m_thumbs = std::make_unique<TGridThumbnails>(
        [this](TThumbnailJob* job, bool atFront, TThumbnailJob*& evicted) {
            return m_thumbnailTh->PushJob(job, atFront, evicted);
        },
        m_target.handle());
    m_infoLoader = std::make_shared<TItemInfoLoader>();
    m_sgExifTh = std::make_unique<TStackExtractSGExifTh>(m_infoLoader);
    m_infoTh = std::make_unique<TStackExtractInfoTh>(m_infoLoader);
    m_thumbnailTh->Start();
    m_sgExifTh->Start();
    m_infoTh->Start();
    viewport()->setMouseTracking(true);
    connect(&m_hintTimer, &QTimer::timeout, this, &TScanDrawGrid::CellHintTick);
    SetSearchingTimerInterval(ThemeValues().AnimSearchingTimer);
    // The beat reaches the grid as its message, like every other report.
    connect(&m_tick, &QTimer::timeout, this,
            [this] { platform::postMessage(m_target.handle(), WM_GridSearchingTick, 0, 0); });
    UpdateScrollBars();
}

TScanDrawGrid::~TScanDrawGrid()
{
    // The assistant walks the grid's groups: it goes first.
    delete std::exchange(m_selectItemsForm, nullptr);
    m_tick.stop();
    // Each worker ends and is joined before the files and groups it may
    // still report about can go; what it posted is dropped with the target.
    m_thumbnailTh.reset();
    m_thumbs.reset();
    m_sgExifTh.reset();
    m_infoTh.reset();
}

bool TScanDrawGrid::RefreshDisplay()
{
    if (!m_model.Refresh(FileSystemRefreshProbe()))
        return false;
    // The refresh dropped the shown files' thumbnails behind the counter's back.
    int32_t held = 0;
    for (const std::vector<TGroupItems*>* list : {&m_model.Groups(), &m_model.HiddenGroups()})
        for (const TGroupItems* group : *list)
            for (const TScanItem* item : group->Items())
                held += item->GroupState && item->GroupState->Thumbnail ? 1 : 0;
    m_thumbs->Recount(held);
    viewport()->update();
    // What the properties showed may be gone.
    m_host.HideMetadataGrid();
    SelectionChanged(true);
    return true;
}

bool TScanDrawGrid::ShowUniqueFiles(bool on)
{
    const int32_t status = m_host.ScanStatus();
    if ((status != ssAboarted && status != ssEnded) || !m_model.SetUniqueView(on))
        return false;
    Relayout();
    SelectionChanged(true);
    if (TScanPageView* page = m_host.Page())
        page->UpdateStatistics();
    return true;
}

void TScanDrawGrid::SetInput(std::unique_ptr<TScanGridInput> input)
{
    m_input = input ? std::move(input) : std::make_unique<TScanGridNoInput>();
}

QImage TScanDrawGrid::ItemIcon(const TScanItem& item, int32_t) const
{
    return m_iconCache.GetExtensionIcon(item).toImage();
}

void TScanDrawGrid::UpdateMenuCaptions()
{
    m_input->UpdateCaptions();
}

void TScanDrawGrid::ApplyThemeColor()
{
    // The cells read their colours from the theme as they paint.
    viewport()->update();
}

void TScanDrawGrid::SetSearchingTimerInterval(int32_t ms)
{
    m_tick.setInterval(ms > 0 ? ms : kSearchingTickMs);
}

void TScanDrawGrid::StartWaitTimer()
{
    if (m_model.NextGroupId() == 0)
        m_tick.start();
}

void TScanDrawGrid::StopWaitTimer()
{
    m_tick.stop();
    viewport()->update();
}

void TScanDrawGrid::SearchingTick()
{
    // Once the scan is over the cell must keep its end message: the
    // animation stops instead of painting over it.
    const int32_t status = m_host.ScanStatus();
    if (status == ssAboarted || status == ssEnded) {
        StopWaitTimer();
        return;
    }
    ++m_tickCount;
    viewport()->update(CellRect(1, 1));
}

void TScanDrawGrid::SelectionChanged(bool noProperties)
{
    viewport()->update();
    if (!noProperties)
        ShowItemProperties(nullptr);
    if (TScanPageView* page = m_host.Page())
        page->SetStatusBarSelection(m_model.SelectedCount(), m_model.SelectedVolume());
    if (m_selectItemsForm)
        m_selectItemsForm->UpdateNumSelected();
}

void TScanDrawGrid::ShowHideGroupsByKind(int32_t kind, bool hide, bool duplicateFolders)
{
    if (m_model.ShowHideGroupsByKind(kind, hide, duplicateFolders)) {
        Relayout();
        SelectionChanged(true);
    }
}

void TScanDrawGrid::HideEmptiedGroups(bool hide)
{
    if (m_model.HideEmptiedGroups(hide)) {
        Relayout();
        SelectionChanged(true);
    }
}

void TScanDrawGrid::TakeBatch(const TGroupsUpdate& batch)
{
    if (IsFoldersBatch(batch))
        m_model.InsertGroups(batch.NewGroups);
    else
        m_model.AddGroups(batch);
    if (m_model.NextGroupId() != 0)
        m_tick.stop();
    Relayout();
}

void TScanDrawGrid::SetCellsSize(int32_t step)
{
    m_model.SetCellsSize(step);
    Relayout();
}

void TScanDrawGrid::Relayout()
{
    UpdateScrollBars();
    viewport()->update();
}

void TScanDrawGrid::UpdateScrollBars()
{
    // The bars count cells: the value is the top data row or left data
    // column less one.
    verticalScrollBar()->setRange(0, std::max(0, m_model.RowCount() - 1 - TScanGridModel::kFixedRows));
    // Columns end where the last one shows whole: further left would only
    // bring empty space into the view.
    const int32_t lastLeft =
        ScrollToShow(TScanGridModel::kFixedCols, std::max(TScanGridModel::kFixedCols, m_model.ColCount() - 1),
                     viewport()->width() - (m_model.ColWidth(0) + 1), TScanGridModel::kFixedCols,
                     [this](int32_t col) { return m_model.ColWidth(col) + 1; });
    horizontalScrollBar()->setRange(0, lastLeft - TScanGridModel::kFixedCols);
    verticalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setPageStep(1);
}

void TScanDrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

QRect TScanDrawGrid::CellRect(int32_t col, int32_t row) const
{
    auto start = [](int32_t index, int32_t first, int32_t fixedSize, auto size) -> int32_t {
        if (index == 0)
            return 0;
        if (index < first)
            return -1;
        int32_t pos = fixedSize + 1;
        for (int32_t i = first; i < index; ++i)
            pos += size(i) + 1;
        return pos;
    };
    const int32_t x = start(col, LeftCol(), m_model.ColWidth(0), [this](int32_t c) { return m_model.ColWidth(c); });
    const int32_t y = start(row, TopRow(), m_model.RowHeight(0), [this](int32_t r) { return m_model.RowHeight(r); });
    if (x < 0 || y < 0 || col >= m_model.ColCount() || row >= m_model.RowCount())
        return {};
    return QRect(x, y, m_model.ColWidth(col), m_model.RowHeight(row));
}

TCell TScanDrawGrid::CellAt(const QPoint& point) const
{
    auto find = [](int32_t pos, int32_t first, int32_t count, auto size) -> int32_t {
        if (pos < size(0))
            return 0;
        int32_t edge = size(0) + 1;
        for (int32_t i = first; i < count; ++i) {
            if (pos >= edge && pos < edge + size(i))
                return i;
            edge += size(i) + 1;
        }
        return -1;
    };
    const int32_t col = find(point.x(), LeftCol(), m_model.ColCount(), [this](int32_t c) { return m_model.ColWidth(c); });
    const int32_t row = find(point.y(), TopRow(), m_model.RowCount(), [this](int32_t r) { return m_model.RowHeight(r); });
    if (col < 0 || row < 0)
        return {};
    return {col, row};
}

QFont TScanDrawGrid::CellFont() const
{
    QFont font = this->font();
    const TThemeFont& theme = ThemeValues().CellsMobileFont;
    if (!theme.Name.isEmpty())
        font.setFamily(theme.Name);
    const int32_t size = theme.Size > 0 && theme.Sign == 0 ? theme.Size : 9;
    font.setPointSize(std::max(1, size + CellLayout(m_model.CellsSizeIndex()).FontDelta));
    return font;
}

QFont TScanDrawGrid::MessageFont() const
{
    QFont font = this->font();
    ThemeFont(font, ThemeValues().MessageFont, 0xF, 1.0f);
    font.setPointSize(std::max(1, font.pointSize() + CellLayout(m_model.CellsSizeIndex()).FontDelta));
    return font;
}

int32_t TScanDrawGrid::LineHeight() const
{
    return QFontMetrics(CellFont()).boundingRect(QStringLiteral("Mg")).height();
}

void TScanDrawGrid::FitRows()
{
    const int32_t lineHeight = LineHeight();
    const int32_t step = m_model.CellsSizeIndex();
    int32_t y = m_model.RowHeight(0) + 1;
    for (int32_t row = TopRow(); row < m_model.RowCount() && y < viewport()->height(); ++row) {
        if (const TGroupItems* group = m_model.GetRowGroup(row)) {
            const int8_t kind = group->Pool ? group->Pool->PoolKind() : 0;
            // Without thumbnails every cell shows the icon, so its box must hold it.
            if (const int32_t needed = RowHeightForIcon(m_model.RowHeight(row), step, kind, lineHeight))
                m_model.GrowRowHeight(row, needed);
            // The group column's type icon needs the same.
            if (!m_model.IsUniqueView() && m_host.GroupPictureKind() == kGroupPictureTypeIcon &&
                CellGroupPicture(step, kind) && m_model.RowHeight(row) < TFileIconCache::kSide)
                m_model.GrowRowHeight(row, TFileIconCache::kSide);
        }
        y += m_model.RowHeight(row) + 1;
    }
}

void TScanDrawGrid::paintEvent(QPaintEvent*)
{
    FitRows();
    m_thumbs->BeginPaint();
    QPainter painter(viewport());
    const TThemeValues& theme = ThemeValues();
    const int32_t width = viewport()->width();
    const int32_t height = viewport()->height();
    // The one-pixel lines show between the cells only; past the last column
    // and row the area is blank.
    painter.fillRect(viewport()->rect(), Colour(theme.ColorCellBack));
    int32_t right = m_model.ColWidth(0) + 1;
    for (int32_t col = LeftCol(); col < m_model.ColCount() && right < width; ++col)
        right += m_model.ColWidth(col) + 1;
    int32_t bottom = m_model.RowHeight(0) + 1;
    for (int32_t row = TopRow(); row < m_model.RowCount() && bottom < height; ++row)
        bottom += m_model.RowHeight(row) + 1;
    painter.fillRect(QRect(0, 0, std::min(right, width), std::min(bottom, height)), Colour(theme.ColorFixedBorder));
    auto paintRow = [&](int32_t row, int32_t y) {
        const QRect fixed(0, y, m_model.ColWidth(0), m_model.RowHeight(row));
        PaintFixedCells(painter, 0, row, fixed);
        int32_t x = m_model.ColWidth(0) + 1;
        for (int32_t col = LeftCol(); col < m_model.ColCount() && x < width; ++col) {
            const QRect rect(x, y, m_model.ColWidth(col), m_model.RowHeight(row));
            if (row == 0)
                PaintFixedCells(painter, col, row, rect);
            else
                PaintItemCell(painter, col, row, rect);
            x += m_model.ColWidth(col) + 1;
        }
    };
    paintRow(0, 0);
    int32_t y = m_model.RowHeight(0) + 1;
    for (int32_t row = TopRow(); row < m_model.RowCount() && y < height; ++row) {
        paintRow(row, y);
        y += m_model.RowHeight(row) + 1;
    }
    // The cells whose cached thumbnails this paint left are read by the next.
    if (m_thumbs->EndPaint())
        platform::postMessage(m_target.handle(), WM_GridThumbnailReady, 0, 0);
}

void TScanDrawGrid::PaintEmptyCell(QPainter& painter, const QRect& rect)
{
    const TThemeValues& theme = ThemeValues();
    painter.fillRect(rect, Colour(theme.ColorCellBack));
    const int32_t step = m_model.CellsSizeIndex();
    const int32_t spacing = step >= 2 ? 5 : 0;
    const int32_t status = m_host.ScanStatus();
    painter.setFont(MessageFont());
    painter.setPen(Colour(theme.MessageFont.Colour));
    if (status == ssAboarted || status == ssEnded) {
        const QString text = m_model.IsUniqueView() ? GridText(11264, "No single file!")
                                                    : GridText(11261, "No duplicates\r\nfound!");
        DrawCenteredLines(painter, rect, text, spacing);
    } else if (m_tick.isActive()) {
        PaintSearching(painter, rect);
    }
}

void TScanDrawGrid::PaintSearching(QPainter& painter, const QRect& rect)
{
    const TThemeImageList& frames = ThemeValues().ilProgressCell;
    const QString text = GridText(11260, "Searching\u2026");
    const QFontMetrics metrics(painter.font());
    const int32_t frameHeight = frames.Count() > 0 ? frames.Height() : 0;
    const int32_t gap = (rect.height() - frameHeight - metrics.height()) / 3;
    if (frames.Count() > 0) {
        const QRect frame(rect.left() + (rect.width() - frames.Width()) / 2, rect.top() + gap, frames.Width(),
                          frames.Height());
        frames.Draw(painter, frame, m_tickCount % frames.Count());
    }
    painter.drawText(QRect(rect.left(), rect.top() + 2 * gap + frameHeight, rect.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, text);
}

void TScanDrawGrid::PaintItemCell(QPainter& painter, int32_t col, int32_t row, const QRect& rect)
{
    const TThemeValues& theme = ThemeValues();
    if (m_model.Groups().empty() && m_model.HiddenGroups().empty()) {
        if (col == 1 && row == 1)
            PaintEmptyCell(painter, rect);
        else
            painter.fillRect(rect, Colour(theme.ColorCellBack));
        return;
    }
    painter.fillRect(rect, Colour(theme.ColorCellBack));
    TScanItem* item = m_model.GetCellItem(col, row);
    if (item == nullptr)
        return;
    const TGroupItemState& state = *item->GroupState;
    const int32_t step = m_model.CellsSizeIndex();
    const int8_t kind = state.Group && state.Group->Pool ? state.Group->Pool->PoolKind() : 0;
    const TCellParts parts = CellParts(rect, step, kind, LineHeight());
    painter.fillRect(parts.Thumb, Colour(theme.ColorTopBack));
    const bool highlighted = state.HighlightNo != kNoHighlight;
    if (highlighted)
        painter.fillRect(rect, QColor::fromRgb(HighlightColour(state.HighlightNo)));
    if (state.bSelected) {
        const int32_t inset = highlighted ? CellLayout(step).SelectionInset : 0;
        painter.fillRect(rect.adjusted(inset, inset, -inset, -inset), Colour(theme.ColorCellSelectedBack));
    }
    if (state.State > 1) {
        painter.setFont(MessageFont());
        painter.setPen(Colour(theme.MessageFont.Colour));
        const QString text = state.State == kItemDeleted ? GridText(11285, "Duplicate\r\ndeleted ")
                             : state.State == kItemMoved ? GridText(11286, "Duplicate\r\nmoved")
                                                         : QString();
        if (!text.isEmpty())
            DrawCenteredLines(painter, parts.Thumb, text, step >= 2 ? 5 : 0);
    }
    if (state.State <= 1)
        PaintCellPicture(painter, *item, row, parts);

    painter.setFont(CellFont());
    painter.fillRect(parts.Texts, Colour(theme.ColorDataBack));
    const QFontMetrics metrics(painter.font());
    auto line = [&](int32_t i, TColor colour, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
        painter.setPen(Colour(colour));
        const QRect box(parts.TextX, parts.LineY(i), parts.TextWidth, parts.LineHeight);
        painter.drawText(box, align | Qt::AlignTop, text);
    };
    line(0, theme.ColorDataFilenameFont, metrics.elidedText(CellNameText(*item), Qt::ElideRight, parts.TextWidth));
    if (parts.Lines >= 2)
        line(1, theme.ColorDataPathFont,
             metrics.elidedText(platform::displayName(*item->Folder), Qt::ElideRight, parts.TextWidth));
    if (parts.Lines >= 3) {
        const PackedDate date = item->PackedDate;
        TCellExtraLine sizeAndDate;
        if (item->Size != UINT64_MAX)
            sizeAndDate.Left = FormatByteSize(int64_t(item->Size), 2, QStringLiteral(" ")) + GridText(11041, "B");
        sizeAndDate.Right = PackedDateText(&date, 0);
        sizeAndDate = FitCellLine(sizeAndDate, parts.TextWidth, metrics);
        line(2, theme.ColorDataSizeFont, sizeAndDate.Left);
        line(2, theme.ColorDataDateFont, sizeAndDate.Right, Qt::AlignRight);
    }
    if (parts.Lines >= 4) {
        // The master is what the others are measured against: it shows no degree.
        int32_t similarity = -1;
        const TScanItem* master = state.Group ? state.Group->GetVisibleItem(0) : nullptr;
        if (m_model.IsSimilarityShown() && col >= 2 && !m_model.IsUniqueView() && master)
            similarity = GetSimilarityPercent(*item, *master, item->Criteria().Sensibility);
        // Until a worker has read the media information the line stays empty.
        if (step >= 2)
            RequestInfo(*item);
        if (ItemInfoReadable(*item)) {
            const TCellExtraLine extra =
                FitCellLine(CellExtraLine(*item, kind, similarity, rect.width()), parts.TextWidth, metrics);
            line(3, theme.ColorDataExtraFont, extra.Left);
            line(3, theme.ColorDataExtraFont, extra.Right, Qt::AlignRight);
        }
    }

    if (item == m_model.CursorItem()) {
        const QColor sight = Colour(theme.ColorCellTargetSight);
        const int32_t t = 3;
        const int32_t len = 25;
        const QRect r = rect;
        for (const QPoint& corner : {r.topLeft(), QPoint(r.right() - len + 1, r.top())}) {
            painter.fillRect(QRect(corner.x(), r.top(), len, t), sight);
            painter.fillRect(QRect(corner.x() == r.left() ? r.left() : r.right() - t + 1, r.top(), t, len), sight);
            painter.fillRect(QRect(corner.x(), r.bottom() - t + 1, len, t), sight);
            painter.fillRect(QRect(corner.x() == r.left() ? r.left() : r.right() - t + 1, r.bottom() - len + 1, t, len),
                             sight);
        }
    }
    // The job report tells the user that the failed files carry this mark.
    if (state.State == kItemInFault && CellLayout(step).bAnomalyIcon && theme.ilIconCells.Count() > 0)
        painter.drawImage(parts.Thumb.topLeft() + QPoint(1, 10), theme.ilIconCells.Image(0));
    const int32_t m = CellLayout(step).Margin;
    QPen pen(Colour(theme.ColorCellBorder));
    pen.setStyle(item->bFromSearchList ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(m, m, -m - 1, -m - 1));
}

void TScanDrawGrid::OnMessage(uint32_t message, uintptr_t wParam)
{
    switch (message) {
    case WM_GridEqualizeColumns:
        m_model.EqualizeColumns(int32_t(wParam));
        Relayout();
        break;
    case WM_GridSearchingTick:
        if (m_tick.isActive())
            SearchingTick();
        break;
    case WM_GridThumbnailsDone:
        ++m_workerReports;
        QueueThumbnailsBelow();
        break;
    case WM_GridThumbnailReady:
    case WM_GridInfoDone:
        ++m_workerReports;
        viewport()->update();
        break;
    case WM_GridMetadataReady:
        ++m_workerReports;
        viewport()->update();
        MetadataReady(reinterpret_cast<TScanItem*>(wParam));
        break;
    case WM_GridSetFocus:
        // A page shown again gives its grid the keys.
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

void TScanDrawGrid::PaintCellPicture(QPainter& painter, TScanItem& item, int32_t row, const TCellParts& parts)
{
    const TGroupItemState& state = *item.GroupState;
    // Files whose thumbnails are made for the own cache show their icon
    // while they wait; the others show nothing until the desktop has one.
    const bool ownCache = item.UseWinThumbCache();
    const uint8_t status = state.ThumbStatus.load();
    bool icon = m_host.IdenticalContent() || status > kThumbOwnCache;
    if (!icon) {
        const bool waiting =
            status == kThumbQueued || (status == kThumbShellBusy && m_thumbs->Clock() < state.ThumbRetryTick.load());
        if (waiting)
            icon = ownCache;
        else if (PaintThumbnail(painter, item, row, parts.ThumbBox, true) > 0)
            icon = ownCache || state.ThumbStatus.load() == kThumbFailed;
    }
    if (icon)
        PaintTypeIcon(painter, item, parts.Thumb);
}

void TScanDrawGrid::PaintTypeIcon(QPainter& painter, const TScanItem& item, const QRect& area)
{
    const QPixmap icon = m_iconCache.GetExtensionIcon(item);
    if (icon.isNull())
        return;
    constexpr int32_t half = TFileIconCache::kSide / 2;
    const QPoint centre((area.left() + area.right() + 1) / 2, (area.top() + area.bottom() + 1) / 2);
    painter.drawPixmap(centre.x() - half, centre.y() - half, icon);
}

int32_t TScanDrawGrid::PaintThumbnail(QPainter& painter, TScanItem& item, int32_t row, const QRect& box, bool front)
{
    const int32_t step = m_model.CellsSizeIndex();
    const int32_t answer = m_thumbs->Request(item, CellLayout(step).ThumbSize, front);
    // The picture takes the step's size, as wide as the box allows; a row
    // too low for it grows, so that a larger step shows a larger picture.
    const int32_t side = CellLayout(step).ThumbSize;
    const QImage image = m_thumbs->Drawable(*item.GroupState, QSize(std::min(side, box.width()), side));
    if (image.isNull())
        return answer;
    const QSize size = image.size();
    if (size.height() > box.height()) {
        m_model.GrowRowHeight(row, m_model.RowHeight(row) + size.height() - box.height());
        viewport()->update();
        return answer;
    }
    const QPoint at(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2);
    if (item.Card != nullptr && item.Card->Transparent != 0)
        painter.drawImage(at, m_checkerboard, QRect(QPoint(0, 0), size));
    painter.drawImage(at, image);
    if (m_thumbs->BitmapCount() >= TGridThumbnails::kTrimFrom) {
        const TGroupItems* group = item.GroupState->Group;
        // Rows in view keep theirs: a large view shows more cells than
        // trimming starts from, and a freed one would be read again at
        // every paint.
        const int32_t top = TopRow();
        const int32_t bottom = top + VisibleRowCount();
        m_thumbs->Trim(group && m_model.GetRowGroup(row) == group ? row : -1, m_model.RowCount(),
                       [this, top, bottom](int32_t r) -> const std::vector<TScanItem*>* {
                           if (r >= top && r <= bottom)
                               return nullptr;
                           const TGroupItems* g = m_model.GetRowGroup(r);
                           return g ? &g->Items() : nullptr;
                       });
    }
    return answer;
}

int32_t TScanDrawGrid::VisibleRowCount() const
{
    int32_t count = 0;
    int32_t y = m_model.RowHeight(0) + 1;
    for (int32_t row = TopRow(); row < m_model.RowCount() && y < viewport()->height(); ++row, ++count)
        y += m_model.RowHeight(row) + 1;
    return count;
}

int32_t TScanDrawGrid::VisibleColCount() const
{
    int32_t count = 0;
    int32_t x = m_model.ColWidth(0) + 1;
    for (int32_t col = LeftCol(); col < m_model.ColCount() && x < viewport()->width(); ++col, ++count)
        x += m_model.ColWidth(col) + 1;
    return count;
}

void TScanDrawGrid::QueueThumbnailsBelow()
{
    constexpr int32_t kRowsAhead = 10;
    int32_t lastCol = LeftCol() + VisibleColCount();
    if (lastCol >= m_model.ColCount())
        --lastCol;
    const int32_t first = TopRow() + VisibleRowCount();
    const int32_t last = std::min(m_model.RowCount() - 1, first + kRowsAhead - 1);
    const int32_t thumbSize = CellLayout(m_model.CellsSizeIndex()).ThumbSize;
    // Cached thumbnails below the view are read by their paint, not here.
    m_thumbs->BeginPaint(0);
    const auto done = qScopeGuard([this] { m_thumbs->EndPaint(); });
    for (int32_t row = first; row <= last; ++row) {
        if (m_model.GetRowGroup(row) == nullptr)
            break;
        for (int32_t col = LeftCol(); col <= lastCol; ++col) {
            TScanItem* item = m_model.GetCellItem(col, row);
            if (item == nullptr || item->GroupState->ThumbStatus.load() != kThumbNone)
                break;
            m_thumbs->Request(*item, thumbSize, false);
        }
    }
}

int32_t TScanDrawGrid::BorderAt(int32_t x) const
{
    constexpr int32_t kGrip = 3;
    int32_t edge = m_model.ColWidth(0);
    if (std::abs(x - edge) <= kGrip)
        return 0;
    for (int32_t col = LeftCol(); col < m_model.ColCount(); ++col) {
        edge += 1 + m_model.ColWidth(col);
        if (std::abs(x - edge) <= kGrip)
            return col;
    }
    return -1;
}

void TScanDrawGrid::ApplyHint(const TCellHintTimer::TActions& actions)
{
    if (actions.bStopTimer)
        m_hintTimer.stop();
    if (actions.StartTimerMs > 0)
        m_hintTimer.start(actions.StartTimerMs);
    TScanPageView* page = m_host.Page();
    if (actions.bHideHint && page)
        page->HideItemDetails();
    if (actions.bShowHint && page && m_hintItem && m_hintItem->GroupState->State < 2) {
        const QRect area = geometry();
        page->ShowItemDetails(area, m_hintBlock.translated(viewport()->mapTo(parentWidget() ? parentWidget() : this, QPoint())),
                                m_hintItem);
    }
}

void TScanDrawGrid::CellHintTick()
{
    ApplyHint(m_hint.TimerExpired());
}

void TScanDrawGrid::ShowInStatusBar(TCell cell, TScanItem* item)
{
    m_statusCell = cell;
    m_statusItem = item;
    if (TScanPageView* page = m_host.Page())
        page->SetStatusBarItem(item);
}

void TScanDrawGrid::RefreshStatusItem()
{
    TScanPageView* page = m_host.Page();
    // A job unselects the files it moved or deleted.
    if (page)
        page->SetStatusBarSelection(m_model.SelectedCount(), m_model.SelectedVolume());
    if (m_statusItem == nullptr)
        return;
    // A new layout may have put another file in the cell, or none: the bar
    // names what the cell holds now, never a file the grid no longer shows.
    m_statusItem = m_model.GetCellItem(m_statusCell.Col, m_statusCell.Row);
    if (page)
        page->SetStatusBarItem(m_statusItem);
}

void TScanDrawGrid::HoverAt(const QPoint& point)
{
    if (m_model.Groups().empty())
        return;
    const TCell cell = CellAt(point);
    const bool otherCell = !(cell == m_hintCell);
    TScanItem* item = m_model.GetCellItem(cell.Col, cell.Row);
    if (otherCell) {
        m_hintCell = cell;
        m_hintItem = item;
        ShowInStatusBar(cell, item);
    }
    bool inside = false;
    if (item) {
        const int8_t kind = item->GroupState->Group && item->GroupState->Group->Pool
                                ? item->GroupState->Group->Pool->PoolKind()
                                : 0;
        m_hintBlock = CellTextBlock(CellRect(cell.Col, cell.Row), m_model.CellsSizeIndex(), kind, LineHeight());
        inside = m_hintBlock.contains(point);
    }
    ApplyHint(m_hint.MouseMoved(otherCell, item != nullptr, m_host.IsCellHintChecked(), inside));
}

void TScanDrawGrid::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    m_hintCell = {};
    m_hintItem = nullptr;
    m_hint = TCellHintTimer();
    m_hintTimer.stop();
    if (TScanPageView* page = m_host.Page())
        page->HideItemDetails();
}

void TScanDrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragFrom.Col >= 0 && !m_dragging && event->buttons().testFlag(Qt::LeftButton)
        && (event->position().toPoint() - m_dragStart).manhattanLength() > kDragThreshold) {
        m_dragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    if (m_sizingCol < 0) {
        HoverAt(event->position().toPoint());
        return;
    }
    const int32_t width = m_sizingStartWidth + int32_t(event->position().x()) - m_sizingStartX;
    m_model.SetColWidth(m_sizingCol, std::max(width, 0));
    Relayout();
}

void TScanDrawGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && point.y() < m_model.RowHeight(0)) {
        if (const int32_t border = BorderAt(point.x()); border >= 0) {
            m_sizingCol = border;
            m_sizingStartX = point.x();
            m_sizingStartWidth = m_model.ColWidth(border);
            m_savedColWidths = m_model.DataColumnWidths();
            return;
        }
    }
    const TCell cell = CellAt(event->position().toPoint());
    m_mouseDown = cell;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers() | event->modifiers();
    TScanGridModel::TPress press;
    press.Col = cell.Col;
    press.Row = cell.Row;
    press.Left = event->button() == Qt::LeftButton;
    press.Shift = modifiers.testFlag(Qt::ShiftModifier);
    press.Ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (m_model.MousePress(press)) {
        m_dragFrom = cell;
        m_dragStart = point;
    }
    SelectionChanged(false);
}

void TScanDrawGrid::DropAt(const QPoint& point)
{
    const TCell to = CellAt(point);
    const QRect target = CellRect(to.Col, to.Row);
    const int32_t x = point.x() - target.left();
    const bool hasFile = m_model.GetCellItem(to.Col, to.Row) != nullptr;
    if (target.isEmpty() || !TScanGridModel::AcceptsDrop(m_dragFrom, to, x, target.width(), hasFile))
        return;
    const uint64_t masters = m_model.MasterVolume();
    if (!m_model.DropItem(m_dragFrom, to, x < target.width() / 2))
        return;
    if (m_model.MasterVolume() != masters)
        if (TScanPageView* page = m_host.Page())
            page->RefreshCounters();
    viewport()->update();
}

void TScanDrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_dragging)
        DropAt(event->position().toPoint());
    if (m_dragFrom.Col >= 0) {
        m_dragFrom = {};
        m_dragging = false;
        viewport()->unsetCursor();
    }
    if (m_sizingCol < 0)
        return;
    m_sizingCol = -1;
    const bool ctrl = (QGuiApplication::queryKeyboardModifiers() | event->modifiers()).testFlag(Qt::ControlModifier);
    const int32_t equalize = m_model.SnapUserColumn(m_savedColWidths, ctrl);
    m_savedColWidths.clear();
    if (equalize >= 0)
        platform::postMessage(m_target.handle(), WM_GridEqualizeColumns, uintptr_t(equalize), 0);
    Relayout();
}

void TScanDrawGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // Like the mouse events, it arrives in the viewport's coordinates. The
    // keyboard's request points at no cell.
    const bool byKey = event->reason() == QContextMenuEvent::Keyboard;
    m_mouseDown = byKey ? TCell() : CellAt(event->pos());
    m_input->PopupAt(m_mouseDown, byKey ? viewport()->mapToGlobal(QPoint(0, 0)) : event->globalPos());
    event->accept();
}

void TScanDrawGrid::keyPressEvent(QKeyEvent* event)
{
    if (m_input->KeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // Only the page keys scroll, a view at a time; the arrows move the
    // selection and never scroll by themselves.
    const int key = event->key();
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
        QAbstractScrollArea::keyPressEvent(event);
    } else {
        event->ignore();
    }
}

void TScanDrawGrid::wheelEvent(QWheelEvent* event)
{
    const int32_t notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return;
    QScrollBar* bar = event->modifiers().testFlag(Qt::ShiftModifier) ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(bar->value() - notches);
    event->accept();
}
