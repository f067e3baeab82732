#pragma once

#include "decode/BitmapEx.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

#include <cstdint>

struct MediaInfoRecord;

// HEIF and HEIC pictures through libheif, loaded once at start-up.
namespace heif {

// 0 loaded, 1 the library did not load, 2 a required function is missing
// (the library is then closed again). Logged either way. `soname` is the
// system's libheif unless a test names another library.
int LoadRessources(const char* soname = nullptr);

// The primary picture's stored size, depth 24 and its turn on the record's
// scale (90 for one counter-clockwise quarter turn): 0 done, 1 the library
// is not loaded, 3 failure (logged). No other field is touched.
int GetInfo(const QString& path, MediaInfoRecord& record);

// The primary picture, turned as the file says, in pf24bit or pf32bit:
// 0 decoded, 1 the library is not loaded, 2 another pixel format, 3 failure.
// Safe on several threads at once; HeifCS chooses what the HEIF lock covers.
int Decode(const QString& path, TBitmapEx& bitmap, TPixelFormat format);

// The same picture, opaque, into one Format_RGB32 picture whose rows are
// converted from the library's in one pass: the viewer's way. When given,
// `shrinkTo` answers for the picture's size (as turned) the size, at most
// that, which the rows are shrunk to as they are converted (PictureShrink).
// Answers as Decode.
int DecodeToImage(const QString& path, QImage& picture, const std::function<QSize(QSize)>& shrinkTo = {});

} // namespace heif
