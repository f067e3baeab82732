#pragma once

#include <cstdint>

class ExifData;

// Reads the directory at `offset` from the data start of `data` (whose
// DataStart, DataLength, LittleEndian and FileName are set) and the
// directories its SubIFD, Exif and GPS pointers lead to, storing every
// entry's first value, the main picture fields, make and model, the GPS
// position and one picture record per directory that has anything of
// interest. Returns the entry count as stored, also for a directory skipped
// for having more than 1000 entries.
//
// Raises ExceptionEx: "Exif Out of data!" for any read outside the data,
// "Exif Dead loop!" for a pointer back to a directory on the current path
// or nesting deeper than 8, "Undefined EXIF type!" for an entry type of 0
// or above 12 outside the GPS directory. What was stored before the
// failure stays, with the records of directories already completed.
uint32_t ReadIFD(ExifData& data, uint64_t offset, uint32_t parentTag, uint16_t inheritedOrientation,
                 uint32_t position);
