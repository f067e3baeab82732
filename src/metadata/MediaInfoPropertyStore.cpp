/*
 * Fills a media information record from a file's own header. The first 32 bytes decide whether the
 * file is a known picture kind. A picture is read whole for its size, orientation and bits per
 * pixel; any other file goes to the FFmpeg probe. Every exception is swallowed, so the record
 * keeps whatever was written before the failure.
 */
#include "metadata/MediaInfoPropertyStore.h"

#include "foundation/ExceptionEx.h"
#include "metadata/MediaInfoPictureHeader.h"
#include "platform/ImageFileBytes.h"
#include "platform/PictureReader.h"

#include <exception>

namespace {

// These are the groups a picture header can answer. A mask with none of them never reads the
// picture's bytes.
constexpr uint32_t kPictureBits = MI_IMAGE_SIZE | MI_BIT_DEPTH | MI_PHOTO_ORIENTATION;

// Enough for every format's signature.
constexpr qsizetype kSignatureBytes = 32;

void ReadPicture(MediaInfoRecord& record, const QString& path, TPictureKind kind, uint32_t mask)
{
    if ((mask & kPictureBits) == 0)
        return;
    const QByteArray data = platform::readImageFileBytes(path);
    if (mask & (MI_IMAGE_SIZE | MI_PHOTO_ORIENTATION)) {
        const platform::PictureHeader header = platform::ReadPictureHeader(data);
        if (header.bValid && (mask & MI_IMAGE_SIZE)) {
            record.Width = header.Width;
            record.Height = header.Height;
            record.Available |= MI_IMAGE_SIZE;
        }
        // An orientation of 0 counts as none given, so the availability bit stays clear.
        if (header.bValid && (mask & MI_PHOTO_ORIENTATION) && header.Orientation != 0) {
            record.Rotation = OrientationToAngle(header.Orientation, false);
            record.Available |= MI_PHOTO_ORIENTATION;
        }
    }
    if (mask & MI_BIT_DEPTH) {
        const int32_t bits = PictureBitsPerPixel(kind, data);
        if (bits > 0) {
            record.BitsPerPixel = bits;
            record.Available |= MI_BIT_DEPTH;
        }
    }
}

} // namespace

void ReadPropertyStore(MediaInfoRecord& record, const QString& path, uint32_t mask)
{
    if (mask == 0)
        return;
    try {
        // The head read and PictureKindOf both run inside the try, so a path that cannot be opened
        // ends here with the record unchanged.
        const TPictureKind kind = PictureKindOf(platform::readImageFileHead(path, kSignatureBytes));
        if (kind != TPictureKind::None)
            ReadPicture(record, path, kind, mask);
        else
            ReadMediaProbe(record, path, mask);
    } catch (const ExceptionEx&) {
        // A file that cannot be examined: what was read so far stays.
    } catch (const std::exception&) {
    }
}
