#pragma once

// Where the group column's parts go at each size step, and which steps and
// pool kinds show a group picture.

#include <QString>

#include <cstdint>

class TGroupItems;

struct TGroupColumnLayout {
    int32_t IconX; // x s, from the cell's left
    int32_t FileCountIconY; // x s
    int32_t VolumeIconY; // x s; unscaled it starts the picture area
    int32_t ValueTextX; // x s
    int32_t RowNumberY;
    int32_t FileCountTextY; // x s
    int32_t VolumeTextY; // x s
    int32_t ValueFontDelta;
    int32_t Caption1Y; // x s; -1 without captions
    int32_t Caption2Y; // x s
    int32_t CaptionFontDelta;
};

const TGroupColumnLayout& GroupColumnLayout(int32_t step);

// The group column shows a picture of the group at this step for groups of
// this pool kind.
bool CellGroupPicture(int32_t step, int8_t poolKind);

// The group picture by criteria: the first file's thumbnail (identical
// content), its type icon, or the pool kind's icon.
enum : int32_t { kGroupPictureThumbnail = 0, kGroupPictureTypeIcon = 1, kGroupPicturePoolIcon = 2 };

// The header's text of a column: its number, and for the master column at
// the larger steps of a content comparison, " (Master file)" after it.
QString HeaderCellText(int32_t col, int32_t step, bool compareContent);

// The group column's texts of a row; captions only at steps 2 and 3.
struct TGroupCellTexts {
    QString RowNumber; // the row's position, "001"
    QString Files; // all the group's files, hidden ones too
    QString Volume; // the group's volume less its first file
    QString Caption1;
    QString Caption2;
};
TGroupCellTexts GroupCellTexts(int32_t row, const TGroupItems& group, int32_t step, bool compareContent);
