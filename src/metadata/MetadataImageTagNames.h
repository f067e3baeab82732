#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The readable name of a TIFF/EXIF tag code, whatever directory it stands
// in; "<TAG NOT FOUND>" for a code without a name (0 and anything above
// 0xFFFF included). Used in log texts only.
QString ExifTagName(uint32_t tag);

// A picture's device name: its EXIF Make and Model texts as stored, joined
// by ":" with no trimming (neither tag gives ":"). Callers compare it with
// lists of device names.
QByteArray ExifDeviceName(const QByteArray& make, const QByteArray& model);
