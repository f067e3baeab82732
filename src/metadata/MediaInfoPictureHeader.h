#pragma once

#include <QByteArray>

#include <cstdint>

// The picture formats whose headers the property reader reads itself; any
// other file goes to the media probe.
enum class TPictureKind { None, Jpeg, Png, Gif, Bmp, Tiff, Webp };

// The kind that the file's first bytes announce.
TPictureKind PictureKindOf(const QByteArray& head);

// Bits per pixel as the picture's header states them: JPEG precision x
// components of its frame header, PNG bit depth x the channels of its
// colour type (a palette counts one), GIF 8, BMP its bit count, TIFF bits
// per sample x samples per pixel. 0 when the header does not say or is
// damaged.
int32_t PictureBitsPerPixel(TPictureKind kind, const QByteArray& data);
