#pragma once

#include "platform/FfmpegLibraries.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct MediaInfoRecord;

// Reads the fields of `mask` (MediaInfoRequestFlags) that the dictionary
// holds into the record, setting the availability bit of each one found.
// A requested text whose key is missing is still written, empty.
void ReadDictMetadata(const AVDictionary* dictionary, MediaInfoRecord& record, uint32_t mask);

// The value of the first of `keys` that the dictionary holds, and its index
// in the list; an empty text and -1 when it holds none.
QString GetDictFirstText(const AVDictionary* dictionary, const QStringList& keys, int32_t& index);

// Reads a position written as text: signed decimal degrees as ISO 6709
// writes them ("+48.8584+002.2945+035.000/"), or degrees with their
// hemispheres ("48.85 N, 2.29 E"). The altitude is not read and becomes 0.
bool ParseGpsText(const QString& text, float& latitude, float& longitude, int16_t& altitude);
