#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

class TBitmapEx;
class TScanItem;
struct MediaInfoRecord;

namespace platform {
class PngImage;
}

// The file's thumbnail as the desktop shows it: the freedesktop thumbnail
// cache's entry when it is valid for the file, else a picture made here
// from the file and fitted in the box. Never a file-type icon in its place.

// The reader that fills a record's size, depth and orientation from the
// file's properties; metadata sits above decoding, so the start-up installs
// it. Without one the record is left as it is.
using TThumbnailRecordReader = void (*)(MediaInfoRecord& record, const QString& path, uint32_t mask);
void SetThumbnailRecordReader(TThumbnailRecordReader reader);

// The cache's entry for `path` fitted in width x height, or a null image
// when no entry names the file with its present modification time. The
// cache is only read, never written.
QImage CachedThumbnail(const QString& path, int width, int height);

// What the cache holds for a file whose thumbnail should have `side`
// pixels on its larger side.
struct TCachedThumbnail {
    enum TResult { Missing, Found, LowQuality, Damaged };
    TResult Result = Missing;
    // Found: an entry at least `side` large, fitted in the box; LowQuality:
    // the largest smaller entry as it is stored.
    QImage Image;
    QString EntryPath; // Damaged: the entry that could not be read
};
TCachedThumbnail ReadCachedThumbnail(const QString& path, int side);

// Into the bitmap or the PNG (with its alpha), or fetched and dropped when
// neither is given: 0 done, 1 both targets given (nothing done), 2 no
// thumbnail (logged).
int GetThumbnail(const QString& path, TBitmapEx* bitmap, platform::PngImage* png, int width, int height,
                 MediaInfoRecord* record);
int GetThumbnail(TScanItem& item, TBitmapEx* bitmap, platform::PngImage* png, int width, int height,
                 MediaInfoRecord* record);
