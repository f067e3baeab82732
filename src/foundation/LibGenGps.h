#pragma once

#include <QString>

#include <cstdint>

// GPS positions in decimal degrees, north and east positive.

// Great-circle distance in metres between two positions (haversine, single
// precision). Never NaN for valid positions, also for nearly opposite ones.
float GpsDistance(float latitude1, float longitude1, float latitude2, float longitude2);

// 0 when `text` is a position written "lat lon" or "lat, lon" (decimal "."
// or ","), 1 otherwise. Each out value given is written: 0.0 for no position.
// No range test is made.
int32_t ParseGpsCoordinates(const QString& text, float* latitude = nullptr, float* longitude = nullptr);
