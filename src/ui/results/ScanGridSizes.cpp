#include "ui/results/ScanGridSizes.h"

#include <algorithm>
#include <array>

namespace {

// Whole pixels of a scaled length; the small allowance keeps a product such
// as 145 x 1.4 from losing a pixel to the binary form of the factor.
int32_t Pixels(double length)
{
    return int32_t(length + 1e-6);
}

constexpr std::array<TCellSizeStep, kCellSizeSteps> kSteps = {{
    {{70, 55, 55, 55}, {60, 45, 45, 84}, 105, 11},
    {{120, 96, 96, 96}, {110, 90, 90, 125}, 120, 14},
    {{180, 174, 174, 174}, {120, 187, 176, 235}, 145, 16},
    {{200, 300, 300, 300}, {120, 150, 150, 235}, 270, 16},
    {{200, 550, 550, 550}, {120, 150, 150, 235}, 530, 16},
}};

} // namespace

const TCellSizeStep& CellSizeStep(int32_t step)
{
    return kSteps[size_t(std::clamp(step, 0, kCellSizeSteps - 1))];
}

int32_t DataColumnWidth(int32_t step, bool identicalContent, float scale)
{
    return Pixels(CellSizeStep(step).ColWidth[identicalContent ? 0 : 1] * double(scale));
}

int32_t GroupColumnWidth(int32_t step, bool identicalContent, float scale)
{
    // Media cells above step 2 are wide enough without a wider group column.
    const int32_t tableStep = (step > 2 && !identicalContent) ? 2 : step;
    return Pixels(CellSizeStep(tableStep).GroupColumn * std::max(double(scale) * 0.7, 1.0));
}

int32_t HeaderRowHeight(int32_t step, float scale)
{
    return Pixels(CellSizeStep(step).HeaderRow * std::max(double(scale) * 0.9, 1.0));
}

int32_t GroupRowHeight(int32_t step, int8_t poolKind)
{
    return CellSizeStep(step).RowHeight[std::clamp<int>(poolKind, 0, 3)];
}
