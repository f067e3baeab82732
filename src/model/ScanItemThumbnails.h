#pragma once

#include <QString>

#include <cstdint>

namespace platform {
class PngImage;
}

class TScanItem;

// Where an item's cached thumbnail and video stripe live, inside its
// thumbnail folder (TScanItem::GetThumbFolder). The pictures themselves are
// made by the decoder, which owns the bitmaps (decode/AVcodecThumbnails.h).

// "Thumbnail.png" for cards that keep transparency, else "Thumbnail.jpg".
QString GetThumbnailPath(const TScanItem& item);
// Whether the thumbnail file exists, through links.
bool ThumbnailExists(const TScanItem& item);
// The stripe folder of a key's 32 hexadecimal digits.
QString GetStripeFolder(const TScanItem& item, const QString& keyHex);
// The stripe folder of the item's own key.
QString GetStripePath(const TScanItem& item);
// The file of one stripe frame: "S" and the frame number in 8 upper-case
// hexadecimal digits, ".jpg".
QString GetStripeFramePath(const TScanItem& item, uint32_t frame);

// Saves the PNG image as the item's thumbnail, whatever the path's
// extension, making the folder when missing: 0, or 1 without an image.
// Throws ExceptionEx when the folder or the file cannot be written; a file
// that could not be written is left out, never half there.
int32_t SaveThumbnailPng(const TScanItem& item, const platform::PngImage* png);

// Makes the folder of a thumbnail or stripe file when missing; throws
// ExceptionEx (the system's error code) when it cannot.
void ForceThumbnailFolder(const QString& filePath);
// The ExceptionEx of a thumbnail or stripe file that could not be written;
// -1 when the writer does not tell the system's code.
[[noreturn]] void ThrowThumbnailWriteError(const char* function, const QString& filePath, int32_t errorCode);
