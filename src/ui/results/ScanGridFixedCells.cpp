/*
 * Paints the grid's fixed cells: the corner, the column headers of row 0, and each group's cell
 * with its row number, file count, volume, optional captions and a picture. Positions come from a
 * per-size-step layout table, scaled by the DPI factor through At. The texts come from
 * HeaderCellText and GroupCellTexts. The picture is a pool icon, a type icon or a thumbnail of the
 * group's first suitable file.
 */
#include "ui/results/ScanGridFixedCells.h"

#include "decode/BitmapEx.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/LibGenSizes.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridCellLayout.h"
#include "ui/results/ScanGridSizes.h"
#include "ui/results/ScanGridTexts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// One layout per cell-size step; GroupColumnLayout clamps the step before indexing.
constexpr std::array<TGroupColumnLayout, kCellSizeSteps> kLayouts = {{
    {6, 1, 24, 29, 3, 3, 26, 0, -1, -1, 0},
    {6, 2, 28, 29, 3, 4, 30, 0, -1, -1, 0},
    {6, 3, 30, 29, 3, 1, 28, 0, 13, 40, 0},
    {6, 3, 30, 29, 3, 1, 28, 1, 13, 40, 1},
    {6, 3, 30, 29, 3, 5, 32, 2, -1, -1, 0},
}};

// An edge plus a scaled offset, truncated.
int32_t At(int32_t edge, int32_t offset, double scale)
{
    // For example, offset 3 at scale 1.75 gives 5.25 and lands 5 past the edge. The 1e-6 stops a
    // product that should be whole, but comes out a hair under it, from dropping by one.
    return edge + int32_t(offset * scale + 1e-6);
}

QFont StepFont(const QFont& base, const TThemeFont& spec, int32_t delta)
{
    QFont font = base;
    ThemeFont(font, spec, 0xF, 1.0f);
    // The size is shifted by the step's delta but never below 1: a 9-point font with delta -12
    // becomes 1 point.
    font.setPointSize(std::max(1, font.pointSize() + delta));
    return font;
}

// Background and the one-pixel frame around it, on the grid lines.
void FixedBackground(QPainter& painter, const QRect& rect)
{
    const TThemeValues& theme = ThemeValues();
    painter.fillRect(rect, ToQColor(theme.ColorCellFixedBack));
    painter.setPen(QPen(ToQColor(theme.ColorFixedBorder), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(-1, -1, 0, 0));
}

// The group's first file still in place that is no folder.
TScanItem* PictureFile(const TGroupItems& group)
{
    // Qualifying items need group state, a card, a kind other than FT_NONE and a type other than
    // folder; a group with none of them gets no picture.
    for (TScanItem* item : group.Items())
        if (item->GroupState && item->GroupState->State <= 1 && item->Card && item->Card->FF != FF_FOLDER &&
            IdCardKind(*item->Card) != FT_NONE)
            return item;
    return nullptr;
}

} // namespace

const TGroupColumnLayout& GroupColumnLayout(int32_t step)
{
    // Out-of-range steps fall back to the nearest end: -1 gives the first layout, a step past the
    // last gives the last.
    return kLayouts[size_t(std::clamp(step, 0, kCellSizeSteps - 1))];
}

bool CellGroupPicture(int32_t step, int8_t poolKind)
{
    // The smallest step, 0, shows a picture only for pool kind 0; every larger step always shows
    // one.
    return step >= 1 || poolKind == 0;
}

QString HeaderCellText(int32_t col, int32_t step, bool compareContent)
{
    QString text = QString::number(col);
    // Column 1 at step 2 or more in a content comparison reads, for example, 1 (Master file); all
    // other columns show only their number.
    if (col == 1 && step >= 2 && compareContent)
        text += QStringLiteral(" (") + GridText(11270, "Master file") + u')';
    return text;
}

TGroupCellTexts GroupCellTexts(int32_t row, const TGroupItems& group, int32_t step, bool compareContent)
{
    TGroupCellTexts texts;
    // At least three digits: row 7 gives 007, while row 1234 stays 1234.
    texts.RowNumber = QString::asprintf("%.3d", row);
    texts.Files = QString::number(group.Items().size());
    const uint64_t first = group.Items().empty() ? 0 : group.Items().front()->Size;
    // The volume shown leaves out the first file: three files of 100 bytes with Volume 300 show
    // 200. A Volume not above the first file's size shows 0.
    const uint64_t volume = group.Volume > first ? group.Volume - first : 0;
    texts.Volume = FormatByteSize(int64_t(volume), 2, QStringLiteral(" ")) + GridText(11041, "B");
    // Captions appear only where the layout places a first caption. The comparison changes the
    // second caption's wording, but not the numbers.
    if (GroupColumnLayout(step).Caption1Y >= 0) {
        texts.Caption1 = GridText(11172, "Number of files");
        texts.Caption2 = compareContent ? GridText(11174, "Dupl. Vol.") : GridText(11176, "Volume");
    }
    return texts;
}

void TScanDrawGrid::PaintFixedCells(QPainter& painter, int32_t col, int32_t row, const QRect& rect)
{
    // The corner cell gets only the background, any cell of row 0 a header, and every other cell
    // the group's cell.
    if (col == 0 && row == 0)
        painter.fillRect(rect, ToQColor(ThemeValues().ColorCellFixedBack));
    else if (row == 0)
        DrawHeaderCell(painter, col, rect);
    else
        DrawGroupCell(painter, row, rect);
}

