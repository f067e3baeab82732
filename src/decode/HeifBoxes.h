#pragma once

#include <cstdint>

// What the boxes of a HEIF file say about its primary picture: the
// counter-clockwise quarter turns of its `irot` property and the stored
// (unturned) size of its `ispe` property. Read by the program itself, since
// the libheif of the system may lack the item-property functions.
struct THeifItemTransform {
    bool bPrimaryFound = false;
    bool bRotationFound = false;
    int32_t QuarterTurns = 0; // 0..3, counter-clockwise
    bool bSizeFound = false;
    uint32_t StoredWidth = 0;
    uint32_t StoredHeight = 0;
};

// Walks the top-level `meta` box: `pitm` names the primary item, `ipma`
// lists its property indexes into `ipco`, where `irot` and `ispe` are read.
// Every position is checked against `length`; a damaged file gives what was
// found before the damage. False when no primary item was found.
bool ReadHeifItemTransform(const uint8_t* data, uint64_t length, THeifItemTransform& out);
