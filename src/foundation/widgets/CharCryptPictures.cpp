/*
 * Both loaders decode a byte buffer into a QImage through one helper. The helper treats a null
 * data pointer as no bytes and writes to the caller's image only after decoding succeeds.
 */
#include "foundation/widgets/CharCryptPictures.h"

#include <QByteArrayView>

namespace {

int32_t loadImage(const sByteBuffer& buffer, QImage& image, const char* format)
{
    // With a null data pointer the view is given length 0, whatever the size field says. The
    // decode then fails and 1 is answered.
    const QByteArrayView bytes(reinterpret_cast<const char*>(buffer.data), buffer.data != nullptr ? buffer.size : 0);
    QImage loaded = QImage::fromData(bytes, format);
    if (loaded.isNull())
        return 1;
    image = std::move(loaded);
    return 0;
}

} // namespace

int32_t LoadGraphicFromBuffer(const sByteBuffer& buffer, QImage& graphic, const char* format)
{
    return loadImage(buffer, graphic, format);
}

int32_t LoadPictureFromBuffer(const sByteBuffer& buffer, QImage& picture)
{
    return loadImage(buffer, picture, nullptr);
}
