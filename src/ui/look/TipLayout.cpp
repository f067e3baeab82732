#include "ui/look/TipLayout.h"

int32_t TipTextWidth(int32_t formWidth, bool pictureVisible, int32_t pictureLeft)
{
    return (pictureVisible ? pictureLeft : formWidth) - TTipDesign::TextRightGap - TTipDesign::TextLeft;
}

TTipPlacement PlaceTip(int32_t formWidth, int32_t formHeight, int32_t topHeight, int32_t textLeft,
                       int32_t textWidth, int32_t textHeight, int32_t pictureSize)
{
    TTipPlacement place{topHeight, formHeight};
    // The gap is measured from the text's designed top, before it is centred.
    const int32_t gap = topHeight - TTipDesign::TextTop - textHeight;
    if (gap < TTipDesign::RoomBelowText) {
        place.TopHeight += TTipDesign::RoomBelowText - gap;
        place.FormHeight += TTipDesign::RoomBelowText - gap;
    }
    place.TextTop = (place.TopHeight - textHeight) / 2;
    const int32_t right = textLeft + textWidth;
    place.PictureTop = int32_t(double(place.TopHeight - pictureSize) * 0.5);
    place.PictureLeft = int32_t(double(right) + double(formWidth - right - pictureSize) * 0.5);
    return place;
}

int32_t TipTextRoom(int32_t screenHeight)
{
    // The window manager's title bar and frame, generously.
    constexpr int32_t kFrameAllowance = 48;
    const int32_t lowerPart = TTipDesign::FormHeight - TTipDesign::TopHeight;
    return screenHeight - kFrameAllowance - lowerPart - TTipDesign::TextTop - TTipDesign::RoomBelowText;
}
