#include "ui/results/ScanGridCellLayout.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<TCellLayout, 5> kLayouts = {{
    {32, 2, -2, -2, 5, 5, 3, false},
    {64, 2, -1, -1, 5, 10, 5, false},
    {128, 2, 0, -1, 8, 15, 6, true},
    {256, 2, 1, 2, 5, 15, 8, true},
    {512, 2, 2, 3, 5, 15, 10, true},
}};

constexpr std::array<uint32_t, 12> kPalette = {0xD88181, 0x34E2D0, 0xFBDD8C, 0xC2BEDD, 0xF29866, 0xF77BA1,
                                               0xA1FCB7, 0xF7BAFD, 0x9DDDFB, 0xC1FF18, 0xAFAFAF, 0x6C6C6C};

constexpr int32_t kIconSide = 48;

int32_t TextBlockHeight(int32_t lines, const TCellLayout& layout, int32_t lineHeight)
{
    return lines == 0 ? 0 : lines * lineHeight + 2 * layout.TextPad + (lines - 1) * layout.LineGap;
}

} // namespace

const TCellLayout& CellLayout(int32_t step)
{
    return kLayouts[size_t(std::clamp(step, 0, 4))];
}

int32_t CellTextLines(int32_t step, int8_t poolKind)
{
    if (step <= 0)
        return 1;
    if (step == 1)
        return 2;
    return poolKind == 0 ? 3 : 4;
}

TCellParts CellParts(const QRect& cell, int32_t step, int8_t poolKind, int32_t lineHeight)
{
    const TCellLayout& layout = CellLayout(step);
    const int32_t m = layout.Margin;
    const int32_t h = layout.TextInset;
    const int32_t left = cell.left();
    const int32_t top = cell.top();
    const int32_t right = cell.left() + cell.width();
    const int32_t bottom = cell.top() + cell.height();
    TCellParts parts;
    parts.Lines = CellTextLines(step, poolKind);
    parts.LineHeight = lineHeight;
    parts.LineGap = layout.LineGap;
    parts.TextPad = layout.TextPad;
    const int32_t tb = TextBlockHeight(parts.Lines, layout, lineHeight);
    parts.Thumb = QRect(QPoint(left + m, top + m), QPoint(right - m - 1, bottom - m - tb - 1));
    parts.Texts = QRect(QPoint(left + m, bottom - m - tb), QPoint(right - m - 1, bottom - m - 1));
    parts.ThumbBox = QRect(QPoint(left + m + h, top + m + h), QPoint(right - m - h - 1, bottom - m - tb - h - 1));
    parts.TextX = left + m + h;
    parts.TextWidth = (right - left) - 2 * h - 2 * m;
    return parts;
}

QRect CellTextBlock(const QRect& cell, int32_t step, int8_t poolKind, int32_t lineHeight)
{
    const TCellLayout& layout = CellLayout(step);
    const int32_t n = CellTextLines(step, poolKind);
    if (n == 0)
        return {};
    const int32_t m = layout.Margin;
    const int32_t h = layout.TextInset;
    const int32_t right = cell.left() + cell.width();
    const int32_t bottom = cell.top() + cell.height();
    const int32_t blockBottom = bottom - m - layout.TextPad;
    const int32_t blockTop = blockBottom - n * lineHeight - (n - 1) * layout.LineGap;
    return QRect(QPoint(cell.left() + m + h, blockTop), QPoint(right - m - h - 1, blockBottom - 1));
}

uint32_t HighlightColour(int32_t number)
{
    return kPalette[size_t(((number % 12) + 12) % 12)];
}

int32_t RowHeightForIcon(int32_t rowHeight, int32_t step, int8_t poolKind, int32_t lineHeight)
{
    const TCellLayout& layout = CellLayout(step);
    const int32_t tb = TextBlockHeight(CellTextLines(step, poolKind), layout, lineHeight);
    // Box height: (B - m - tb - h) - (T + m + h).
    const int32_t box = rowHeight - 2 * layout.Margin - tb - 2 * layout.TextInset;
    return box < kIconSide ? rowHeight + (kIconSide - box) : 0;
}
