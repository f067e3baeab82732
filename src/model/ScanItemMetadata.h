#pragma once

#include <QString>

#include <cstdint>

// A file's metadata as its cache row holds it, made when first needed.
// Unknown values: date 0, position -32768.0, altitude 0x8000.
struct TItemMetadata {
    uint32_t uiFK = 0;
    uint32_t DateTaken = 0; // seconds since 1970
    float Latitude = -32768.0f;
    float Longitude = -32768.0f;
    uint16_t Altitude = 0x8000;
    uint16_t Reserved = 0;
    int16_t Year = 0;
    int16_t Track = 0;
    QString CameraModel;
    QString CameraSerial;
    QString Title;
    QString Album;
    QString Artist;
    QString Genre;
    QString Comment;
    bool bLoaded = false;
};
