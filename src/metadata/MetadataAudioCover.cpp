/*
 * Decodes embedded cover bytes into the record, and tests MIME types by exact, case-sensitive
 * match.
 */
#include "metadata/MetadataAudioCover.h"

#include "decode/BitmapExMemory.h"

#include <memory>

namespace audiotag {

bool DecodeCover(const uint8_t* data, size_t length, MediaInfoRecord& record)
{
    auto bitmap = std::make_unique<TBitmapEx>();
    if (LoadBitmapFromMemory(*bitmap, data, length, 1) == 0)
        return false;
    // The cover is replaced only after a successful decode; a failure leaves any earlier cover in
    // place.
    record.Cover = std::move(bitmap);
    return true;
}

bool IsCoverMimeType(QByteArrayView mime)
{
    return mime == "image/jpeg" || mime == "image/jpg" || mime == "image/png" || mime == "image/gif"
        || mime == "image/bmp";
}

} // namespace audiotag