void TScanDrawGrid::DrawHeaderCell(QPainter& painter, int32_t col, const QRect& rect)
{
    const TThemeValues& theme = ThemeValues();
    const int32_t step = m_model.CellsSizeIndex();
    FixedBackground(painter, rect);
    painter.setFont(StepFont(font(), theme.CellsFixedRowFont, CellLayout(step).FontDelta));
    const QString text = HeaderCellText(col, step, m_host.CompareContent());
    painter.setPen(ToQColor(col == 1 ? theme.ColorColumnMasterFileFont : theme.ColorColumnFont));
    const QFontMetrics metrics(painter.font());
    // Centred both ways; the baseline is the centred top plus the ascent.
    const int32_t x = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2;
    const int32_t y = rect.top() + (rect.height() - metrics.height()) / 2;
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

void TScanDrawGrid::DrawGroupCell(QPainter& painter, int32_t row, const QRect& rect)
{
    const TThemeValues& theme = ThemeValues();
    FixedBackground(painter, rect);
    // A collapsed group column gets only the background and frame.
    if (m_model.ColWidth(0) == kCollapsedGroupColumn)
        return;
    const TGroupItems* group = m_model.GetRowGroup(row);
    if (group == nullptr)
        return;
    const int32_t step = m_model.CellsSizeIndex();
    const TGroupColumnLayout& layout = GroupColumnLayout(step);
    const double s = m_host.DpiScale();
    const TThemeImageList& column = theme.ilColumn0;
    const int32_t iconX = At(rect.left(), layout.IconX, s);
    column.Draw(painter, QRect(iconX, At(rect.top(), layout.FileCountIconY, s), column.Width(), column.Height()), 1);
    column.Draw(painter, QRect(iconX, At(rect.top(), layout.VolumeIconY, s), column.Width(), column.Height()), 2);

    const TGroupCellTexts texts = GroupCellTexts(row, *group, step, m_host.CompareContent());
    painter.setFont(StepFont(font(), theme.CellsFixedColGroupIdFont, layout.ValueFontDelta));
    painter.setPen(ToQColor(theme.CellsFixedColGroupIdFont.Colour));
    QFontMetrics metrics(painter.font());
    // The row number is right-aligned 3 pixels inside column 0's width, using the layout's offset
    // unscaled.
    painter.drawText(QPoint(rect.left() + m_model.ColWidth(0) - 3 - metrics.horizontalAdvance(texts.RowNumber),
                            rect.top() + layout.RowNumberY + metrics.ascent()),
                     texts.RowNumber);

    painter.setFont(StepFont(font(), theme.CellsFixedColValuesFont, layout.ValueFontDelta));
    painter.setPen(ToQColor(theme.CellsFixedColValuesFont.Colour));
    metrics = QFontMetrics(painter.font());
    const int32_t textX = At(rect.left(), layout.ValueTextX, s);
    painter.drawText(QPoint(textX, At(rect.top(), layout.FileCountTextY, s) + metrics.ascent()), texts.Files);
    painter.drawText(QPoint(textX, At(rect.top(), layout.VolumeTextY, s) + metrics.ascent()), texts.Volume);

    if (!texts.Caption1.isEmpty()) {
        painter.setFont(StepFont(font(), theme.CellsFixedColDescFont, layout.CaptionFontDelta));
        painter.setPen(ToQColor(theme.CellsFixedColDescFont.Colour));
        metrics = QFontMetrics(painter.font());
        painter.drawText(QPoint(textX, At(rect.top(), layout.Caption1Y, s) + metrics.ascent()), texts.Caption1);
        painter.drawText(QPoint(textX, At(rect.top(), layout.Caption2Y, s) + metrics.ascent()), texts.Caption2);
    }

    const int8_t kind = group->Pool ? group->Pool->PoolKind() : 0;
    if (!CellGroupPicture(step, kind))
        return;
    // The picture fills what is left from 3 pixels below the volume icon down to the cell's
    // bottom-right.
    const QRect area(QPoint(rect.left(), rect.top() + layout.VolumeIconY + column.Height() + 3), rect.bottomRight());
    // A unique-files view always draws the pool icon, whatever picture kind the host asks for.
    const int32_t picture = m_model.IsUniqueView() ? kGroupPicturePoolIcon : m_host.GroupPictureKind();
    if (picture == kGroupPicturePoolIcon) {
        // Normal-sized pool icons are used from step 2 up and small ones below; the icon is
        // centred in the area and chosen by pool kind.
        const TThemeImageList& icons = step >= 2 ? theme.ilIconGPNormal : theme.ilIconGPSmall;
        const QRect target(rect.left() + (rect.width() - icons.Width()) / 2,
                           area.top() + (area.height() - icons.Height()) / 2, icons.Width(), icons.Height());
        icons.Draw(painter, target, kind);
        return;
    }
    TScanItem* item = PictureFile(*group);
    if (item == nullptr)
        return;
    if (picture == kGroupPictureTypeIcon) {
        // A row shorter than a type icon is grown and a repaint requested. This paint then draws
        // nothing, and the next one draws the icon.
        if (m_model.RowHeight(row) < TFileIconCache::kSide) {
            m_model.GrowRowHeight(row, TFileIconCache::kSide);
            viewport()->update();
            return;
        }
        PaintTypeIcon(painter, *item, QRect(rect.left(), area.top(), rect.width(), area.height()));
        return;
    }
    const int32_t side = CellLayout(step).ThumbSize;
    // The thumbnail box is centred across, starts 5 pixels below the area's top and is 10 pixels
    // shorter than the area, never negative; it is then clipped to the cell.
    const QRect box(rect.left() + (rect.width() - side) / 2, area.top() + 5, side, std::max(0, area.height() - 10));
    PaintThumbnail(painter, *item, row, box.intersected(rect), true);
}
