#pragma once

#include <cstdint>

// The arithmetic of the tips window, in pixels, free of any widget: the
// design's places and how the text and the picture fit the upper panel.

struct TTipDesign {
    static constexpr int32_t FormWidth = 686;
    static constexpr int32_t FormHeight = 294;
    static constexpr int32_t TopHeight = 232;
    static constexpr int32_t TextLeft = 16;
    static constexpr int32_t TextTop = 27;
    static constexpr int32_t TextWidth = 437;
    static constexpr int32_t TextHeight = 182;
    static constexpr int32_t PictureLeft = 454;
    static constexpr int32_t PictureTop = 10;
    static constexpr int32_t PictureSize = 210;
    static constexpr int32_t TextRightGap = 15;
    static constexpr int32_t RoomBelowText = 20;
    // The lower part, kept to the form's bottom: its places by the design.
    static constexpr int32_t OkLeft = 16;
    static constexpr int32_t OkTop = 247;
    static constexpr int32_t OkWidth = 97;
    static constexpr int32_t OkHeight = 33;
    static constexpr int32_t CheckLeft = 127;
    static constexpr int32_t CheckTop1 = 244;
    static constexpr int32_t CheckTop2 = 264;
    static constexpr int32_t CheckWidth = 410;
    static constexpr int32_t CheckHeight = 20;
    static constexpr int32_t IconLeft = 607;
    static constexpr int32_t IconTop = 238;
    static constexpr int32_t IconSize = 47;
};

// The text's width: up to 15 pixels short of the picture when it shows,
// else of the form's width.
int32_t TipTextWidth(int32_t formWidth, bool pictureVisible, int32_t pictureLeft);

// Where the text and the picture go once the text's height is known.
struct TTipPlacement {
    int32_t TopHeight = 0;  // the upper panel
    int32_t FormHeight = 0; // the form, grown by as much as the panel
    int32_t TextTop = 0;
    int32_t PictureLeft = 0;
    int32_t PictureTop = 0;
    bool operator==(const TTipPlacement&) const = default;
};

// A text that leaves less than 20 pixels below it grows the panel and the
// form; the text is then centred in the panel, and the picture centred in
// the panel's height and in the room right of the text.
TTipPlacement PlaceTip(int32_t formWidth, int32_t formHeight, int32_t topHeight, int32_t textLeft,
                       int32_t textWidth, int32_t textHeight, int32_t pictureSize);

// The tallest text whose window, title bar and frame included, fits a screen
// of `screenHeight` available pixels.
int32_t TipTextRoom(int32_t screenHeight);
