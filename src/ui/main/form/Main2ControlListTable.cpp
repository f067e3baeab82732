/*
 * The fixed table of the nine control-list panels, and the geometry of the separator lines drawn
 * between their rows.
 */
#include "ui/main/form/Main2ControlListTable.h"

const std::vector<TControlListGroupSpec>& ControlListGroupSpecs()
{
    // Entries with no first box, and zeros after it, get no lines.
    static const std::vector<TControlListGroupSpec> specs = {
        {"gbFilesProperties", "tsCritProperties", false, 6, "cbCritFileName", 26, 35, 10, 10},
        {"gbSP_OptionsFileX", "tsCritFileX", false, 1, nullptr, 0, 0, 0, 0},
        {"sbCritImage", "tsCritImage", false, 11, "cbCritImageRot", 27, 36, 10, 30},
        {"sbCritVideo", "tsCritVideo", false, 12, "cbCritVideoProportion", 27, 36, 10, 30},
        {"sbCritAudio", "tsCritAudio", false, 10, "cbCritAudioMetadataTitle", 27, 36, 10, 30},
        {"sbFiltProperties", "tsFiltProperties", true, 4, nullptr, 0, 0, 0, 0},
        {"sbFiltImage", "tsFiltImage", false, 8, "cbFiltImageProportion", 27, 36, 10, 30},
        {"sbFiltVideo", "tsFiltVideo", false, 12, "cbFiltVideoProportion", 27, 36, 10, 30},
        {"sbFiltAudio", "tsFiltAudio", false, 10, "cbFiltAudioMetadataTitle", 27, 36, 10, 30},
    };
    return specs;
}

QList<QRect> SeparatorLineRects(int32_t boxTop, int32_t offset, int32_t step, int32_t count, int32_t left,
                                int32_t rightMargin, int32_t panelWidth, double scale)
{
    QList<QRect> lines;
    // A scale of zero or less is taken as 1, which keeps both divisions defined.
    if (scale <= 0)
        scale = 1;
    // With boxTop 100, offset 27, scale 1.5, panel width 400, left 10, right margin 30: top is 100
    // + 18 = 118 and width trunc(360 / 1.5) = 240; count 3 with step 36 gives 2-pixel lines at
    // 118, 154 and 190.
    const int32_t top = boxTop + int32_t(double(offset) / scale);
    const int32_t width = int32_t(double(panelWidth - left - rightMargin) / scale);
    for (int32_t i = 0; i < count; ++i)
        lines.append(QRect(left, top + i * step, width, 2));
    return lines;
}
