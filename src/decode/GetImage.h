#pragma once

#include <QString>

#include <cstdint>

class TBitmapEx;
class TScanItem;
struct IdCard;

// What the caller wants of the picture; the defaults are those GetImage
// uses without a record.
struct sGetImageOptions {
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
    int32_t MaxWidth = 2147483647;
    int32_t MaxHeight = 2147483647;
    uint8_t bPreviewLargest = 1;
    uint8_t bPreviewFirst = 1;
    uint8_t bPreviewAllowed = 1;
    uint32_t JpegFlags = 0; // bit 0: scale from MinWidth/MinHeight; bit 1: decode for speed
    uint32_t eCodec = 0;
    uint8_t bPremultiplyAlpha = 0;
    uint8_t bPsdThumbnail = 1;
};

struct sGetImageResult {
    // 0 not handled, 1 loaded, 2 nothing suitable, 3 failed.
    int32_t Status = 0;
    int32_t Rotation = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t FileRotation = 0;
    int32_t CodecId = 0;
};

// The EXIF reader sits above decoding: the start-up installs the decoder of
// the embedded previews. It fills `result` (its CodecId already set) as the
// loader's other decoders do. Without one there is no preview (status 2).
using TExifPreviewDecoder = void (*)(const QString& path, TBitmapEx& target, const sGetImageOptions& options,
                                     sGetImageResult& result);
void SetExifPreviewDecoder(TExifPreviewDecoder decoder);

// Loads the item's picture into `target` by the decoder code of `options`,
// or without options by the card's fingerprint decoder code. Decoders that
// catch nothing let their exceptions pass.
sGetImageResult& GetImage(sGetImageResult& result, TScanItem& item, TBitmapEx& target,
                          const sGetImageOptions* options);
// The same for a file of kind `card` (may be null).
sGetImageResult& GetImage(sGetImageResult& result, const QString& path, const IdCard* card, TBitmapEx& target,
                          const sGetImageOptions* options);
