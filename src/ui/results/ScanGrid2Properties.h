#pragma once

// The rows of the selected file's metadata list: what the results grid hands
// the scan's page when one file is selected. Window-free, so that every row
// can be checked without a display.

#include <QStringList>

#include <cstdint>

struct MediaInfoRecord;
class TScanItem;

// What the rows are made of: the item's own media fields, its pool and card
// kinds, and its metadata record.
struct TItemPropertiesInput {
    int8_t PoolKind = 0; // 0 identical files, 1 images, 2 videos, 3 audio
    uint8_t CardKind = 0; // 1 image, 2 video, 3 audio
    uint8_t Depth = 0; // bits per pixel, or channels
    uint8_t Orientation = 0; // EXIF code, 0 none
    uint32_t Rate = 0; // frames per 1000 s, or samples per second
    int32_t CodecId = 0;
    uint32_t DataRate = 0; // GetDataRate
    const MediaInfoRecord* Record = nullptr; // never null when rows are built
    int32_t DateFormat = 0; // 0 d/m/y, 1 y/m/d, 2 m/d/y
};

// Names and values in step; Gps holds latitude and longitude texts, or
// nothing when the file has no position to show.
struct TItemProperties {
    QStringList Names;
    QStringList Values;
    QStringList Gps;
};

TItemProperties BuildItemProperties(const TItemPropertiesInput& input);

// The input from an item whose media fields may be read and its record.
TItemPropertiesInput ItemPropertiesInput(const TScanItem& item, const MediaInfoRecord& record, int32_t dateFormat);

// A record date (FILETIME) as the list shows it, in the order of `dateFormat`;
// an unknown order gives an empty text.
QString PropertiesDateText(uint64_t fileTime, int32_t dateFormat);
